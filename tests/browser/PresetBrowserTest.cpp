// The preset browser without a window, over a cache of eight presets: the
// history, the snapshots, zooming, the type filter, the tool menu's items,
// selection by id, and the browser painted as a whole.
#include "browser/look/CMapLookAndFeel.h"
#include "browser/map/CPresetMapComponent.h"
#include "browser/map/MapBuilderSettings.h"
#include "browser/window/BrowserAction.h"
#include "browser/window/CPresetBrowser.h"
#include "platform/vstgui/controls/COptionMenu.h"
#include "plugin/process/JuceEnvironment.h"
#include "soundmap/CMDSScalerEngine.h"
#include "soundmap/PresetCache.h"
#include "soundmap/PresetFeatures.h"
#include "soundmap/SoundMapRebuild.h"
#include "soundmap/SoundMapWeights.h"
#include "tests/support/process/FileSizeLimit.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/browser/SoundMapViewRig.h"
#include "tests/support/ui/vstgui/PopupRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarn;
using tarn::test::SoundMapViewRig;

namespace preset_browser_test {

namespace {

const char* const kCacheFile = "save/presetCache.dat";
const char* const kBackgroundFile = "save/mapBackground.png";

// Fixture for every test below. Members are destroyed in reverse order, so the browser goes before
// the rig whose support object it was built on. `records` keeps the records as written to the
// cache, while `record(i)` reads the map's own copies, whose addresses the history and snapshot
// checks compare against.
class PresetBrowser : public ::testing::Test
{
protected:
    // The eight presets, the cache file and the background are all written before the browser is
    // constructed, so they already exist when it starts. Each test therefore begins from the same
    // map.
    void SetUp() override
    {
        // Eight presets over the map, types 0-7.
        const float positions[8][2] = {
            {100, 100}, {900, 100}, {500, 500}, {100, 900}, {900, 900}, {300, 700}, {700, 300}, {512, 40}};
        // P1..P8 get types 0..7 in index order; the type-filter test relies on this with P3 as
        // type 2 and P4 as type 3. Distances from these positions decide which presets a press on
        // empty ground blends.
        for (int i = 0; i < 8; ++i)
            records.push_back(rig.addPreset(
                "P" + std::to_string(i + 1), i, positions[i][0], positions[i][1], 0.1f * static_cast<float>(i)));
        // The cache holds all eight records before the browser exists, so the list starts with
        // eight rows.
        rig.writeCache(records);
        juce::Image picture(juce::Image::RGB, 1024, 1024, true);
        // The background is a single flat colour over the full 1024 x 1024 map. A rebuilt
        // background file therefore differs from it byte for byte.
        picture.clear({0, 0, 1024, 1024}, juce::Colour(40, 120, 90));
        rig.writeBackground(picture);
        browser = std::make_unique<CPresetBrowser>(&rig.support);
        browser->setLookAndFeel(&getMapLookAndFeel());
        // The browser's first zoom is delivered as a message, so the queue is pumped before any
        // test reads the zoom or the view position.
        SoundMapViewRig::pump(); // the first zoom
    }

    // Runs before the fixture's members are destroyed, so the look-and-feel is detached while the
    // browser still exists. `browser` can already be null here, because the MDS-after-close test
    // resets it from `onClose`.
    void TearDown() override
    {
        if (browser != nullptr)
            browser->setLookAndFeel(nullptr);
        // The dialog runner and the shared weights live beyond one test. Resetting them keeps, for
        // example, the 4.0 Inst weight set by the MDS test from reaching the cancelled-MDS test,
        // which expects 1.0.
        MapBuilderSettings::setDialogRunnerForTest({});
        SoundMapWeights::shared().reset();
    }

    // The map's record of preset i (1-based, as named).
    PresetMapRecord* record(int i) { return &browser->getMap()->getRecords()[static_cast<std::size_t>(i - 1)]; }
    // Calls the browser's action listener directly with a message such as `BrowserAction::back`,
    // skipping any button.
    void act(const juce::String& message) { browser->actionListenerCallback(message); }
    // Returns the loads recorded since the previous call and empties the record. Each check then
    // sees only the loads caused by the step just taken.
    std::vector<PresetId> takeLoads()
    {
        std::vector<PresetId> loads = rig.support.loads;
        rig.support.loads.clear();
        return loads;
    }
    // 1-based like `record(i)`, so `buttonOf(3)` is P3's button on the map.
    PresetMapButton& buttonOf(int i) { return *browser->getMap()->getButtons()[static_cast<std::size_t>(i - 1)]; }
    // Reads whether the given top-bar button is enabled. The history tests check the previous/next
    // buttons this way.
    bool enabled(CPresetBrowserBar::ButtonIndex index) { return browser->getBar().getButton(index).isEnabled(); }

