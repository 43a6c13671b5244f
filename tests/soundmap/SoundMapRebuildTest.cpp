// The rebuild's run logic without a window: both files from a fake library,
// what a stop leaves behind at each point, and what a failure does.
#include "soundmap/SoundMapRebuild.h"
#include "presets/files/StoragePaths.h"
#include "soundmap/PresetCache.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/FileSizeLimit.h"
#include "tests/support/soundmap/FakeSoundMap.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>

using namespace tarn;
using tarn::test::FakeSoundMap;
using tarn::test::TempDataFolder;

namespace sound_map_rebuild_test {

namespace {

const char* const kCacheFile = "save/presetCache.dat";
const char* const kBackgroundFile = "save/mapBackground.png";
// The number of presets the fixture puts in the fake library.
constexpr int kPresets = 12;

class MapBuilder : public ::testing::Test
{
protected:
    // Creates "save" for the cache and background files. Categories cycle through i % 4. Keys 1
    // and 3 vary with i, so the feature vectors differ and the placement has two axes.
    void SetUp() override
    {
        data.makeFolder("save");
        for (int i = 0; i < kPresets; ++i)
        {
            FakeSoundMap::Preset& p = support.addPreset("P" + std::to_string(i), i % 4, "Bank");
            support.setValue(p, 1, 0.08f * i);
            support.setValue(p, 3, (i % 3) * 0.3f);
        }
    }

    // Known old contents let each test tell which file a run replaced.
    void writeOldFiles()
    {
        data.writeFile(kCacheFile, "old cache");
        data.writeFile(kBackgroundFile, "old background");
    }

    TempDataFolder data;
    // `paths` is declared before `support`, so the address `support` keeps points to an
    // already-built object. Members are built in declaration order.
    StoragePaths paths = TempDataFolder::libraryPaths();
    FakeSoundMap support{&paths};
    std::vector<SoundMapRebuild::Step> steps;
    std::function<void(SoundMapRebuild::Step)> recordSteps = [this](SoundMapRebuild::Step s) { steps.push_back(s); };
};

} // namespace

TEST_F(MapBuilder, RebuildWritesTheCacheAndTheBackground)
{
    writeOldFiles();
    // An empty stop callback means no stop is requested.
    EXPECT_EQ(SoundMapRebuild::run(support, {}, recordSteps), SoundMapRebuild::rebuilt);

    const std::vector<SoundMapRebuild::Step> all{
        SoundMapRebuild::analysing, SoundMapRebuild::placing, SoundMapRebuild::drawing, SoundMapRebuild::completed};
    EXPECT_EQ(steps, all);
    std::vector<PresetMapRecord> records;
    ASSERT_TRUE(readPresetCache(records, support.getPresetCachePath(), &paths));
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kPresets));
    for (int i = 0; i < kPresets; ++i)
    {
        EXPECT_EQ(records[std::size_t(i)].presetId, makePresetId(0, 0, i));
        EXPECT_EQ(records[std::size_t(i)].instrumentType, i % 4);
    }
    // The `true` variant gives the absolute path, which JUCE needs to open the file.
    const juce::Image background =
        juce::ImageFileFormat::loadFrom(juce::File(juce::String(support.getMapBackgroundPath(true))));
    EXPECT_EQ(background.getWidth(), 1024);
    // A zero count means the process lock was released after the run.
    EXPECT_EQ(support.getCount(), 0);
}

TEST_F(MapBuilder, StopBeforeTheRunDoesNothing)
{
    writeOldFiles();
    // A stop requested before any work returns `stopped` with no step reported, no preset loaded
    // and both old files intact.
    EXPECT_EQ(SoundMapRebuild::run(
                  support, [] { return true; }, recordSteps),
              SoundMapRebuild::stopped);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(support.loads.empty());
    EXPECT_EQ(data.readFile(kCacheFile), "old cache");
    EXPECT_EQ(data.readFile(kBackgroundFile), "old background");
}

TEST_F(MapBuilder, StopDuringTheWalkEndsItAndWritesNothing)
{
    writeOldFiles();
    std::atomic<bool> stop{false};
    // The stop is raised inside the load of preset 4. The walk sees it before the next preset, so
    // exactly presets 0-4 are loaded.
    support.onLoad = [&](PresetId id) {
        if (id == makePresetId(0, 0, 4))
            stop = true;
    };
    EXPECT_EQ(SoundMapRebuild::run(
                  support, [&] { return stop.load(); }, recordSteps),
              SoundMapRebuild::stopped);
    // Presets 0-4 loaded, none after (no restore either: the fake had no
    // preset loaded before).
    EXPECT_EQ(support.loads.size(), 5u);
    EXPECT_EQ(support.getCount(), 0);
    EXPECT_EQ(steps, std::vector<SoundMapRebuild::Step>{SoundMapRebuild::analysing});
    EXPECT_EQ(data.readFile(kCacheFile), "old cache");
    EXPECT_EQ(data.readFile(kBackgroundFile), "old background");
}

