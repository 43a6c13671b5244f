// The browser's bar and its instrument-type selector without a window: the
// children as built, what each button sends with and without Shift, the
// states the browser drives, and the selector's mask rules and coalesced
// change messages.
#include "browser/look/CMapLookAndFeel.h"
#include "browser/map/CInstSelectorComponent.h"
#include "browser/window/CPresetBrowserBar.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/browser/SoundMapViewRig.h"

#include <gtest/gtest.h>

using namespace tarn;
using tarn::test::SoundMapViewRig;

namespace {

// Collects the bar's action messages in the order they arrive; they come through the message loop,
// so a test pumps before reading them.
class ActionRecorder : public juce::ActionListener
{
public:
    void actionListenerCallback(const juce::String& message) override { messages.add(message); }
    juce::StringArray messages;
};

// Stores the selector's mask when each change callback runs, not when the change happened, so
// several coalesced changes show up as one entry holding the latest mask.
class ChangeCounter : public juce::ChangeListener
{
public:
    explicit ChangeCounter(CInstSelectorComponent& s) : selector(s) {}
    void changeListenerCallback(juce::ChangeBroadcaster*) override { masks.push_back(selector.getTypeMask()); }
    CInstSelectorComponent& selector;
    std::vector<int> masks;
};

// Shift held (or not) as the message thread sees the modifier keys.
class ShiftHeld
{
public:
    // Saves the current modifiers and sets or clears Shift alone, keeping any other flags that are
    // held.
    explicit ShiftHeld(bool held) : saved(juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = held ? saved.withFlags(juce::ModifierKeys::shiftModifier)
                                                    : saved.withoutFlags(juce::ModifierKeys::shiftModifier);
    }
    // Restores the saved keys, so a Shift set for one click does not carry into later clicks or
    // tests.
    ~ShiftHeld() { juce::ModifierKeys::currentModifiers = saved; }

private:
    juce::ModifierKeys saved;
};

class BrowserBar : public ::testing::Test
{
protected:
    SoundMapViewRig rig;
};

} // namespace