    SoundMapViewRig rig;
    std::vector<PresetMapRecord> records;
    std::unique_ptr<CPresetBrowser> browser;
    // Records the popup menus the browser opens and answers them with the entry chosen by `pick`.
    // The tool-menu tests pick "Compare presets" or "MDS" this way.
    tarn::test::PopupRecorder popups;
};

} // namespace

TEST_F(PresetBrowser, StartsOnTheMapAtZoomOneWithNothingCurrent)
{
    EXPECT_EQ(browser->getName(), "Preset Browser");
    // 641 x 542 is a 512 x 512 view under a 30-pixel bar, plus a 128-pixel column on the right;
    // the width also takes in one more pixel.
    EXPECT_EQ(browser->getBounds(), juce::Rectangle<int>(0, 0, 641, 542));
    EXPECT_TRUE(browser->getMapViewport().isVisible());
    EXPECT_FALSE(browser->getList().isVisible());
    EXPECT_FALSE(browser->getMorpher().isVisible());
    EXPECT_EQ(browser->getMap()->getZoom(), 1.0f);
    EXPECT_EQ(browser->getMap()->getWidth(), 1024);
    EXPECT_EQ(browser->getZoomSlider().getTextFromValue(1.0), "1.00");
    EXPECT_EQ(browser->getCurrent(), nullptr);
    EXPECT_FALSE(enabled(CPresetBrowserBar::previous));
    EXPECT_FALSE(enabled(CPresetBrowserBar::next));
    // 0xfff has twelve bits set, so all twelve types are selected at start.
    EXPECT_EQ(browser->getTypeSelector().getTypeMask(), 0xfff);
    EXPECT_EQ(browser->getList().getRows().size(), 8u);

    // The layout.
    EXPECT_EQ(browser->getMapViewport().getBounds(), juce::Rectangle<int>(0, 30, 512, 512));
    EXPECT_EQ(browser->getList().getBounds(), juce::Rectangle<int>(0, 30, 512, 512));
    EXPECT_EQ(browser->getMorpher().getBounds(), juce::Rectangle<int>(0, 30, 512, 512));
    // The right column stacks the navigator (30..158), the zoom slider (158..182), the zoom
    // buttons (182..205) and the type selector (205..541).
    EXPECT_EQ(browser->getTypeSelector().getBounds(), juce::Rectangle<int>(512, 205, 128, 336));
    EXPECT_EQ(browser->getNavigator().getBounds(), juce::Rectangle<int>(512, 30, 128, 128));
    EXPECT_EQ(browser->getZoomSlider().getBounds(), juce::Rectangle<int>(512, 158, 128, 24));
    EXPECT_EQ(browser->getBar().getBounds(), juce::Rectangle<int>(0, 0, 640, 30));
    // The buttons step by 32 pixels but are 34 wide, so neighbours overlap by 2. Their x positions
    // are 512, 544, 576 and 608, and the last one ends at 642.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(browser->getZoomButton(i).getBounds(), juce::Rectangle<int>(512 + 32 * i, 182, 34, 23));
    EXPECT_EQ(browser->getMapViewport().getName(), "map viewport");
    EXPECT_EQ(browser->getZoomSlider().getName(), "zoom slider");
    EXPECT_EQ(browser->getZoomSlider().getTooltip(), "Map Zoom Factor");
}

TEST_F(PresetBrowser, HistoryGoesBackAndForthLoadingEachStep)
{
    browser->selectPreset(record(1));
    browser->selectPreset(record(2));
    browser->selectPreset(record(3));
    EXPECT_EQ(takeLoads(), (std::vector<PresetId>{record(1)->presetId, record(2)->presetId, record(3)->presetId}));
    EXPECT_TRUE(enabled(CPresetBrowserBar::previous));
    EXPECT_FALSE(enabled(CPresetBrowserBar::next));

    // Each step gives the action, the preset expected afterwards and the expected enabled state of
    // "<" and ">". Starting from P1, P2, P3: back to P2 (both enabled), back to P1 (nothing
    // behind), forward to P2, then forward to P3 (nothing ahead).
    const struct
    {
        // A reference to the static action strings, which live beyond the array.
        const juce::String& action;
        int shown;
        bool back, forward;
    } steps[] = {{BrowserAction::back, 2, true, true},
                 {BrowserAction::back, 1, false, true},
                 {BrowserAction::forward, 2, true, true},
                 {BrowserAction::forward, 3, true, false}};
    for (const auto& step : steps)
    {
        // Labels failures with the step, e.g. "back to P2", since four steps share one set of
        // checks.
        SCOPED_TRACE(step.action + " to P" + juce::String(step.shown));
        act(step.action);
        EXPECT_EQ(browser->getCurrent(), record(step.shown));
        // Moving through the history loads the preset again, exactly once per step.
        EXPECT_EQ(takeLoads(), std::vector<PresetId>{record(step.shown)->presetId});
        EXPECT_EQ(enabled(CPresetBrowserBar::previous), step.back);
        EXPECT_EQ(enabled(CPresetBrowserBar::next), step.forward);
        EXPECT_EQ(browser->getBar().getNameField().getText(), "P" + juce::String(step.shown));
        EXPECT_TRUE(buttonOf(step.shown).getToggleState());
        EXPECT_EQ(browser->getList().getCurrent(), record(step.shown));
    }

    // A new selection after going back drops the forward steps.
    act(BrowserAction::back);
    // Going back from P3 put P2 current with P3 ahead. Selecting P4 now pushes P2 behind P1 and
    // drops P3.
    browser->selectPreset(record(4));
    EXPECT_TRUE(browser->getForwardHistory().empty());
    EXPECT_FALSE(enabled(CPresetBrowserBar::next));
    EXPECT_EQ(browser->getBackHistory(), (std::vector<PresetMapRecord*>{record(1), record(2)}));

    // The current one again: no load, no step.
    takeLoads();
    // Reselecting the current preset (P4) is ignored: there is no load and the back history stays
    // at two entries.
    browser->selectPreset(record(4));
    EXPECT_TRUE(takeLoads().empty());
    EXPECT_EQ(browser->getBackHistory().size(), 2u);

    // Nothing to go back to: nothing happens but the buttons' update.
    act(BrowserAction::forward);
    // The forward history was emptied at the P4 selection, so "forward" leaves P4 current and
    // loads nothing.
    EXPECT_EQ(browser->getCurrent(), record(4));
    EXPECT_TRUE(takeLoads().empty());
}

TEST_F(PresetBrowser, ARowOrAMapButtonAddsExactlyOneStep)
{
    browser->selectPreset(record(1));
    // A row of the list (sorted as built: P1..P8).
    browser->getList().getTable().selectRow(4);
    EXPECT_EQ(browser->getCurrent(), record(5));
    EXPECT_EQ(browser->getBackHistory(), std::vector<PresetMapRecord*>{record(1)});
    // A map button clicked: the map's own toggles during the update (P5
    // off, P7 on) add nothing more.
    buttonOf(7).triggerClick();
    // Lets the click's update run before the checks.
    SoundMapViewRig::pump();
    EXPECT_EQ(browser->getCurrent(), record(7));
    EXPECT_EQ(browser->getBackHistory(), (std::vector<PresetMapRecord*>{record(1), record(5)}));
    EXPECT_FALSE(buttonOf(5).getToggleState());
    // Three loads: P1, P5 and P7. `takeLoads` is never called in this test, so nothing was
    // discarded.
    EXPECT_EQ(rig.support.loads.size(), 3u);
}

TEST_F(PresetBrowser, APressOnEmptyGroundIsOneStepWithOneLoadPerNeighbour)
{
    browser->selectPreset(record(1));
    takeLoads();
    CPresetMapComponent& map = *browser->getMap();
    // At zoom 1 the map is 1024 wide, so (480, 480) is map position (480, 480). Distances are P3 ≈
    // 28, P6 and P7 ≈ 284, P8 ≈ 441, then P1 ≈ 537 and the rest farther, so the four nearest are
    // P3, P6, P7 and P8.
    map.mouseDown(SoundMapViewRig::mouseAt(map, {480.0f, 480.0f}));
    map.mouseUp(SoundMapViewRig::mouseAt(map, {480.0f, 480.0f}));
    SoundMapViewRig::pump();

    // The four nearest (P3, P6, P7, P8) loaded once each for the blend.
    std::vector<PresetId> loads = takeLoads();
    // Sorted so the check does not depend on the order in which the neighbours were loaded.
    std::sort(loads.begin(), loads.end());
    EXPECT_EQ(
        loads,
        (std::vector<PresetId>{record(3)->presetId, record(6)->presetId, record(7)->presetId, record(8)->presetId}));
    // The blended record replaced the sound once, as a whole, as `beginMorph` does in the morph
    // test.
    EXPECT_EQ(rig.support.lockCountAtSetCurrent.size(), 1u) << "the blend replaced the sound once";
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(buttonOf(i).getToggleState(), i == 3 || i >= 6) << "P" << i << " is one of the blend's sources";

    // One step back to P1; what sounds is no preset of the map: none is
    // current, and the name is the one the blend carries, that of the
    // preset the last load left (the nearest), as the editor names it.
    EXPECT_EQ(browser->getBackHistory(), std::vector<PresetMapRecord*>{record(1)});
    EXPECT_TRUE(browser->getForwardHistory().empty());
    EXPECT_EQ(browser->getCurrent(), nullptr);
    EXPECT_EQ(browser->getList().getCurrent(), nullptr);
    // The name comes from whichever map preset the support reports as current after the last load
    // of the blend.
    const PresetMapRecord* carried = map.findRecord(rig.support.getCurrentPresetId());
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(browser->getBar().getNameField().getText(), juce::String(carried->name));
    EXPECT_TRUE(enabled(CPresetBrowserBar::previous));

    // The editor hands over the position its last load left, the sound
    // edited: that is the blend's echo, not a choice.
    browser->selectPresetById(static_cast<int>(rig.support.getCurrentPresetId()), true);
    EXPECT_EQ(browser->getCurrent(), nullptr);
    EXPECT_EQ(browser->getBackHistory().size(), 1u);

    // "<" brings P1 back, loaded.
    act(BrowserAction::back);
    EXPECT_EQ(browser->getCurrent(), record(1));
    EXPECT_EQ(takeLoads(), std::vector<PresetId>{record(1)->presetId});
    EXPECT_EQ(browser->getBar().getNameField().getText(), "P1");
    // The blend was never pushed ahead of P1, so after going back there is nothing to go forward
    // to.
    EXPECT_FALSE(enabled(CPresetBrowserBar::next)) << "a blend is not a place to come back to";
}

// After a blend, the preset its last load left is picked again (the top bar's
// menu loads it, clean): the browser makes it current and highlights it.
TEST_F(PresetBrowser, AfterABlendPickingThePresetItsLastLoadLeftSelectsIt)
{
    browser->selectPreset(record(1));
    CPresetMapComponent& map = *browser->getMap();
    map.mouseDown(SoundMapViewRig::mouseAt(map, {480.0f, 480.0f}));
    map.mouseUp(SoundMapViewRig::mouseAt(map, {480.0f, 480.0f}));
    SoundMapViewRig::pump();
    // Discards the blend's loads so that the later check sees only loads made by the selection
    // itself.
    takeLoads();
    const PresetId left = rig.support.getCurrentPresetId();
    PresetMapRecord* picked = map.findRecord(left);
    ASSERT_NE(picked, nullptr);
    // Slot 0 is the lowest slot. This matches the morph test, where the lowest filled slot
    // supplies the blend's name.
    ASSERT_EQ(picked, map.snapshotRecords[0]) << "the lowest slot is loaded last";

    // The first call with `true` is still the blend's echo and selects nothing.
    browser->selectPresetById(static_cast<int>(left), true);
    ASSERT_EQ(browser->getCurrent(), nullptr) << "the blend's echo";
    // With `false` the same id counts as a pick. The preset becomes current on the map, in the
    // list and in the name field.
    browser->selectPresetById(static_cast<int>(left), false);
    EXPECT_EQ(browser->getCurrent(), picked);
    EXPECT_EQ(browser->getList().getCurrent(), picked);
    EXPECT_EQ(browser->getBar().getNameField().getText(), juce::String(picked->name));
    // Only the picked preset's button stays toggled; the blend's other sources are released.
    for (const auto& button : map.getButtons())
        EXPECT_EQ(button->getToggleState(), button->getRecord() == picked) << button->getRecord()->name;
    EXPECT_TRUE(takeLoads().empty()) << "the plug-in has it already";
    // The pick adds no step; P1 stays the only entry behind.
    EXPECT_EQ(browser->getBackHistory(), std::vector<PresetMapRecord*>{record(1)});

    // Edited afterwards, it stays current.
    browser->selectPresetById(static_cast<int>(left), true);
    EXPECT_EQ(browser->getCurrent(), picked);
    EXPECT_EQ(browser->getBackHistory(), std::vector<PresetMapRecord*>{record(1)});
}

TEST_F(PresetBrowser, SnapshotsStoreRecallAndReplace)
{
    // Nothing current: a recall of an empty slot does nothing.
    act(BrowserAction::recallN);
    // Storing with nothing current also stores nothing, so the count stays 0 and the recall button
    // stays hidden.
    act(BrowserAction::storeN);
    EXPECT_EQ(browser->countSnapshots(), 0);
    EXPECT_FALSE(browser->getBar().getButton(CPresetBrowserBar::recallN).isVisible());

    browser->selectPreset(record(2));
    takeLoads();
    // Recalling an empty slot while P2 is current stores P2 there instead. The slot's recall
    // button and the morpher's label then show it, and nothing is loaded.
    act(BrowserAction::recallN);
    EXPECT_EQ(browser->getSnapshot(0), record(2));
    EXPECT_TRUE(browser->getBar().getButton(CPresetBrowserBar::recallN).isVisible());
    EXPECT_EQ(browser->getMorpher().getLabel(0).getText(), "P2");
    EXPECT_TRUE(takeLoads().empty()) << "storing loads nothing";
    EXPECT_EQ(browser->getList().snapshotRank(record(2)), 2) << "memory #2";

    // "FN" again recalls, loading even the current preset, with no history step.
    const auto back = browser->getBackHistory();
    // Recalling a filled slot loads its preset even when it is already current, and adds no
    // history step.
    act(BrowserAction::recallN);
    EXPECT_EQ(takeLoads(), std::vector<PresetId>{record(2)->presetId});
    EXPECT_EQ(browser->getBackHistory(), back);

    // "fn" with another current preset replaces the slot.
    browser->selectPreset(record(3));
    // Storing replaces P2 in slot 0 without adding a slot; the count stays 1.
    act(BrowserAction::storeN);
    EXPECT_EQ(browser->getSnapshot(0), record(3));
    EXPECT_EQ(browser->getMorpher().getLabel(0).getText(), "P3");
    EXPECT_EQ(browser->countSnapshots(), 1);

    // The four tags reach their slots.
    const struct
    {
        const juce::String& tag;
        int slot;
        CPresetBrowserBar::ButtonIndex recall;
    } tags[] = {{BrowserAction::recallE, 1, CPresetBrowserBar::recallE},
                {BrowserAction::storeS, 2, CPresetBrowserBar::recallS},
                {BrowserAction::recallW, 3, CPresetBrowserBar::recallW}};
    for (const auto& t : tags)
    {
        act(t.tag);
        EXPECT_EQ(browser->getSnapshot(t.slot), record(3)) << t.tag;
        EXPECT_TRUE(browser->getBar().getButton(t.recall).isVisible()) << t.tag;
    }
    EXPECT_EQ(browser->countSnapshots(), 4);
}

TEST_F(PresetBrowser, MorpherNeedsTwoSnapshots)
{
    browser->selectPreset(record(1));
    // Only slot N is filled, which is one snapshot short.
    act(BrowserAction::recallN);
    act(BrowserAction::showList);
    // Refused with a single message prompt; the list view stays on screen.
    act(BrowserAction::showMorpher);
    const auto prompts = rig.prompts->prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].kind, "message");
    EXPECT_EQ(prompts[0].title, "Not Enough Snapshots");
    EXPECT_EQ(prompts[0].message, "You have to take at least two snapshots before entering the morphing view");
    EXPECT_EQ(prompts[0].buttons, "OK");
    EXPECT_EQ(prompts[0].icon, PromptService::Icon::none);
    EXPECT_TRUE(browser->getList().isVisible()) << "the view stays";
    EXPECT_FALSE(browser->getMorpher().isVisible());

    browser->selectPreset(record(2));
    // Recalling the empty S slot stores P2, making two snapshots, so the same action now succeeds.
    act(BrowserAction::recallS);
    act(BrowserAction::showMorpher);
    EXPECT_TRUE(browser->getMorpher().isVisible());
    EXPECT_FALSE(browser->getList().isVisible());
    EXPECT_FALSE(browser->getMapViewport().isVisible());
    // The views are exclusive: showing the map hides the morpher.
    act(BrowserAction::showMap);
    EXPECT_TRUE(browser->getMapViewport().isVisible());
    EXPECT_FALSE(browser->getMorpher().isVisible());
}