TEST_F(MapBuilder, StopDuringThePlacementKeepsTheNewCacheAndTheOldBackground)
{
    writeOldFiles();
    bool stop = false;
    // Raises the stop as soon as `placing` is reported. The new cache is still written, while the
    // background keeps its old version.
    const auto stopWhenPlacing = [&](SoundMapRebuild::Step s) {
        steps.push_back(s);
        stop = s == SoundMapRebuild::placing;
    };
    EXPECT_EQ(SoundMapRebuild::run(
                  support, [&] { return stop; }, stopWhenPlacing),
              SoundMapRebuild::stopped);
    EXPECT_NE(data.readFile(kCacheFile), "old cache");
    EXPECT_EQ(data.readFile(kBackgroundFile), "old background");
    std::vector<PresetMapRecord> records;
    ASSERT_TRUE(readPresetCache(records, support.getPresetCachePath(), &paths));
    EXPECT_EQ(records.size(), static_cast<std::size_t>(kPresets));
}

TEST_F(MapBuilder, StopDuringTheDrawingKeepsTheNewCacheAndTheOldBackground)
{
    writeOldFiles();
    bool drawing = false;
    // The same pattern one step later: a stop raised when `drawing` is reported leaves the old
    // background in place.
    const auto stopOnceDrawing = [&](SoundMapRebuild::Step s) {
        steps.push_back(s);
        drawing = s == SoundMapRebuild::drawing;
    };
    EXPECT_EQ(SoundMapRebuild::run(
                  support, [&] { return drawing; }, stopOnceDrawing),
              SoundMapRebuild::stopped);
    EXPECT_NE(data.readFile(kCacheFile), "old cache");
    EXPECT_EQ(data.readFile(kBackgroundFile), "old background");
}

TEST_F(MapBuilder, AFailureEndsTheRunAndSaysWhichFileKeptItsOldVersion)
{
    using S = SoundMapRebuild::Step;
    // `fileBytes` caps the size of any file written while the limit lives. 64 bytes stops the
    // cache itself. 8192 lets the cache through but not the 1024-wide background image.
    const struct
    {
        const char* what;
        rlim_t fileBytes; // what the disk takes per file (0: no limit)
        int failingLoad;  // the load that raises (-1: none)
        bool outOfMemory;
        SoundMapRebuild::Outcome outcome;
        std::vector<S> steps;
        bool newCache;
    } cases[] = {
        {"no room for the cache", 64, -1, false, SoundMapRebuild::cacheNotWritten, {S::analysing, S::placing}, false},
        {"no room for the background",
         8192,
         -1,
         false,
         SoundMapRebuild::backgroundNotWritten,
         {S::analysing, S::placing, S::drawing},
         true},
        {"a preset that cannot be loaded", 0, 5, false, SoundMapRebuild::notComputed, {S::analysing}, false},
        {"no memory during the walk", 0, 3, true, SoundMapRebuild::notComputed, {S::analysing}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeOldFiles();
        steps.clear();
        // `failingLoad` -1 gives `makePresetId(0, 0, -1)`, which is `kNoPresetId` and matches no
        // walked id, so no load throws.
        support.onLoad = [&c](PresetId id) {
            if (id != makePresetId(0, 0, c.failingLoad))
                return;
            if (c.outOfMemory)
                throw std::bad_alloc();
            throw std::runtime_error("unreadable preset");
        };
        SoundMapRebuild::Outcome outcome = SoundMapRebuild::rebuilt;
        {
            // The limit is scoped to this block, so it is lifted again before the files are read
            // back to check them.
            std::unique_ptr<tarn::test::FileSizeLimit> disk;
            if (c.fileBytes > 0)
                disk = std::make_unique<tarn::test::FileSizeLimit>(c.fileBytes);
            outcome = SoundMapRebuild::run(support, {}, recordSteps);
        }
        EXPECT_EQ(outcome, c.outcome);
        // Every failure outcome carries a message. `rebuilt` and `stopped`, checked after the
        // loop, carry none.
        EXPECT_NE(SoundMapRebuild::failureMessage(outcome), nullptr);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(data.readFile(kCacheFile) != "old cache", c.newCache);
        EXPECT_EQ(data.readFile(kBackgroundFile), "old background");
        EXPECT_EQ(support.getCount(), 0) << "the audio plays again";
    }
    EXPECT_EQ(SoundMapRebuild::failureMessage(SoundMapRebuild::rebuilt), nullptr);
    EXPECT_EQ(SoundMapRebuild::failureMessage(SoundMapRebuild::stopped), nullptr);
}

TEST_F(MapBuilder, EmptyLibraryWritesAnEmptyCacheAndAPlainBackground)
{
    // With no presets the cache is written as an empty file, and a background is still drawn.
    support.presets.clear();
    EXPECT_EQ(SoundMapRebuild::run(support, {}), SoundMapRebuild::rebuilt);
    EXPECT_EQ(data.readFile(kCacheFile), "");
    EXPECT_TRUE(data.exists(kBackgroundFile));
}

TEST_F(MapBuilder, OnePresetLandsInTheMiddle)
{
    support.presets.resize(1);
    EXPECT_EQ(SoundMapRebuild::run(support, {}), SoundMapRebuild::rebuilt);
    std::vector<PresetMapRecord> records;
    ASSERT_TRUE(readPresetCache(records, support.getPresetCachePath(), &paths));
    ASSERT_EQ(records.size(), 1u);
    // A lone preset is placed at the centre, 1023 / 2, on both axes.
    EXPECT_EQ(records[0].x, 511.5f);
    EXPECT_EQ(records[0].y, 511.5f);
}

} // namespace sound_map_rebuild_test