// Checks the fifteen children by index, so it pins their creation order as well as their names,
// tooltips and bounds.
TEST_F(BrowserBar, ChildrenInCreationOrderWithNamesTooltipsAndBounds)
{
    CPresetBrowserBar bar;
    EXPECT_EQ(bar.getBounds(), juce::Rectangle<int>(0, 0, 640, 30));
    // clang-format off
    const struct { const char* name; const char* tooltip; juce::Rectangle<int> bounds; } expected[] = {
        {"snap W", "Save current preset to snapshot memory #1", {262, 5, 38, 23}},
        {"snap N", "Save current preset to snapshot memory #2", {299, 5, 38, 23}},
        {"snap S", "Save current preset to snapshot memory #3", {336, 5, 38, 23}},
        {"snap E", "Save current preset to snapshot memory #4", {373, 5, 38, 23}},
        {"snap W", "Load preset from snapshot memory #1 (press \"Shift\" key to save)", {262, 5, 38, 23}},
        {"snap N", "Load preset from snapshot memory #2 (press \"Shift\" key to save)", {299, 5, 38, 23}},
        {"snap S", "Load preset from snapshot memory #3 (press \"Shift\" key to save)", {336, 5, 38, 23}},
        {"snap E", "Load preset from snapshot memory #4 (press \"Shift\" key to save)", {373, 5, 38, 23}},
        {"prev", "Load previous preset from navigation history", {7, 5, 38, 23}},
        {"next", "Load next preset in navigation history", {44, 5, 38, 23}},
        {"preset", "Current preset name", {87, 7, 137, 19}},
        {"show map", "Show presets using a map", {521, 5, 38, 23}},
        {"show list", "Show presets using a traditional list", {558, 5, 38, 23}},
        {"tool", "", {446, 2, 24, 24}},
        {"show morpher", "Show preset morpher view", {595, 5, 38, 23}},
    };
    // clang-format on
    ASSERT_EQ(bar.getNumChildComponents(), 15);
    // Each recall button has the same name and bounds as the save button of its slot and comes
    // later, so when it is shown it covers that save button.
    for (int i = 0; i < 15; ++i)
    {
        juce::Component* child = bar.getChildComponent(i);
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(child->getName(), expected[i].name);
        // Every child is expected to carry a settable tooltip; the tool button's is empty.
        EXPECT_EQ(dynamic_cast<juce::SettableTooltipClient*>(child)->getTooltip(), expected[i].tooltip);
        EXPECT_EQ(child->getBounds(), expected[i].bounds);
    }

    // The start state.
    EXPECT_FALSE(bar.getButton(CPresetBrowserBar::previous).isEnabled());
    EXPECT_FALSE(bar.getButton(CPresetBrowserBar::next).isEnabled());
    // The four recall buttons and the tool button start hidden, and previous and next start
    // disabled.
    for (auto hidden : {CPresetBrowserBar::recallW,
                        CPresetBrowserBar::recallN,
                        CPresetBrowserBar::recallS,
                        CPresetBrowserBar::recallE,
                        CPresetBrowserBar::tool})
        EXPECT_FALSE(bar.getButton(hidden).isVisible()) << hidden;
    // The name field is a read-only single line, with green text on a transparent background and
    // shadow.
    juce::TextEditor& name = bar.getNameField();
    EXPECT_EQ(name.getText(), "<preset>");
    EXPECT_TRUE(name.isReadOnly());
    EXPECT_FALSE(name.isMultiLine());
    EXPECT_EQ(name.findColour(juce::TextEditor::textColourId), juce::Colour(0xff00ff00));
    EXPECT_TRUE(name.findColour(juce::TextEditor::backgroundColourId).isTransparent());
    EXPECT_TRUE(name.findColour(juce::TextEditor::shadowColourId).isTransparent());
}

// Each button is clicked twice, first plain and then with Shift; only the eight snapshot buttons
// change their tag, to lower case.
TEST_F(BrowserBar, EveryButtonSendsItsActionShiftGivesTheLowerCaseSnapshotTag)
{
    CPresetBrowserBar bar;
    ActionRecorder recorder;
    bar.addActionListener(&recorder);
    // clang-format off
    const struct { CPresetBrowserBar::ButtonIndex button; const char* plain; const char* shifted; } table[] = {
        {CPresetBrowserBar::saveW, "FW", "fw"},   {CPresetBrowserBar::saveN, "FN", "fn"},
        {CPresetBrowserBar::saveS, "FS", "fs"},   {CPresetBrowserBar::saveE, "FE", "fe"},
        {CPresetBrowserBar::recallW, "FW", "fw"}, {CPresetBrowserBar::recallN, "FN", "fn"},
        {CPresetBrowserBar::recallS, "FS", "fs"}, {CPresetBrowserBar::recallE, "FE", "fe"},
        {CPresetBrowserBar::previous, "<", "<"},  {CPresetBrowserBar::next, ">", ">"},
        {CPresetBrowserBar::showMap, "SM", "SM"}, {CPresetBrowserBar::showList, "SL", "SL"},
        {CPresetBrowserBar::tool, "T", "T"},      {CPresetBrowserBar::showMorpher, "SMo", "SMo"},
    };
    // clang-format on
    for (const auto& row : table)
    {
        // Each ShiftHeld ends with its iteration, so the modifiers are back to their saved state
        // before the next click.
        for (bool shift : {false, true})
        {
            ShiftHeld held(shift);
            // buttonClicked is called directly, with no mouse click, so the Shift state comes only
            // from ShiftHeld.
            bar.buttonClicked(&bar.getButton(row.button));
        }
        SoundMapViewRig::pump(); // action messages arrive later, in order
        // The save and recall buttons of one slot send the same tags: both W buttons send FW plain
        // and fw shifted.
        ASSERT_EQ(recorder.messages.size(), 2) << row.plain;
        EXPECT_EQ(recorder.messages[0], row.plain);
        EXPECT_EQ(recorder.messages[1], row.shifted);
        recorder.messages.clear();
    }
    // A button the bar does not own sends nothing.
    juce::TextButton other;
    bar.buttonClicked(&other);
    SoundMapViewRig::pump();
    EXPECT_TRUE(recorder.messages.isEmpty());
    bar.removeActionListener(&recorder);
}