TEST_F(PresetBrowser, ZoomActionsAndButtonsClampAndKeepTheCentre)
{
    tarn::ObservableViewport& viewport = browser->getMapViewport();
    const auto zoomOf = [&] { return browser->getMap()->getZoom(); };

    // Zoom 0.5 makes the 1024-pixel map 512 wide, exactly the viewport, so the view sits at the
    // origin.
    act(BrowserAction::zoomFit);
    SoundMapViewRig::pump();
    EXPECT_EQ(zoomOf(), 0.5f);
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(0, 0));
    // 0.5 is the lower bound, so zooming out again changes nothing.
    act(BrowserAction::zoomOut);
    SoundMapViewRig::pump();
    EXPECT_EQ(zoomOf(), 0.5f) << "no lower";

    // Back to actual size: centred on the map's middle (the scroll bars
    // take 14 pixels of the view).
    act(BrowserAction::zoomActual);
    SoundMapViewRig::pump();
    EXPECT_EQ(zoomOf(), 1.0f);
    juce::Rectangle<int> area = viewport.getViewArea();
    // The view area is 14 pixels narrower than 512, so its centre lands within 8 pixels of the
    // map's middle rather than on it.
    EXPECT_NEAR(area.getCentreX(), 512, 8);
    EXPECT_NEAR(area.getCentreY(), 512, 8);

    // 1 to 2 keeps the map point at the centre: (512, 512) becomes (1024, 1024).
    viewport.setViewPosition(512 - area.getWidth() / 2, 512 - area.getHeight() / 2);
    browser->getZoomButton(1).triggerClick(); // "ZI"
    SoundMapViewRig::pump();
    EXPECT_EQ(zoomOf(), 2.0f);
    area = viewport.getViewArea();
    EXPECT_NEAR(area.getCentreX(), 1024, 2);
    EXPECT_NEAR(area.getCentreY(), 1024, 2);

    // Zooming out near a corner: the centre would leave the view past the
    // map's border, so the view stops at 0 and at size - 512.
    act(BrowserAction::zoomIn);
    SoundMapViewRig::pump();
    EXPECT_EQ(zoomOf(), 3.0f);
    // At zoom 3 the map is 3072 high. Asking for y = 3072 places the view at the bottom-left
    // corner.
    viewport.setViewPosition(0, 3072);
    // Zooming to 2 shrinks the map to 2048. The kept centre would put the view past the bottom, so
    // y stops at 2048 - 512 = 1536 and x stays at 0.
    act(BrowserAction::zoomOut);
    SoundMapViewRig::pump();
    EXPECT_EQ(zoomOf(), 2.0f);
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(0, 2048 - 512));

    browser->getZoomSlider().setValue(4.5);
    // From 4.5, zooming in stops at the upper bound 5.
    act(BrowserAction::zoomIn);
    SoundMapViewRig::pump();
    EXPECT_EQ(zoomOf(), 5.0f) << "no higher";

    // The four zoom buttons send "ZO", "ZI", "ZA", "ZF".
    const float expected[4] = {4.0f, 5.0f, 1.0f, 0.5f};
    for (int i = 0; i < 4; ++i)
    {
        browser->getZoomButton(i).triggerClick();
        SoundMapViewRig::pump();
        EXPECT_EQ(zoomOf(), expected[i]) << i;
    }
}

