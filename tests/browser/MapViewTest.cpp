// The map view built from a cache on disk, without a window: where the
// buttons stand at each zoom, the type filter, the search for the four
// nearest presets, the press that morphs between them (and the one blend
// step it tells the browser of), the right-click question, a rebuild that cannot
// finish, and the background.
#include "browser/map/CPresetMapComponent.h"
#include "browser/map/NearestPresets.h"
#include "tests/support/process/FileSizeLimit.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/browser/RecordingPresetSelector.h"
#include "tests/support/ui/browser/SoundMapViewRig.h"
#include "tests/support/ui/vstgui/PopupRecorder.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarn;
using tarn::test::ImageProbe;
using tarn::test::kPortamento;

namespace {

// The RGB value every pixel of the bare map should have when there is no background and the filter
// hides all buttons; at zoom 1 that is 1024 * 1024 pixels.
constexpr uint32_t kGround = 0xdadae1;

// SetUp writes a cache of six presets, and each test builds the view itself through makeView. A
// test that needs other presets can therefore rewrite the cache before the view reads it.
class MapView : public ::testing::Test
{
protected:
    // Six presets; Beta and Zeta share a spot.
    void SetUp() override
    {
        // Arguments run name, type, x, y and portamento value. The type picks the filter bit: type
        // 1 is bit 1, which Alpha and Zeta share. The portamento value is what the morph tests
        // read back from a slot's snapshot.
        records = {
            rig.addPreset("Alpha", 1, 100.7f, 200.2f, 0.1f),
            rig.addPreset("Beta", 2, 300.0f, 300.0f, 0.2f),
            rig.addPreset("Gamma", 6, 512.0f, 512.0f, 0.3f),
            rig.addPreset("Delta", 3, 800.9f, 100.5f, 0.4f),
            rig.addPreset("Eps", 5, 900.0f, 900.0f, 0.5f),
            rig.addPreset("Zeta", 1, 300.0f, 300.0f, 0.6f),
        };
        // Must come before makeView, because the view takes its records and buttons from the cache
        // as it stands when the view is built.
        rig.writeCache(records);
    }

    // Replaces any earlier view. A reference returned by a previous call then no longer refers to
    // a live object, so tests that call this twice go through view afterwards.
    CPresetMapComponent& makeView()
    {
        view = std::make_unique<CPresetMapComponent>(&rig.support);
        view->setSelector(&selector);
        return *view;
    }

    // Returns the first button whose record has this name; Beta and Zeta share a spot but not a
    // name. An unknown name throws with the name as message, which fails the test instead of
    // handing back a bad reference.
    PresetMapButton& button(const char* name)
    {
        for (const auto& b : view->getButtons())
            if (std::string(b->getRecord()->name) == name)
                return *b;
        throw std::runtime_error(name);
    }

    PresetMapRecord* record(const char* name) { return button(name).getRecord(); }

    // Lists the names in button order, which is record order and not slot order.
    std::vector<std::string> onButtons() const
    {
        std::vector<std::string> names;
        for (const auto& b : view->getButtons())
            if (b->getToggleState())
                names.push_back(b->getRecord()->name);
        return names;
    }

    // Uses the left button by default; pass rightButtonModifier for the context menu. The point is
    // in view pixels.
    void press(juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        view->mouseDown(tarn::test::SoundMapViewRig::mouseAt(*view, at, mods));
    }

    tarn::test::SoundMapViewRig rig;
    std::vector<PresetMapRecord> records;
    tarn::test::RecordingPresetSelector selector;
    std::unique_ptr<CPresetMapComponent> view;
};

using Names = std::vector<std::string>;

// An empty slot shows as "-", so a table row spells out how many slots a search filled.
Names namesOf(const std::array<PresetMapRecord*, kNearestPresetCount>& slots)
{
    Names names;
    for (const PresetMapRecord* r : slots)
        names.push_back(r != nullptr ? r->name : "-");
    return names;
}

} // namespace