// Tags pick the button that setButtonEnabled changes; setSnapshotFilled takes only the four
// upper-case slot tags and shows or hides the matching recall button.
TEST_F(BrowserBar, EnabledAndFilledByTag)
{
    CPresetBrowserBar bar;
    // clang-format off
    const struct { const char* tag; CPresetBrowserBar::ButtonIndex button; } enabling[] = {
        {"<", CPresetBrowserBar::previous},  {">", CPresetBrowserBar::next},
        {"SM", CPresetBrowserBar::showMap},  {"SL", CPresetBrowserBar::showList},
        {"SMo", CPresetBrowserBar::showMorpher},
        {"FW", CPresetBrowserBar::saveW}, {"FN", CPresetBrowserBar::saveN},
        {"FS", CPresetBrowserBar::saveS}, {"FE", CPresetBrowserBar::saveE},
        {"T", CPresetBrowserBar::tool},
    };
    // clang-format on
    bar.setButtonEnabled("<", true);
    // With previous and next enabled, every button starts enabled, so the count below can single
    // out the one button a tag disables.
    bar.setButtonEnabled(">", true);
    for (const auto& row : enabling)
    {
        SCOPED_TRACE(row.tag);
        bar.setButtonEnabled(row.tag, false);
        EXPECT_FALSE(bar.getButton(row.button).isEnabled());
        int enabledCount = 0;
        // Counts all kButtonCount buttons, the recall buttons included, although no tag in the
        // table reaches them.
        for (int i = 0; i < CPresetBrowserBar::kButtonCount; ++i)
            enabledCount += bar.getButton(static_cast<CPresetBrowserBar::ButtonIndex>(i)).isEnabled() ? 1 : 0;
        EXPECT_EQ(enabledCount, CPresetBrowserBar::kButtonCount - 1) << "only that one";
        bar.setButtonEnabled(row.tag, true);
        EXPECT_TRUE(bar.getButton(row.button).isEnabled());
    }
    // Tags are matched exactly: lower-case fw and the unknown X leave every button enabled.
    bar.setButtonEnabled("fw", false);
    bar.setButtonEnabled("X", false);
    for (int i = 0; i < CPresetBrowserBar::kButtonCount; ++i)
        EXPECT_TRUE(bar.getButton(static_cast<CPresetBrowserBar::ButtonIndex>(i)).isEnabled()) << i;

    const struct
    {
        const char* tag;
        CPresetBrowserBar::ButtonIndex recall;
    } filling[] = {{"FW", CPresetBrowserBar::recallW},
                   {"FN", CPresetBrowserBar::recallN},
                   {"FS", CPresetBrowserBar::recallS},
                   {"FE", CPresetBrowserBar::recallE}};
    for (const auto& row : filling)
    {
        bar.setSnapshotFilled(row.tag, true);
        EXPECT_TRUE(bar.getButton(row.recall).isVisible()) << row.tag;
        bar.setSnapshotFilled(row.tag, false);
        EXPECT_FALSE(bar.getButton(row.recall).isVisible()) << row.tag;
    }
    // Neither a non-snapshot tag nor a lower-case one shows a recall button, and SM leaves the
    // hidden tool button alone.
    bar.setSnapshotFilled("SM", true);
    bar.setSnapshotFilled("fn", true);
    EXPECT_FALSE(bar.getButton(CPresetBrowserBar::recallN).isVisible());
    EXPECT_FALSE(bar.getButton(CPresetBrowserBar::tool).isVisible());

    bar.setPresetName("Deep Pad");
    EXPECT_EQ(bar.getNameField().getText(), "Deep Pad");
}