TEST_F(PresetBrowser, TypeFilterReachesMapAndListOnly)
{
    browser->selectPreset(record(3)); // type 2
    browser->selectPreset(record(4)); // type 3
    act(BrowserAction::storeN);
    CInstSelectorComponent& selector = browser->getTypeSelector();
    // The toggle is set without notification and `typeToggled` is called by hand, driving the
    // selector's handler directly. The same is done for type 2 below.
    selector.getToggle(3).setToggleState(false, juce::dontSendNotification);
    selector.typeToggled(3, false);
    selector.getToggle(2).setToggleState(false, juce::dontSendNotification);
    selector.typeToggled(2, false);
    SoundMapViewRig::pump();
    EXPECT_FALSE(buttonOf(3).isVisible());
    // Hiding types 2 and 3 removes P3 and P4, leaving 8 - 2 = 6 rows. The current preset, the
    // snapshot and the history are all untouched.
    EXPECT_EQ(browser->getList().getRows().size(), 6u);
    EXPECT_EQ(browser->getCurrent(), record(4)) << "stays current";
    EXPECT_EQ(browser->getSnapshot(0), record(4));
    EXPECT_EQ(browser->getBackHistory(), std::vector<PresetMapRecord*>{record(3)});

    // Reached through the history, a hidden preset shows its button.
    act(BrowserAction::back);
    // Going back to hidden P3 shows and toggles its button even though its type is still off.
    EXPECT_EQ(browser->getCurrent(), record(3));
    EXPECT_TRUE(buttonOf(3).isVisible());
    EXPECT_TRUE(buttonOf(3).getToggleState());
}

