/*
 * Lays out a column of twelve toggles, each with a type icon beside it that ignores the mouse, and
 * keeps the mask of shown types in step with them. The all and none buttons share one rectangle.
 * None is added last and so lies on top, until a click on it hides it and uncovers all. Each
 * toggle click goes through typeToggled. With Shift held, the mask narrows to the clicked type.
 * Every change of the mask sends a change message.
 */
#include "browser/map/CInstSelectorComponent.h"

#include "browser/look/BrowserButtonLook.h"
#include "uidata/rows/BrowserPictureRows.h"

namespace tarn {

namespace {

const juce::Colour kBackground(0xff292b2a);
const juce::Colour kToggleText(0xffdce0df);
// Both buttons get these bounds; only the visible one on top takes the click.
const juce::Rectangle<int> kAllNoneBounds(42, 307, 38, 23);
constexpr int kToggleX = 8;
constexpr int kToggleY = 8;
constexpr int kRowHeight = 24;
constexpr int kToggleWidth = 112;
constexpr int kIconX = 107;
constexpr int kIconY = 14;
// Made at this size; the browser then gives it its column.
constexpr int kInitialWidth = 600;
constexpr int kInitialHeight = 400;

// Reads the modifier state at the time of the click handler, not from an event.
bool shiftHeld() { return juce::ModifierKeys::currentModifiers.isShiftDown(); }

} // namespace

// Row k is type k: its position sets the mask bit and the icon's type. Rows 0 and 6 share the
// ellipse and differ in colour.
const std::array<CInstSelectorComponent::TypeRow, CInstSelectorComponent::kTypeCount>&
CInstSelectorComponent::typeRows()
{
    // clang-format off
    static const std::array<TypeRow, kTypeCount> rows = { {
        { "none button",       "Other",      "Hide/Show Other Presets",        "icn non" },
        { "pad button",        "Pad",        "Hide/Show Pad Presets",          "icn pad" },
        { "bass button",       "Bass",       "Hide/Show Bass Presets",         "icn bass" },
        { "lead button",       "Lead",       "Hide/Show Lead Presets",         "icn lead" },
        { "EFX button",        "EFX",        "Hide/Show EFX Presets",          "icn efx" },
        { "FM button",         "FM",         "Hide/Show FM Presets",           "icn fm" },
        { "brass button",      "Brass",      "Hide/Show Brass Presets",        "icn brass" },
        { "percussive button", "Percussive", "Hide/Show Percussive Presets",   "icn perc" },
        { "sequence button",   "Sequence",   "Hide/Show Sequence/Arp Presets", "icn seq" },
        { "strings button",    "Strings",    "Hide/Show Strings Presets",      "icn strings" },
        { "guitar button",     "Guitar",     "Hide/Show Guitar Presets",       "icn guitar" },
        { "kbd button",        "Keyboard",   "Hide/Show Keyboard Presets",     "icn kbd" },
    } };
    // clang-format on
    return rows;
}

CInstSelectorComponent::CInstSelectorComponent()
{
    allButton.setTooltip("Select all instrument types");
    BrowserButtonLook::apply(allButton, kAllTypesPicture, BrowserButtonLook::Hover::unchanged);
    allButton.addListener(this);
    addAndMakeVisible(allButton);
    noneButton.setTooltip("Unselect all instrument types");
    BrowserButtonLook::apply(noneButton, kNoTypesPicture, BrowserButtonLook::Hover::unchanged);
    noneButton.addListener(this);
    addAndMakeVisible(noneButton);

    for (int k = 0; k < kTypeCount; ++k)
    {
        const TypeRow& row = typeRows()[static_cast<std::size_t>(k)];
        auto toggle = std::make_unique<juce::ToggleButton>(row.text);
        toggle->setName(row.toggleName);
        toggle->setTooltip(row.tooltip);
        toggle->setColour(juce::ToggleButton::textColourId, kToggleText);
        // Every toggle starts on, to match the initial kAllTypes mask. Without notification,
        // building the column calls no buttonClicked.
        toggle->setToggleState(true, juce::dontSendNotification);
        toggle->addListener(this);
        addAndMakeVisible(toggle.get());
        toggles[static_cast<std::size_t>(k)] = std::move(toggle);

        // The icon is made with type 0 and then given type k, which sets its shape and colours.
        auto icon = std::make_unique<PresetMapButton>(row.iconName);
        icon->setType(k);
        // A picture of the type only; a click goes to the toggle beneath.
        icon->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(icon.get());
        icons[static_cast<std::size_t>(k)] = std::move(icon);
    }
    setSize(kInitialWidth, kInitialHeight);
}

// Detaches every child before the member buttons and the icons and toggles held by unique_ptr are
// destroyed.
CInstSelectorComponent::~CInstSelectorComponent() { removeAllChildren(); }

void CInstSelectorComponent::showTypeMask(int mask)
{
    // Mask 0b101 turns toggles 0 and 2 on and the other ten off.
    for (int k = 0; k < kTypeCount; ++k)
        toggles[static_cast<std::size_t>(k)]->setToggleState((mask & (1 << k)) != 0, juce::dontSendNotification);
}

void CInstSelectorComponent::typeToggled(int k, bool state)
{
    // With Shift held the mask becomes bit k alone. showTypeMask turns toggle k back on even when
    // the click had turned it off.
    if (shiftHeld())
    {
        // Only this type, whatever the click did to its toggle.
        typeMask = 1 << k;
        showTypeMask(typeMask);
    }
    else
    {
        // Clears bit k, then sets it again only if the toggle is on. Type 3 turned off in 0xfff
        // gives 0xff7.
        typeMask &= ~(1 << k);
        if (state)
            typeMask |= 1 << k;
    }
    // Sent in both branches, even when the mask ends up unchanged.
    sendChangeMessage();
}

void CInstSelectorComponent::buttonClicked(juce::Button* button)
{
    if (button == &allButton)
    {
        typeMask = kAllTypes;
        showTypeMask(typeMask);
        // Putting none back on top makes the pair act as a single button again.
        noneButton.setVisible(true);
        sendChangeMessage();
        return;
    }
    if (button == &noneButton)
    {
        typeMask = 0;
        showTypeMask(typeMask);
        // The all button beneath can be clicked now.
        noneButton.setVisible(false);
        sendChangeMessage();
        return;
    }
    // Clicks from any other button leave the mask untouched.
    for (int k = 0; k < kTypeCount; ++k)
        if (button == toggles[static_cast<std::size_t>(k)].get())
        {
            typeToggled(k, button->getToggleState());
            return;
        }
}

void CInstSelectorComponent::paint(juce::Graphics& g) { g.fillAll(kBackground); }

void CInstSelectorComponent::resized()
{
    allButton.setBounds(kAllNoneBounds);
    noneButton.setBounds(kAllNoneBounds);
    for (int k = 0; k < kTypeCount; ++k)
    {
        // Rows are 24 pixels apart. Toggle k spans y 8 + 24k over 24 pixels, and its 12-pixel icon
        // starts 6 pixels lower, so it sits centred in the row. Row 11 puts the toggle at y 272
        // and the icon at 278, inside the toggle's right end (x 107 to 119 of 8 to 120).
        toggles[static_cast<std::size_t>(k)]->setBounds(kToggleX, kToggleY + kRowHeight * k, kToggleWidth, kRowHeight);
        icons[static_cast<std::size_t>(k)]->setBounds(kIconX, kIconY + kRowHeight * k, kIconSide, kIconSide);
    }
}

} // namespace tarn