// Twelve type rows stack 24 pixels apart from y 8, so row 11 starts at y 272, and the all and none
// buttons sit below at y 307.
TEST_F(BrowserBar, SelectorStartsWithEveryTypeAndItsRows)
{
    CInstSelectorComponent selector;
    selector.setBounds(0, 0, 128, 336);
    // Twelve bits set, one per type: every type starts shown.
    EXPECT_EQ(selector.getTypeMask(), 0xfff);
    const char* texts[12] = {"Other",
                             "Pad",
                             "Bass",
                             "Lead",
                             "EFX",
                             "FM",
                             "Brass",
                             "Percussive",
                             "Sequence",
                             "Strings",
                             "Guitar",
                             "Keyboard"};
    for (int k = 0; k < 12; ++k)
    {
        SCOPED_TRACE(k);
        juce::ToggleButton& toggle = selector.getToggle(k);
        EXPECT_TRUE(toggle.getToggleState());
        EXPECT_EQ(toggle.getButtonText(), texts[k]);
        EXPECT_EQ(toggle.getName(), CInstSelectorComponent::typeRows()[static_cast<std::size_t>(k)].toggleName);
        EXPECT_EQ(toggle.getBounds(), juce::Rectangle<int>(8, 8 + 24 * k, 112, 24));
        EXPECT_EQ(toggle.findColour(juce::ToggleButton::textColourId), juce::Colour(0xffdce0df));
        EXPECT_EQ(selector.getIcon(k).getType(), k);
        // The icon sits at the right end of its toggle, centred in the row: row 0 spans y 8 to 32
        // and its 12-pixel icon spans y 14 to 26.
        EXPECT_EQ(selector.getIcon(k).getBounds(), juce::Rectangle<int>(107, 14 + 24 * k, 12, 12));
    }
    EXPECT_EQ(selector.getToggle(8).getTooltip(), "Hide/Show Sequence/Arp Presets");
    EXPECT_EQ(selector.getAllButton().getBounds(), juce::Rectangle<int>(42, 307, 38, 23));
    EXPECT_EQ(selector.getNoneButton().getBounds(), juce::Rectangle<int>(42, 307, 38, 23));
    EXPECT_TRUE(selector.getNoneButton().isVisible());
    // all and none have the same bounds, so only none, added later, is seen while it is visible.
    EXPECT_GT(selector.getIndexOfChildComponent(&selector.getNoneButton()),
              selector.getIndexOfChildComponent(&selector.getAllButton()))
        << "none lies above all";
}