TEST_F(PresetBrowser, ToolItemsTwoThreeAndSixChangeNothing)
{
    browser->selectPreset(record(1));
    const std::string cache = rig.data.readFile(kCacheFile);
    const std::string background = rig.data.readFile(kBackgroundFile);
    // Item 0 and these three items all return false without closing. Every check after each of
    // them compares the state captured before the loop, so none may write either file, change the
    // current preset, prompt or request a close.
    for (int item : {0,
                     static_cast<int>(CPresetBrowser::buildPresetDataItem),
                     static_cast<int>(CPresetBrowser::insertCoordinatesItem),
                     static_cast<int>(CPresetBrowser::showInfosItem)})
    {
        EXPECT_FALSE(browser->runToolItem(item)) << item;
        EXPECT_EQ(rig.data.readFile(kCacheFile), cache);
        EXPECT_EQ(rig.data.readFile(kBackgroundFile), background);
        EXPECT_EQ(browser->getCurrent(), record(1));
        EXPECT_TRUE(rig.prompts->prompts().empty());
        EXPECT_EQ(rig.support.closeRequests, 0);
    }
}

TEST_F(PresetBrowser, ToolMenuOffersSixItemsAndCompareNeedsTwoSnapshots)
{
    // The recorder is told beforehand to pick "Compare presets" in the next popup.
    popups.pick({"Compare presets"});
    act(BrowserAction::tool);
    ASSERT_EQ(popups.popups(), 1);
    std::vector<std::string> titles;
    for (const auto& entry : popups.lastPopup())
    {
        EXPECT_TRUE(entry.enabled) << entry.title;
        titles.push_back(entry.title);
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Compare presets",
                                        "Build preset data for MDS",
                                        "Insert coordinates and save",
                                        "Build background image",
                                        "MDS",
                                        "Show infos"}));
    // With no snapshots, comparing is refused with the same prompt title the morpher uses.
    auto prompts = rig.prompts->prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Not Enough Snapshots");
    EXPECT_EQ(prompts[0].message, "You have to take at least two snapshots before comparing presets");

    browser->selectPreset(record(1));
    act(BrowserAction::storeN);
    browser->selectPreset(record(2));
    act(BrowserAction::storeW);
    rig.prompts->clear();
    // Two snapshots (N and W) are enough: no prompt appears, and the item does not close the
    // browser.
    EXPECT_FALSE(browser->runToolItem(CPresetBrowser::comparePresetsItem));
    EXPECT_TRUE(rig.prompts->prompts().empty());
    // The clipboard is only compared outside a headless environment.
    if (!JuceEnvironment::isHeadless())
    {
        EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), browser->getMorpher().comparisonReport());
    }
}

