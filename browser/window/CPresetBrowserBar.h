// The strip across the top of the preset browser: back and forward through
// the navigation history, the current preset's name, the four snapshot
// memories (a save button, and once filled a recall button over it) and the
// three view buttons. Every click becomes a browser action message (the
// snapshot buttons send the lower-case tag while Shift is held); the browser
// drives the enabled and visible states back.
// Threads: the message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarn {

class CPresetBrowserBar : public juce::Component, public juce::ActionBroadcaster, public juce::Button::Listener
{
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 30;
    static constexpr int kButtonCount = 14;
    static const char* const kNoPresetText;
    static juce::Colour nameColour() { return juce::Colour(0xff00ff00); }

    // The picture buttons in creation order (the name field comes between
    // "next" and "show map").
    enum ButtonIndex
    {
        saveW,
        saveN,
        saveS,
        saveE,
        recallW,
        recallN,
        recallS,
        recallE,
        previous,
        next,
        showMap,
        showList,
        tool,
        showMorpher
    };

    struct ButtonRow
    {
        const char* name;
        const char* tooltip;          // null: none
        const juce::String* tag;      // what a click sends
        const juce::String* shiftTag; // what a Shift-click sends (null: the same)
        juce::Rectangle<int> bounds;
        int picture;
    };
    static const std::array<ButtonRow, kButtonCount>& buttonRows();

    CPresetBrowserBar();
    ~CPresetBrowserBar() override;

    // Enables one button by its tag: "<", ">", "SM", "SL", "SMo", the save
    // buttons "FW", "FN", "FS", "FE", and "T"; other tags change nothing.
    void setButtonEnabled(const juce::String& tag, bool enabled);
    // Shows or hides the recall button of "FW", "FN", "FS" or "FE".
    void setSnapshotFilled(const juce::String& tag, bool filled);
    void setPresetName(const juce::String& text);

    juce::ImageButton& getButton(ButtonIndex index) { return *buttons[static_cast<std::size_t>(index)]; }
    juce::TextEditor& getNameField() { return nameField; }

    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    // The button a tag enables (save buttons for snapshot tags), or null.
    juce::ImageButton* enabledButtonFor(const juce::String& tag);
    juce::ImageButton* recallButtonFor(const juce::String& tag);

    std::array<std::unique_ptr<juce::ImageButton>, kButtonCount> buttons;
    juce::TextEditor nameField{"preset"};
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE(CPresetBrowserBar)
};

} // namespace tarn