TEST_F(MapView, ButtonsStandAtTheTruncatedCachePositions)
{
    CPresetMapComponent& map = makeView();
    EXPECT_EQ(map.getBounds(), juce::Rectangle<int>(0, 0, 1024, 1024));
    ASSERT_EQ(map.getButtons().size(), records.size());
    ASSERT_EQ(map.getRecords().size(), records.size());
    // Cache floats are truncated, not rounded: Alpha's 100.7 and 200.2 give (100, 200), and
    // Delta's 800.9 and 100.5 give (800, 100).
    const juce::Rectangle<int> expected[] = {{100, 200, 17, 17},
                                             {300, 300, 17, 17},
                                             {512, 512, 17, 17},
                                             {800, 100, 17, 17},
                                             {900, 900, 17, 12},
                                             {300, 300, 17, 17}};
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        PresetMapButton& b = *map.getButtons()[i];
        EXPECT_EQ(b.getRecord(), &map.getRecords()[i]) << "one button per record, in order";
        EXPECT_EQ(b.getBounds(), expected[i]) << records[i].name;
        EXPECT_EQ(b.getTooltip(), juce::String(records[i].name));
        EXPECT_TRUE(b.isVisible());
        // Button k is child k, so later records are drawn over earlier ones, as Zeta is over Beta
        // on their shared spot.
        EXPECT_EQ(map.getIndexOfChildComponent(&b), static_cast<int>(i)) << "each above the ones before";
    }
    EXPECT_EQ(map.getChildComponent(map.getNumChildComponents() - 1), map.getOverlay()) << "the overlay on top";
    EXPECT_FALSE(map.getOverlay()->isVisible());
    // Looks records up by preset id; an id that no record carries gives nullptr.
    EXPECT_EQ(map.findRecord(records[3].presetId), &map.getRecords()[3]);
    EXPECT_EQ(map.findRecord(12345), nullptr);
    EXPECT_TRUE(rig.support.loads.empty()) << "building the view loads nothing";
}

TEST_F(MapView, ZoomPlacesButtonsAndSizesTheView)
{
    CPresetMapComponent& map = makeView();
    // In every case the view side is 1024 times the zoom, truncated: 1.7 gives 1740.8, so 1740.
    // The button side is 16 times the zoom, truncated and capped at 32: 1.7 gives 27, while 3.0
    // gives 48 and so 32, as does 5.0.
    const struct
    {
        float zoom;
        int side;
        int view;
    } cases[] = {{0.5f, 8, 512}, {1.0f, 16, 1024}, {1.7f, 27, 1740}, {3.0f, 32, 3072}, {5.0f, 32, 5120}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.zoom);
        map.setZoom(c.zoom);
        EXPECT_EQ(map.getZoom(), c.zoom);
        EXPECT_EQ(map.getBounds(), juce::Rectangle<int>(0, 0, c.view, c.view));
        for (const auto& b : map.getButtons())
        {
            const PresetMapRecord& r = *b->getRecord();
            // Positions are the zoom times the cache floats, truncated once. At zoom 0.5 Alpha
            // comes to 50.35 and 100.1, so (50, 100).
            EXPECT_EQ(
                b->getBounds(),
                juce::Rectangle<int>(static_cast<int>(c.zoom * r.x), static_cast<int>(c.zoom * r.y), c.side, c.side));
            EXPECT_EQ(b->getZoom(), c.zoom);
        }
    }
    map.setZoom(0.5f);
    EXPECT_EQ(button("Alpha").getBounds(), juce::Rectangle<int>(50, 100, 8, 8)) << "half the position";
}

TEST_F(MapView, TypeFilterShowsExactlyTheTypesOfTheMask)
{
    CPresetMapComponent& map = makeView();
    // Bit t of the mask shows type t. Bits 5 and 3 show Eps and Delta, 0xfff shows every type up
    // to 11, and 0 shows none. Visible names are listed in button order.
    const struct
    {
        int mask;
        Names visible;
    } cases[] = {
        {0xfff, {"Alpha", "Beta", "Gamma", "Delta", "Eps", "Zeta"}},
        {1 << 1, {"Alpha", "Zeta"}},
        {1 << 6, {"Gamma"}},
        {(1 << 5) | (1 << 3), {"Delta", "Eps"}},
        {0, {}},
    };
    for (const auto& c : cases)
    {
        map.setTypeFilter(c.mask);
        Names visible;
        for (const auto& b : map.getButtons())
            if (b->isVisible())
                visible.push_back(b->getRecord()->name);
        EXPECT_EQ(visible, c.visible) << std::hex << c.mask;
    }

    // Nothing visible: a press finds nothing and does nothing.
    press({310.0f, 310.0f});
    // The filter is still 0 from the last case. This press, on the spot Beta and Zeta share,
    // therefore has no button to morph from: no load, no selector call, no lock.
    EXPECT_TRUE(rig.support.loads.empty());
    EXPECT_TRUE(selector.calls.empty());
    EXPECT_TRUE(onButtons().empty());
    EXPECT_FALSE(map.isDragging());
    EXPECT_TRUE(rig.support.lockCountAtSetCurrent.empty());

    // One visible button is not enough either.
    map.setTypeFilter(1 << 6);
    // Only Gamma passes bit 6, and the press lands beside its button, yet no morph starts.
    press({510.0f, 510.0f});
    EXPECT_TRUE(rig.support.loads.empty());
    EXPECT_FALSE(map.isDragging());
}