TEST_F(PresetBrowser, ToolItemFourRedrawsOnlyTheBackground)
{
    const std::string cache = rig.data.readFile(kCacheFile);
    const std::string oldBackground = rig.data.readFile(kBackgroundFile);
    const juce::Image shown = browser->getMap()->getBackground();
    EXPECT_FALSE(browser->runToolItem(CPresetBrowser::buildBackgroundItem));
    EXPECT_EQ(rig.data.readFile(kCacheFile), cache);
    EXPECT_NE(rig.data.readFile(kBackgroundFile), oldBackground);
    // The rebuilt picture goes to the file only; the open map still shows the pixel data it had.
    EXPECT_EQ(browser->getMap()->getBackground().getPixelData(), shown.getPixelData()) << "the open map keeps its own";

    // Without a readable cache the old picture stays.
    rig.data.writeFile(kBackgroundFile, "kept");
    // Deletes the cache under the rig's data root, so the rebuild has nothing to read and leaves
    // "kept" in place.
    juce::File(juce::String(rig.data.root().string())).getChildFile(kCacheFile).deleteFile();
    browser->runToolItem(CPresetBrowser::buildBackgroundItem);
    EXPECT_EQ(rig.data.readFile(kBackgroundFile), "kept");
}

TEST_F(PresetBrowser, ToolItemFiveRebuildsTheCacheWithTheNewWeightsThenCloses)
{
    browser->selectPreset(record(2));
    const PresetRecord sound = rig.support.getCurrentPreset();
    const std::string background = rig.data.readFile(kBackgroundFile);
    bool cacheWrittenBeforeClose = false;
    std::string cacheBefore = rig.data.readFile(kCacheFile);
    // Records whether the cache file had already changed when the close request arrived. This
    // checks that writing comes before closing.
    rig.support.onClose = [&] { cacheWrittenBeforeClose = rig.data.readFile(kCacheFile) != cacheBefore; };
    int dialogs = 0;
    // Stands in for the weight dialog. It checks that the dialog is centred on the browser and
    // shows the current Par weight of 7, then sets new weights and accepts.
    MapBuilderSettings::setDialogRunnerForTest([&](MapBuilderSettings& settings, juce::Component* around) {
        ++dialogs;
        EXPECT_EQ(around, browser.get());
        EXPECT_EQ(settings.getWeight("Par"), 7.0f) << "the current weights";
        settings.setWeight("Inst", 4.0f);
        settings.setWeight("Par", 0.5f);
        return MapBuilderSettings::kMapWeightOkResult;
    });
    // `true` means the browser asked to close, once.
    EXPECT_TRUE(browser->runToolItem(CPresetBrowser::mdsItem));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(rig.support.closeRequests, 1);
    EXPECT_TRUE(cacheWrittenBeforeClose) << "the close request comes last";
    EXPECT_EQ(SoundMapWeights::shared().read().inst, 4.0f);
    EXPECT_EQ(SoundMapWeights::shared().read().par, 0.5f);
    EXPECT_EQ(rig.data.readFile(kBackgroundFile), background);
    EXPECT_EQ(rig.support.getCurrentPresetId(), record(2)->presetId) << "the user's preset is back";
    const PresetRecord after = rig.support.getCurrentPreset();
    // The preset is compared byte for byte with the one sounding before MDS, so the rebuild's own
    // walk over the presets leaves the sound as it was.
    EXPECT_EQ(std::memcmp(&after, &sound, sizeof sound), 0);

    // The cache is what a walk with these weights places.
    std::vector<PresetMapRecord> walked;
    FeatureVectors features;
    // A fresh walk reads the same presets with the weights now stored. Running MDS on it must
    // place each written record within 0.01 of the cache's coordinates.
    ASSERT_TRUE(buildPresetFeatures(walked, rig.support, features));
    CBasicScalerEngine::Coordinates coordinates;
    CMDSScalerEngine().run(coordinates, features);
    std::vector<PresetMapRecord> written;
    ASSERT_TRUE(readPresetCache(written, rig.support.getPresetCachePath(), rig.support.getStoragePaths()));
    ASSERT_EQ(written.size(), 8u);
    for (std::size_t i = 0; i < written.size(); ++i)
    {
        EXPECT_NEAR(written[i].x, coordinates[i].x, 0.01f) << i;
        EXPECT_NEAR(written[i].y, coordinates[i].y, 0.01f) << i;
    }
}

