// The morph pad of the preset browser: a 512 x 512 surface with one corner
// per browser snapshot (top N, right E, bottom S, left W). Pressing and
// dragging on the pad morphs between the presets stored in the corners
// (the pad is a CMorpherUtil surface). Each corner shows its preset's name
// and a type icon that asks the browser, through an action message ("FN",
// "FE", "FS", "FW"), to recall that snapshot. The pad also writes the
// "Compare presets" report, the map distances between the stored presets,
// to the clipboard.
// Threads: the message thread.
#pragma once

#include "browser/look/PresetMapButton.h"
#include "browser/morph/CMorpherUtil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarn {

class ISoundMapSupport;

class CMorpherComponent : public juce::Component,
                          public CMorpherUtil,
                          public juce::ActionBroadcaster,
                          public juce::Button::Listener
{
public:
    static constexpr int kSide = 512;
    static const char* const kEmptyLabel;

    // One corner of the pad, by snapshot slot.
    struct Corner
    {
        juce::Point<float> position; // the snapshot's morph position
        juce::Rectangle<int> label;  // the preset's name
        juce::Rectangle<int> button; // the type icon
        const char* message;         // what the icon sends
        const char* caption;         // painted beside the corner
        juce::Rectangle<int> captionBounds;
        const char* compassName; // in the report
    };
    static const std::array<Corner, kSlotCount>& corners();

    // `support` is not owned.
    explicit CMorpherComponent(ISoundMapSupport* support);
    ~CMorpherComponent() override;

    // The browser stored `record` (not owned) into snapshot `slot`: the
    // corner shows it, and the slot's image becomes the plug-in's current
    // preset state as it is now (edits and morphs included; nothing is
    // loaded).
    void storeSnapshot(PresetMapRecord* record, int slot);
    // The report of the distances between the stored presets, to the
    // clipboard.
    void comparePresets();
    // The report's text.
    juce::String comparisonReport() const;
    // The tool menu's "Show infos": nothing to show.
    void showInfos() {}

    const juce::Label& getLabel(int slot) const { return *labels[static_cast<std::size_t>(slot)]; }
    PresetMapButton& getCornerButton(int slot) { return *cornerButtons[static_cast<std::size_t>(slot)]; }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    std::array<std::unique_ptr<juce::Label>, kSlotCount> labels;
    std::array<std::unique_ptr<PresetMapButton>, kSlotCount> cornerButtons;
    juce::Image padImage;

    JUCE_DECLARE_NON_COPYABLE(CMorpherComponent)
};

} // namespace tarn
