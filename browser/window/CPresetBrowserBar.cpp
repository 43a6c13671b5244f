/*
 * Builds the browser's top bar from one static table of button rows and turns clicks into action
 * strings for the browser. Each row gives a name, tooltip, tag, optional shift tag, bounds and
 * picture; a button's index in `buttons` equals its row index, which the click and lookup methods
 * rely on. The four save and four recall rows share tags and bounds; the recall buttons start
 * hidden, and setSnapshotFilled shows them over the save buttons. The browser drives the bar back
 * through setButtonEnabled, setSnapshotFilled and setPresetName, all matched by tag.
 */
#include "browser/window/CPresetBrowserBar.h"

#include "browser/look/BrowserButtonLook.h"
#include "browser/window/BrowserAction.h"
#include "platform/vstgui/bitmaps/BitmapResources.h"
#include "uidata/rows/BrowserPictureRows.h"

namespace tarn {

// Shown only until the first setPresetName; the browser sets an empty name, not this text, when no
// preset is current.
const char* const CPresetBrowserBar::kNoPresetText = "<preset>";

namespace {

const juce::Colour kBarFill(0xff8c8c8c);
const juce::Rectangle<int> kNameBounds(87, 7, 137, 19);
// The name field comes after this many buttons.
constexpr int kButtonsBeforeName = CPresetBrowserBar::next + 1;

} // namespace

// The first four rows send the recall tag unshifted: on an empty slot the browser's useSnapshot
// then fills it, so these save buttons store without Shift. Shift sends the store tag instead.
const std::array<CPresetBrowserBar::ButtonRow, CPresetBrowserBar::kButtonCount>& CPresetBrowserBar::buttonRows()
{
    using A = BrowserAction;
    // clang-format off
    static const std::array<ButtonRow, kButtonCount> rows = { {
        { "snap W", "Save current preset to snapshot memory #1", &A::recallW, &A::storeW, { 262, 5, 38, 23 }, kSaveSnapshotWPicture },
        { "snap N", "Save current preset to snapshot memory #2", &A::recallN, &A::storeN, { 299, 5, 38, 23 }, kSaveSnapshotNPicture },
        { "snap S", "Save current preset to snapshot memory #3", &A::recallS, &A::storeS, { 336, 5, 38, 23 }, kSaveSnapshotSPicture },
        { "snap E", "Save current preset to snapshot memory #4", &A::recallE, &A::storeE, { 373, 5, 38, 23 }, kSaveSnapshotEPicture },
        { "snap W", "Load preset from snapshot memory #1 (press \"Shift\" key to save)", &A::recallW, &A::storeW, { 262, 5, 38, 23 }, kRecallSnapshotWPicture },
        { "snap N", "Load preset from snapshot memory #2 (press \"Shift\" key to save)", &A::recallN, &A::storeN, { 299, 5, 38, 23 }, kRecallSnapshotNPicture },
        { "snap S", "Load preset from snapshot memory #3 (press \"Shift\" key to save)", &A::recallS, &A::storeS, { 336, 5, 38, 23 }, kRecallSnapshotSPicture },
        { "snap E", "Load preset from snapshot memory #4 (press \"Shift\" key to save)", &A::recallE, &A::storeE, { 373, 5, 38, 23 }, kRecallSnapshotEPicture },
        { "prev", "Load previous preset from navigation history", &A::back, nullptr, { 7, 5, 38, 23 }, kPreviousPicture },
        { "next", "Load next preset in navigation history", &A::forward, nullptr, { 44, 5, 38, 23 }, kNextPicture },
        { "show map", "Show presets using a map", &A::showMap, nullptr, { 521, 5, 38, 23 }, kShowMapPicture },
        { "show list", "Show presets using a traditional list", &A::showList, nullptr, { 558, 5, 38, 23 }, kShowListPicture },
        { "tool", nullptr, &A::tool, nullptr, { 446, 2, 24, 24 }, kToolPicture },
        { "show morpher", "Show preset morpher view", &A::showMorpher, nullptr, { 595, 5, 38, 23 }, kShowMorpherPicture },
    } };
    // clang-format on
    return rows;
}

CPresetBrowserBar::CPresetBrowserBar()
{
    for (int i = 0; i < kButtonCount; ++i)
    {
        // The name field is added as a child right after the button at index `next`, which sets
        // its place in the child order.
        if (i == kButtonsBeforeName)
        {
            nameField.setMultiLine(false);
            nameField.setReadOnly(true);
            nameField.setScrollbarsShown(false);
            nameField.setCaretVisible(false);
            nameField.setPopupMenuEnabled(false);
            nameField.setTooltip("Current preset name");
            nameField.setColour(juce::TextEditor::textColourId, nameColour());
            nameField.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
            nameField.setColour(juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
            nameField.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
            nameField.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
            nameField.setText(kNoPresetText);
            addAndMakeVisible(nameField);
        }
        const ButtonRow& row = buttonRows()[static_cast<std::size_t>(i)];
        auto button = std::make_unique<juce::ImageButton>(row.name);
        if (row.tooltip != nullptr)
            button->setTooltip(row.tooltip);
        // Only the tool row gets the tool look.
        if (i == tool)
            BrowserButtonLook::applyTool(*button, row.picture);
        else
            BrowserButtonLook::apply(*button, row.picture);
        button->addListener(this);
        addAndMakeVisible(button.get());
        // Added in row order, so each recall button lies above the save button with the same
        // bounds and covers it once visible.
        buttons[static_cast<std::size_t>(i)] = std::move(button);
    }
    background = VSTGUI::BitmapResources::decode(kBrowserBarPicture);

    // No history exists yet; the browser enables these as entries appear.
    getButton(previous).setEnabled(false);
    getButton(next).setEnabled(false);
    // A recall button shows only when its slot is filled.
    for (ButtonIndex recall : {recallW, recallN, recallS, recallE})
        getButton(recall).setVisible(false);
    // Nothing shows the tool button; its menu is there all the same.
    getButton(tool).setVisible(false);
    setSize(kWidth, kHeight);
}

// Detaches every child before the member name field and buttons are destroyed.
CPresetBrowserBar::~CPresetBrowserBar() { removeAllChildren(); }

void CPresetBrowserBar::buttonClicked(juce::Button* clicked)
{
    for (int i = 0; i < kButtonCount; ++i)
    {
        if (clicked != buttons[static_cast<std::size_t>(i)].get())
            continue;
        const ButtonRow& row = buttonRows()[static_cast<std::size_t>(i)];
        // Shift is read when the click is handled, not stored with the button.
        const bool shift = juce::ModifierKeys::currentModifiers.isShiftDown();
        // Rows without a shift tag send their plain tag even with Shift held, so Shift-clicking
        // "prev" still sends back.
        sendActionMessage(shift && row.shiftTag != nullptr ? *row.shiftTag : *row.tag);
        return;
    }
}

juce::ImageButton* CPresetBrowserBar::enabledButtonFor(const juce::String& tag)
{
    // Each tag names the first button that sends it: the save button of a
    // snapshot memory.
    for (int i = 0; i < kButtonCount; ++i)
        if (*buttonRows()[static_cast<std::size_t>(i)].tag == tag)
            return buttons[static_cast<std::size_t>(i)].get();
    // A tag that no row sends does nothing in setButtonEnabled.
    return nullptr;
}

juce::ImageButton* CPresetBrowserBar::recallButtonFor(const juce::String& tag)
{
    // Looks only at the four recall rows, so the save button with the same tag is never hidden.
    for (ButtonIndex recall : {recallW, recallN, recallS, recallE})
        if (*buttonRows()[static_cast<std::size_t>(recall)].tag == tag)
            return &getButton(recall);
    return nullptr;
}

void CPresetBrowserBar::setButtonEnabled(const juce::String& tag, bool enabled)
{
    if (juce::ImageButton* button = enabledButtonFor(tag))
        button->setEnabled(enabled);
}

void CPresetBrowserBar::setSnapshotFilled(const juce::String& tag, bool filled)
{
    if (juce::ImageButton* button = recallButtonFor(tag))
        button->setVisible(filled);
}

void CPresetBrowserBar::setPresetName(const juce::String& text) { nameField.setText(text, true); }

void CPresetBrowserBar::paint(juce::Graphics& g)
{
    g.fillAll(kBarFill);
    // The grey fill shows wherever the picture is missing or could not be decoded; a valid picture
    // is scaled to the full bar.
    if (background.isValid())
        g.drawImage(background, 0, 0, kWidth, kHeight, 0, 0, background.getWidth(), background.getHeight());
}

void CPresetBrowserBar::resized()
{
    for (int i = 0; i < kButtonCount; ++i)
        buttons[static_cast<std::size_t>(i)]->setBounds(buttonRows()[static_cast<std::size_t>(i)].bounds);
    nameField.setBounds(kNameBounds);
}

} // namespace tarn