// The browser's own "Build background image" and "MDS" keep the file they
// could not write, and say so, as the map's rebuild does.
TEST_F(PresetBrowser, ToolItemsThatCannotWriteTheirFileSaySo)
{
    // Accepts the dialog unchanged, so MDS goes on to write.
    MapBuilderSettings::setDialogRunnerForTest(
        [](MapBuilderSettings&, juce::Component*) { return MapBuilderSettings::kMapWeightOkResult; });
    struct Case
    {
        const char* what;
        int item;
        const char* file;
        std::string message;
        bool closes;
    };
    // Building the background does not close on failure, while MDS still asks to close. Each case
    // names its own failure message.
    const Case cases[] = {
        {"background",
         CPresetBrowser::buildBackgroundItem,
         kBackgroundFile,
         CPresetBrowser::kBackgroundNotWrittenMessage,
         false},
        {"MDS",
         CPresetBrowser::mdsItem,
         kCacheFile,
         SoundMapRebuild::failureMessage(SoundMapRebuild::cacheNotWritten),
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string before = rig.data.readFile(c.file);
        rig.prompts->clear();
        bool closed = false;
        {
            // The file size limit holds only during the tool item and is released before the files
            // are read back.
            tarn::test::FileSizeLimit full(64);
            closed = browser->runToolItem(c.item);
        }
        EXPECT_EQ(closed, c.closes);
        // A failed write keeps the previous file, which is checked byte for byte.
        EXPECT_EQ(rig.data.readFile(c.file), before) << "the previous file is kept";
        const auto prompts = rig.prompts->prompts();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].kind, "warning");
        EXPECT_EQ(prompts[0].title, "Rebuild failed");
        EXPECT_EQ(prompts[0].message, c.message);
    }
}