TEST_F(MapView, NearestPresetsTable)
{
    // Eight presets around (500, 500); at zoom 1 the buttons are 17 wide,
    // so a preset at (x, y) has its centre at (x + 8, y + 8).
    records = {rig.addPreset("A", 1, 500, 500),
               rig.addPreset("B", 1, 600, 500),
               rig.addPreset("C", 1, 400, 500),
               rig.addPreset("D", 1, 500, 600),
               rig.addPreset("E", 1, 500, 400),
               rig.addPreset("F", 2, 500, 450),
               rig.addPreset("G", 3, 700, 700),
               rig.addPreset("H", 3, 700, 700)};
    rig.writeCache(records);
    CPresetMapComponent& map = makeView();
    // findNearestPresets takes the press in view pixels and fills up to four slots with records
    // and button centres. Each case sets its own zoom and visibility, so no case depends on the
    // one before it.
    const struct
    {
        const char* what;
        float zoom;
        juce::Point<float> at;
        Names hidden;
        Names expected;
        juce::Point<float> firstCentre;
    } cases[] = {
        // A, B, C, D fill the slots; E is exactly as far as B, C and D and
        // replaces none; F is nearer and replaces the lowest of the three.
        {"press on A's centre", 1.0f, {508, 508}, {}, {"A", "F", "C", "D"}, {508, 508}},
        {"hidden buttons are skipped", 1.0f, {508, 508}, {"F"}, {"A", "B", "C", "D"}, {508, 508}},
        {"two presets on one spot", 1.0f, {708, 708}, {}, {"H", "B", "G", "D"}, {708, 708}},
        {"zoom 2: the same in map units", 2.0f, {1016, 1016}, {}, {"A", "F", "C", "D"}, {1016, 1016}},
        {"a single visible button",
         1.0f,
         {0, 0},
         {"B", "C", "D", "E", "F", "G", "H"},
         {"A", "-", "-", "-"},
         {508, 508}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        map.setZoom(c.zoom);
        // Visibility is set on the buttons directly rather than through the type filter. Every
        // button is reset on each pass, so one case's hidden list never leaks into the next.
        for (const auto& b : map.getButtons())
            b->setVisible(std::find(c.hidden.begin(), c.hidden.end(), b->getRecord()->name) == c.hidden.end());
        std::array<PresetMapRecord*, kNearestPresetCount> found{};
        std::array<juce::Point<float>, kNearestPresetCount> centres{};
        // Returns the number of slots filled; unfilled slots keep the nullptr the arrays were
        // zeroed to.
        const int count = findNearestPresets(map, c.at.x, c.at.y, found, centres);
        EXPECT_EQ(namesOf(found), c.expected);
        // Only the last case hides seven of the eight presets, and it fills one slot; every other
        // case fills all four.
        EXPECT_EQ(count, c.hidden.size() == 7 ? 1 : 4);
        // Centres are compared only when A holds slot 0. In the two-on-one-spot case H, the later
        // of G and H, takes slot 0 instead.
        if (std::string(found[0]->name) == "A")
        {
            EXPECT_EQ(centres[0], c.firstCentre);
        }
    }
}

TEST_F(MapView, PressOnEmptyGroundMorphsBetweenTheFourNearest)
{
    CPresetMapComponent& map = makeView();
    // Beta and Zeta are nearest; Delta, found fourth, gives way to Zeta.
    press({310.0f, 310.0f});
    // The press is about 3 px from the shared Beta/Zeta centre (308, 308). The slots are not in
    // distance order: Alpha, some 226 px away, holds slot 0.
    const Names nearest{"Alpha", "Beta", "Gamma", "Zeta"};
    ASSERT_EQ(namesOf(map.snapshotRecords), nearest);
    // The lowest slot is loaded last: the plug-in's library position is the
    // preset whose names the blend carries, the one shown as modified.
    const std::vector<PresetId> loads{
        records[5].presetId, records[2].presetId, records[1].presetId, records[0].presetId};
    // Slots are loaded from 3 down to 0, Zeta first and Alpha last, which leaves Alpha current.
    EXPECT_EQ(rig.support.loads, loads);
    EXPECT_EQ(rig.support.getCurrentPresetId(), records[0].presetId);
    EXPECT_STREQ(rig.support.getCurrentPreset().name, "Alpha");
    EXPECT_EQ(rig.support.calls, (std::vector<std::string>{"set", "modified"})) << "the blend sounds as an edit";
    // Each slot's snapshot carries the portamento its preset got in SetUp.
    const float portamento[] = {0.1f, 0.2f, 0.3f, 0.6f};
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(rig.support.getParameterValue(kPortamento, map.snapshotImages[std::size_t(k)]), portamento[k]);
    // Slot 1 is Beta at (300, 300), whose centre sits 8 px in, at (308, 308).
    EXPECT_EQ(map.snapshotPositions[1], juce::Point<float>(308.0f, 308.0f)) << "button centres in view pixels";

    // Their buttons turned on; the selector heard of the blend once, and of
    // no preset.
    EXPECT_EQ(onButtons(), nearest);
    EXPECT_TRUE(selector.selected.empty());
    EXPECT_EQ(selector.calls, std::vector<std::string>{"blend"});
    // The blend became the plug-in's preset once, under the process lock.
    EXPECT_EQ(rig.support.lockCountAtSetCurrent, std::vector<int32_t>{1});
    EXPECT_TRUE(map.isDragging());
    EXPECT_TRUE(map.getOverlay()->isVisible());

    // A drag onto Gamma's centre moves the live parameters to Gamma.
    view->mouseDrag(tarn::test::SoundMapViewRig::mouseAt(
        map, {520.0f, 520.0f}, juce::ModifierKeys::leftButtonModifier, {310.0f, 310.0f}));
    // The drag event carries the press point (310, 310) as its mouse-down position. Moving to
    // (520, 520), Gamma's centre, brings the live portamento to Gamma's 0.3.
    ASSERT_FALSE(rig.support.liveChanges.empty());
    EXPECT_NEAR(rig.support.getParameterValue(kPortamento, rig.support.current), 0.3f, 1e-4f);
    view->mouseUp(tarn::test::SoundMapViewRig::mouseAt(map, {520.0f, 520.0f}));
    // Releasing ends the drag and hides the overlay, but the gesture stays drawn. The saved PNG is
    // for looking at; nothing compares it.
    EXPECT_FALSE(map.isDragging());
    EXPECT_TRUE(map.isShowingGesture());
    EXPECT_FALSE(map.getOverlay()->isVisible());
    tarn::test::TestOutput::savePng(tarn::test::SoundMapViewRig::paint(map), "map-view-after-gesture");

    // The next press elsewhere: the buttons follow the new sources, quietly.
    press({910.0f, 910.0f});
    // The press at (910, 910) puts Eps in slot 0, with Beta, Gamma and Delta after it; Alpha and
    // Zeta drop out.
    EXPECT_EQ(namesOf(map.snapshotRecords), (Names{"Eps", "Beta", "Gamma", "Delta"}));
    // Buttons turned on by a morph send no selection, unlike setCurrentRecords; only a second
    // "blend" is recorded.
    EXPECT_TRUE(selector.selected.empty());
    EXPECT_EQ(selector.calls, (std::vector<std::string>{"blend", "blend"}));
    // Eps comes last here although it holds slot 0, because onButtons follows button order.
    EXPECT_EQ(onButtons(), (Names{"Beta", "Gamma", "Delta", "Eps"}));
}

TEST_F(MapView, HiddenPresetsTakeNoSlot)
{
    CPresetMapComponent& map = makeView();
    // Every type but 6 is shown, so only Gamma is hidden, and the press lands on Gamma's own spot.
    map.setTypeFilter(0xfff & ~(1 << 6));
    press({520.0f, 520.0f});
    EXPECT_EQ(std::find(map.snapshotRecords.begin(), map.snapshotRecords.end(), record("Gamma")),
              map.snapshotRecords.end())
        << "a hidden preset takes no slot";
    for (const PresetMapRecord* r : map.snapshotRecords)
        EXPECT_TRUE(button(r->name).isVisible());
}

TEST_F(MapView, CurrentRecordsToggleWithNotification)
{
    CPresetMapComponent& map = makeView();
    PresetMapRecord* gamma = record("Gamma");
    PresetMapRecord* beta = record("Beta");
    PresetMapRecord* delta = record("Delta");

    // Takes an array of record pointers, its length, and whether to show buttons the filter hides.
    map.setCurrentRecords(&gamma, 1, false);
    EXPECT_EQ(onButtons(), Names{"Gamma"});
    // selectedNames lists every notification in the order received, not just the buttons that are
    // on now.
    EXPECT_EQ(selector.selectedNames(), Names{"Gamma"});

    map.setCurrentRecords(&beta, 1, false);
    EXPECT_EQ(onButtons(), Names{"Beta"});
    EXPECT_EQ(selector.selectedNames(), (Names{"Gamma", "Beta", "Gamma"})) << "Beta on, Gamma off, in button order";

    // Revealed although the filter hides its type.
    map.setTypeFilter(0);
    map.setCurrentRecords(&delta, 1, true);
    EXPECT_TRUE(button("Delta").isVisible());
    EXPECT_FALSE(button("Beta").isVisible());
    map.setCurrentRecords(&beta, 1, false);
    EXPECT_FALSE(button("Beta").isVisible()) << "without reveal the filter stands";

    // A click on a button selects its preset; a button of another view does
    // nothing.
    selector.selected.clear();
    // A click on one of the view's own buttons selects its preset. other is a button the view
    // never created, built on a copy of a record, and its click is ignored.
    map.buttonClicked(&button("Eps"));
    PresetMapRecord stray = records[0];
    PresetMapButton other(&stray, 0);
    map.buttonClicked(&other);
    EXPECT_EQ(selector.selectedNames(), Names{"Eps"});
}

TEST_F(MapView, RebuildQuestionAnsweredCancelChangesNothing)
{
    // A copy of the data files' listing, compared at the end to show that a cancelled question
    // changed no file.
    const std::string listing = rig.data.listing();
    CPresetMapComponent& map = makeView();
    tarn::test::PopupRecorder popups;

    // The menu dismissed: no question.
    press({100.0f, 100.0f}, juce::ModifierKeys::rightButtonModifier);
    // No item is picked yet, so the recorder dismisses the menu; the menu's single item is the
    // rebuild entry.
    ASSERT_EQ(popups.popups(), 1);
    ASSERT_EQ(popups.lastPopup().size(), 1u);
    EXPECT_EQ(popups.lastPopup()[0].title, "Rebuild map...");
    EXPECT_TRUE(rig.prompts->prompts().empty());

    // From here on the recorder picks this entry, and the question is answered with Cancel.
    popups.pick({"Rebuild map..."});
    rig.prompts->setQuestionAnswer(false);
    press({100.0f, 100.0f}, juce::ModifierKeys::rightButtonModifier);
    const auto prompts = rig.prompts->prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].kind, "question");
    EXPECT_EQ(prompts[0].title, "Rebuild Preset Map");
    // The message is compared character for character, so any change to its wording must be made
    // here too.
    EXPECT_EQ(prompts[0].message,
              "This will recalculate the preset locations on the map, and is the only way to see recently added "
              "preset.This operation may take a long time (10-30 min.), are you sure you want to proceed now ?");
    EXPECT_EQ(prompts[0].icon, PromptService::Icon::none);
    EXPECT_EQ(prompts[0].buttons, "OK|Cancel");
    EXPECT_EQ(rig.data.listing(), listing);
    EXPECT_TRUE(rig.support.loads.empty());
    EXPECT_EQ(selector.closeRequests, 0);
    EXPECT_FALSE(map.isDragging()) << "a right click morphs nothing";
}

