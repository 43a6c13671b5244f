// The browser's instrument-type filter: a column of twelve type toggles, each
// with its type's map shape, and an "all"/"none" pair of buttons in the same
// place. It keeps a 12-bit mask (bit k set = type k shown) and announces
// every change with an asynchronous, coalesced change message; the browser
// then reads the mask. A Shift-click on a toggle shows only that type.
// Threads: the message thread.
#pragma once

#include "browser/look/PresetMapButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarn {

class CInstSelectorComponent : public juce::Component, public juce::ChangeBroadcaster, public juce::Button::Listener
{
public:
    static constexpr int kTypeCount = 12;
    static constexpr int kAllTypes = 0xfff;
    static constexpr int kIconSide = 12;

    // One row of the column.
    struct TypeRow
    {
        const char* toggleName;
        const char* text;
        const char* tooltip;
        const char* iconName;
    };
    static const std::array<TypeRow, kTypeCount>& typeRows();

    CInstSelectorComponent();
    ~CInstSelectorComponent() override;

    int getTypeMask() const { return typeMask; }
    // Toggle k on exactly when bit k is set; no click notifications.
    void showTypeMask(int mask);
    // Toggle k now shows `state` (JUCE has flipped it already).
    void typeToggled(int k, bool state);

    juce::ToggleButton& getToggle(int k) { return *toggles[static_cast<std::size_t>(k)]; }
    const PresetMapButton& getIcon(int k) const { return *icons[static_cast<std::size_t>(k)]; }
    juce::ImageButton& getAllButton() { return allButton; }
    juce::ImageButton& getNoneButton() { return noneButton; }

    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    int typeMask = kAllTypes;
    juce::ImageButton allButton{"all"};
    juce::ImageButton noneButton{"none"};
    std::array<std::unique_ptr<juce::ToggleButton>, kTypeCount> toggles;
    std::array<std::unique_ptr<PresetMapButton>, kTypeCount> icons;

    JUCE_DECLARE_NON_COPYABLE(CInstSelectorComponent)
};

} // namespace tarn