TEST_F(PresetBrowser, ToolItemFiveCancelledChangesNothing)
{
    const std::string cache = rig.data.readFile(kCacheFile);
    // Sets a weight but returns 0, not `kMapWeightOkResult`, so the dialog counts as cancelled.
    MapBuilderSettings::setDialogRunnerForTest([](MapBuilderSettings& settings, juce::Component*) {
        settings.setWeight("Inst", 9.0f);
        return 0;
    });
    EXPECT_FALSE(browser->runToolItem(CPresetBrowser::mdsItem));
    EXPECT_EQ(rig.data.readFile(kCacheFile), cache);
    EXPECT_EQ(rig.support.closeRequests, 0);
    // The shared weight keeps its value of 1.0 from the reset in TearDown; the 9.0 set in the
    // dialog is dropped.
    EXPECT_EQ(SoundMapWeights::shared().read().inst, 1.0f);
    EXPECT_TRUE(rig.support.loads.empty());
}

TEST_F(PresetBrowser, MdsFromTheMenuTouchesNothingOnceTheBrowserIsGone)
{
    // The window deletes the browser when asked to close.
    rig.support.onClose = [this] { browser.reset(); };
    MapBuilderSettings::setDialogRunnerForTest(
        [](MapBuilderSettings&, juce::Component*) { return MapBuilderSettings::kMapWeightOkResult; });
    popups.pick({"MDS"});
    // The call goes through a raw pointer because `browser` is null once `onClose` has run. The
    // test passes only if nothing uses the browser after the close request.
    CPresetBrowser* raw = browser.get();
    raw->actionListenerCallback(BrowserAction::tool);
    EXPECT_EQ(browser, nullptr);
    EXPECT_EQ(rig.support.closeRequests, 1);
}

TEST_F(PresetBrowser, SelectByIdSelectsWithoutALoad)
{
    // An id not in the cache selects nothing.
    browser->selectPresetById(123456);
    EXPECT_EQ(browser->getCurrent(), nullptr);
    browser->selectPreset(record(1));
    takeLoads();
    // Without the second argument, a known id becomes current and its button is toggled. It loads
    // nothing and adds P1 to the history only once.
    browser->selectPresetById(static_cast<int>(record(6)->presetId));
    EXPECT_EQ(browser->getCurrent(), record(6));
    EXPECT_TRUE(takeLoads().empty());
    EXPECT_EQ(browser->getBackHistory(), std::vector<PresetMapRecord*>{record(1)});
    EXPECT_TRUE(buttonOf(6).getToggleState());
}

TEST_F(PresetBrowser, PicturesOfTheBrowser)
{
    browser->selectPreset(record(3));
    act(BrowserAction::recallN);
    browser->selectPreset(record(6));
    act(BrowserAction::recallS);
    // The navigator's thumbnail arrives asynchronously, so messages are run for up to 700 ms
    // before painting.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(700); // the navigator's thumbnail
    const juce::Image map = SoundMapViewRig::paint(*browser);
    tarn::test::TestOutput::savePng(map, "browser-map");
    using tarn::test::ImageProbe;
    // Column 640 lies right of the 640-pixel bar and of the right column (512 + 128), so only the
    // browser's own background shows there.
    EXPECT_EQ(ImageProbe::rgbAt(map, 640, 300), 0xffffffu) << "the browser's own white";
    // (600, 220) falls inside the type selector, which starts at y = 205.
    EXPECT_EQ(ImageProbe::rgbAt(map, 600, 220), 0x292b2au) << "the type column";
    act(BrowserAction::showList);
    tarn::test::TestOutput::savePng(SoundMapViewRig::paint(*browser), "browser-list");
    act(BrowserAction::showMorpher);
    tarn::test::TestOutput::savePng(SoundMapViewRig::paint(*browser), "browser-morpher");
}

} // namespace preset_browser_test