TEST_F(MapView, ARebuildThatFailsSaysWhyAndKeepsWhatItCouldNotReplace)
{
    const char* const kCacheFile = "save/presetCache.dat";
    const char* const kBackgroundFile = "save/mapBackground.png";
    // Each case starts from the same state: a fresh cache, a background file holding a marker
    // text, cleared prompts and a new view. Afterwards what is left can be compared with what was
    // there.
    const struct
    {
        const char* what;
        rlim_t fileBytes; // what the disk takes per file (0: no limit)
        bool walkFails;
        bool newCache;
        const char* message;
    } cases[] = {
        {"the disk takes no cache", 64, false, false, "The preset map could not be written. The previous map is kept."},
        {"the disk takes the cache but not the background",
         4096,
         false,
         true,
         "The map background could not be written. The presets are placed anew; the previous background is kept."},
        {"a preset cannot be read during the walk",
         0,
         true,
         false,
         "The preset map could not be computed. The previous map is kept."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        rig.writeCache(records);
        const std::string oldCache = rig.data.readFile(kCacheFile);
        rig.data.writeFile(kBackgroundFile, "old background");
        rig.prompts->clear();
        // In the third case every load during the rebuild's walk throws.
        rig.support.onLoad = [&c](PresetId) {
            if (c.walkFails)
                throw std::runtime_error("unreadable preset");
        };
        makeView();
        // Reset for each case; the loop below waits for the browser's close request, which comes
        // whether the rebuild succeeded or not.
        selector.closeRequests = 0;
        tarn::test::PopupRecorder popups;
        popups.pick({"Rebuild map..."});
        rig.prompts->setQuestionAnswer(true);
        {
            // The size limit lives only inside this block, so it is lifted before the checks read
            // the files back.
            std::unique_ptr<tarn::test::FileSizeLimit> disk;
            if (c.fileBytes > 0)
                disk = std::make_unique<tarn::test::FileSizeLimit>(c.fileBytes);
            // After this press the loop waits at most 3000 turns of 10 ms, 30 s in all, for the
            // close request.
            press({100.0f, 100.0f}, juce::ModifierKeys::rightButtonModifier);
            // With a display the rebuild runs behind its window while JUCE's
            // dispatch turns, as the host's idles turn it.
            for (int wait = 0; wait < 3000 && selector.closeRequests == 0; ++wait)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }

        const auto prompts = rig.prompts->prompts();
        // Two prompts are expected: the question, answered OK, and then the failure warning.
        ASSERT_EQ(prompts.size(), 2u);
        EXPECT_EQ(prompts[1].kind, "warning");
        EXPECT_EQ(prompts[1].title, "Rebuild failed");
        EXPECT_EQ(prompts[1].message, c.message);
        EXPECT_EQ(rig.data.readFile(kBackgroundFile), "old background");
        // The cache is new only in the case where the disk took it and only the background failed.
        EXPECT_EQ(rig.data.readFile(kCacheFile) != oldCache, c.newCache);
        EXPECT_EQ(selector.closeRequests, 1) << "the browser closes all the same";
        EXPECT_EQ(rig.support.getCount(), 0) << "the audio plays again";
    }
}

TEST_F(MapView, GroundAndBackground)
{
    // No background file: the fill alone.
    CPresetMapComponent& map = makeView();
    // Filter 0 hides every button, so the paint shows the ground fill alone.
    map.setTypeFilter(0);
    const juce::Image bare = tarn::test::SoundMapViewRig::paint(map);
    EXPECT_FALSE(map.getBackground().isValid());
    EXPECT_EQ(ImageProbe::count(bare, ImageProbe::whole(bare), kGround), 1024 * 1024);

    // A damaged file reads as none.
    rig.data.writeFile("save/mapBackground.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'x'));
    // This replaces the view, so map from above no longer refers to a live object. The file begins
    // like a PNG but the rest is filler, so it decodes to no image.
    makeView();
    EXPECT_FALSE(view->getBackground().isValid());

    // A background, scaled onto the whole view: left half red, right half
    // blue.
    juce::Image picture(juce::Image::RGB, 1024, 1024, true);
    // These two colours come back as 0xc81e1e and 0x1e1ec8 in the checks below.
    picture.clear({0, 0, 512, 1024}, juce::Colour(200, 30, 30));
    picture.clear({512, 0, 512, 1024}, juce::Colour(30, 30, 200));
    rig.writeBackground(picture);
    makeView();
    ASSERT_TRUE(view->getBackground().isValid());
    view->setTypeFilter(0);
    // At zoom 0.5 the view is 512 wide and the 1024 px picture is scaled into it, so x = 100 falls
    // in the red half and x = 400 in the blue half.
    view->setZoom(0.5f);
    const juce::Image half = tarn::test::SoundMapViewRig::paint(*view);
    ASSERT_EQ(half.getWidth(), 512);
    EXPECT_EQ(ImageProbe::rgbAt(half, 100, 300), 0xc81e1eu);
    EXPECT_EQ(ImageProbe::rgbAt(half, 400, 300), 0x1e1ec8u);
    // Every type is shown again so the saved picture has the buttons over the background.
    view->setTypeFilter(0xfff);
    tarn::test::TestOutput::savePng(tarn::test::SoundMapViewRig::paint(*view), "map-view-zoom-half");
}