// Drives the selector through clicks and checks the mask, the toggles and the change messages,
// pumping so that coalesced messages arrive.
TEST_F(BrowserBar, SelectorMaskRules)
{
    CInstSelectorComponent selector;
    ChangeCounter counter(selector);
    selector.addChangeListener(&counter);
    // Mimics a real click: the toggle flips first without notifying, then the selector's listener
    // sees the new state.
    const auto click = [&](int k, bool shift) {
        ShiftHeld held(shift);
        juce::ToggleButton& toggle = selector.getToggle(k);
        toggle.setToggleState(!toggle.getToggleState(), juce::dontSendNotification); // as a click flips it
        selector.buttonClicked(&toggle);
    };

    // Shift-click on Bass while it is on: only Bass stays on.
    click(2, true);
    // Bass is type 2, so the mask is 1 << 2 = 4.
    EXPECT_EQ(selector.getTypeMask(), 1 << 2);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(selector.getToggle(k).getToggleState(), k == 2) << k;
    // A plain click then switches it off.
    click(2, false);
    EXPECT_EQ(selector.getTypeMask(), 0);
    EXPECT_TRUE(selector.getNoneButton().isVisible()) << "single clicks never swap the pair";
    SoundMapViewRig::pump();
    // The listener runs once after both clicks and reads mask 0, so the intermediate mask of 4 is
    // never seen.
    EXPECT_EQ(counter.masks, std::vector<int>{0}) << "two changes, one callback with the latest mask";

    // A plain click on a toggle that is off switches just that one on, taking the mask from 0 to 1
    // << 5 = 32.
    click(5, false);
    EXPECT_EQ(selector.getTypeMask(), 1 << 5);
    SoundMapViewRig::pump();

    // "none" clears and hides itself; "all" restores all and the none button.
    selector.buttonClicked(&selector.getNoneButton());
    // none clears every toggle and hides itself, leaving all, which has the same bounds, as the
    // button that is seen.
    EXPECT_EQ(selector.getTypeMask(), 0);
    EXPECT_FALSE(selector.getNoneButton().isVisible());
    for (int k = 0; k < 12; ++k)
        EXPECT_FALSE(selector.getToggle(k).getToggleState());
    SoundMapViewRig::pump();
    selector.buttonClicked(&selector.getAllButton());
    // all sets every bit, giving 0xfff, and shows none again over itself.
    EXPECT_EQ(selector.getTypeMask(), 0xfff);
    EXPECT_TRUE(selector.getNoneButton().isVisible());
    for (int k = 0; k < 12; ++k)
        EXPECT_TRUE(selector.getToggle(k).getToggleState());
    SoundMapViewRig::pump();
    // One entry per pump: 0 from the two Bass clicks, then 32, then 0 from none, then 0xfff from
    // all.
    EXPECT_EQ(counter.masks, (std::vector<int>{0, 1 << 5, 0, 0xfff}));

    // showTypeMask sets the toggles without a click or a message.
    selector.showTypeMask(0x00f);
    EXPECT_TRUE(selector.getToggle(3).getToggleState());
    EXPECT_FALSE(selector.getToggle(4).getToggleState());
    // showTypeMask changes only the toggles: 0x00f turns on types 0 to 3, yet getTypeMask still
    // answers 0xfff.
    EXPECT_EQ(selector.getTypeMask(), 0xfff);
    SoundMapViewRig::pump();
    // No change message is sent, so the list keeps its four entries.
    EXPECT_EQ(counter.masks.size(), 4u);
    selector.removeChangeListener(&counter);
}

// Paints the bar and the selector in set states, saves the pictures, and checks that a filled
// memory and an empty one differ at one pixel each.
TEST_F(BrowserBar, PicturesOfTheBarAndSelector)
{
    CPresetBrowserBar bar;
    bar.setButtonEnabled(">", true);
    bar.setSnapshotFilled("FN", true);
    bar.setPresetName("Glass Bells");
    const juce::Image barPicture = SoundMapViewRig::paint(bar);
    // Saved scaled to twice the bar's 640 by 30 size.
    tarn::test::TestOutput::savePng(barPicture.rescaled(1280, 60, juce::Graphics::lowResamplingQuality), "browser-bar");
    // The recall button is drawn filled, unlike the save button beside it.
    using tarn::test::ImageProbe;
    // x 309 lies in the N slot (299 to 337), whose recall button covers its save button; x 272
    // lies in the W slot, where only the save button shows.
    EXPECT_NE(ImageProbe::rgbAt(barPicture, 309, 16), ImageProbe::rgbAt(barPicture, 272, 16));

    CInstSelectorComponent selector;
    selector.setLookAndFeel(&getMapLookAndFeel());
    selector.setBounds(0, 0, 128, 336);
    // 0xf0f shows types 0 to 3 and 8 to 11 switched on and types 4 to 7 switched off.
    selector.showTypeMask(0xf0f);
    tarn::test::TestOutput::savePng(SoundMapViewRig::paint(selector), "browser-type-selector");
    // Detaches the look-and-feel before the selector is destroyed.
    selector.setLookAndFeel(nullptr);
}
