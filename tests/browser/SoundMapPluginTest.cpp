// The sound map over the real plug-in and a generated library: features
// from the plug-in's records, a full rebuild that leaves the user's sound in
// place, the cache read back (damaged too), the morph, and the rebuild
// behind its progress window when a display is there.
#include "browser/map/PresetMapBuilder.h"
#include "browser/morph/CMorpherUtil.h"
#include "editor/services/UiServices.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/process/JuceEnvironment.h"
#include "soundmap/PresetCache.h"
#include "soundmap/PresetFeatures.h"
#include "soundmap/SoundMapWeights.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/GeneratedLibrary.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/ScopedEnvironment.h"
#include "tests/support/soundmap/FakeSoundMap.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/window/XDisplayAtoms.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace tarn;
using tarn::test::kPortamento;
using tarn::test::TempDataFolder;

namespace sound_map_plugin_test {

const char* const kCacheFile = "save/presetCache.dat";
const char* const kBackgroundFile = "save/mapBackground.png";
constexpr int kHidden = 153; // FORMANT_A_X: internal and continuous
constexpr int kBanks = 2, kSubBanks = 3, kPresets = 4;

class SoundMapPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tarn::test::XDisplayAtoms::prepare();
        tarn::test::GeneratedLibrary::write(data.root().string(), kBanks, kSubBanks, kPresets);
        plugin = host.create(UiServices::forPlugin());
        plugin->resume();
    }

    std::vector<PresetMapRecord> readCache()
    {
        std::vector<PresetMapRecord> records;
        readPresetCache(records, plugin->getPresetCachePath(), plugin->getStoragePaths());
        return records;
    }

    // The user's sound: a preset of the second bank, edited and not saved.
    void editASound()
    {
        plugin->loadPresetById(makePresetId(1, 2, 1));
        plugin->setParameter(kPortamento, 0.77f);
    }

    TempDataFolder data;
    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin;
};

// A surface to morph on.
class Surface : public juce::Component, public CMorpherUtil
{
public:
    explicit Surface(ISoundMapSupport& mapSupport)
    {
        setSize(512, 512);
        attach(this, &mapSupport);
    }
};

TEST_F(SoundMapPlugin, ParameterBlockIsValueTimesWeightTimesParInKeyOrder)
{
    std::vector<PresetMapRecord> records;
    FeatureVectors features;
    ASSERT_TRUE(buildPresetFeatures(records, *plugin, features));
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kBanks * kSubBanks * kPresets));
    const float par = SoundMapWeights::shared().read().par;
    for (std::size_t i = 0; i < records.size(); i += 7)
    {
        SCOPED_TRACE(i);
        plugin->loadPresetById(records[i].presetId);
        PresetRecord normalised = plugin->getCurrentPreset();
        plugin->normalizePreset(normalised);
        ASSERT_EQ(features[i].size(), 191u);
        std::size_t at = 12;
        for (int key = plugin->getNextParameter(-1); key >= 0; key = plugin->getNextParameter(key), ++at)
            EXPECT_FLOAT_EQ(features[i][at],
                            plugin->getParameterValue(key, normalised) * plugin->getParameterWeight(key) * par)
                << "key " << key;
        EXPECT_EQ(records[i].instrumentType, plugin->getCategoryById(records[i].presetId));
    }
}

TEST_F(SoundMapPlugin, RebuildWritesBothFilesAndKeepsTheSound)
{
    editASound();
    const PresetRecord before = plugin->getCurrentPreset();
    const PresetId position = plugin->getCurrentPresetId();
    ASSERT_EQ(position, makePresetId(1, 2, 1));

    ASSERT_EQ(SoundMapRebuild::run(*plugin, {}), SoundMapRebuild::rebuilt);

    ASSERT_TRUE(data.exists(kCacheFile));
    ASSERT_TRUE(data.exists(kBackgroundFile));
    const std::vector<PresetMapRecord> records = readCache();
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kBanks * kSubBanks * kPresets));
    EXPECT_EQ(records.front().presetId, 1001001);
    EXPECT_EQ(records.back().presetId, makePresetId(kBanks - 1, kSubBanks - 1, kPresets - 1));
    EXPECT_STREQ(records.front().name, "Pads"); // "Pads 0", cut at the space by the format

    // The user's sound, position and unsaved edit included, is back; the
    // audio is no longer muted.
    EXPECT_EQ(plugin->getCurrentPresetId(), position);
    EXPECT_FLOAT_EQ(plugin->getParameter(kPortamento), 0.77f);
    EXPECT_EQ(std::memcmp(&before, &plugin->getRecord(), sizeof before), 0);
    EXPECT_EQ(plugin->getProcessLock()->getCount(), 0);

    // An unchanged library gives the same map.
    const std::string cache = data.readFile(kCacheFile);
    ASSERT_EQ(SoundMapRebuild::run(*plugin, {}), SoundMapRebuild::rebuilt);
    EXPECT_EQ(data.readFile(kCacheFile), cache);
}

TEST_F(SoundMapPlugin, DamagedCacheLoadsWhatIsValid)
{
    ASSERT_EQ(SoundMapRebuild::run(*plugin, {}), SoundMapRebuild::rebuilt);
    std::string cache = data.readFile(kCacheFile);
    const std::size_t secondLine = cache.find('\n') + 1;
    cache[secondLine + 2] = 'x'; // the second record's id no longer parses
    cache.insert(cache.find('\n', secondLine) + 1, std::string(400, '7') + "\n\xff\x01garbage\n");
    cache.resize(cache.size() - 30); // the last line cut short
    data.writeFile(kCacheFile, cache);
    const std::vector<PresetMapRecord> records = readCache();
    const std::size_t all = kBanks * kSubBanks * kPresets;
    EXPECT_GE(records.size(), all - 2);
    EXPECT_LE(records.size(), all - 1);
    EXPECT_EQ(records[0].presetId, 1001001);
    EXPECT_EQ(records[1].presetId, 1001003);
}

TEST_F(SoundMapPlugin, MorphReachesThePlugin)
{
    ASSERT_EQ(SoundMapRebuild::run(*plugin, {}), SoundMapRebuild::rebuilt);
    std::vector<PresetMapRecord> records = readCache();
    ASSERT_GE(records.size(), 2u);

    Surface surface(*plugin);
    for (int k = 0; k < 2; ++k)
    {
        plugin->loadPresetById(records[std::size_t(k)].presetId);
        surface.snapshotRecords[std::size_t(k)] = &records[std::size_t(k)];
        surface.snapshotImages[std::size_t(k)] = plugin->getCurrentPreset();
        surface.snapshotPositions[std::size_t(k)] = {100.0f + 300.0f * k, 200.0f};
    }
    const float a = plugin->getParameterValue(kPortamento, surface.snapshotImages[0]);
    const float b = plugin->getParameterValue(kPortamento, surface.snapshotImages[1]);

    surface.beginMorph(juce::Point<float>(250.0f, 200.0f));
    EXPECT_NEAR(plugin->getParameter(kPortamento), (a + b) / 2.0f, 1e-6f);
    // The press brought the hidden parameters too.
    const float hiddenA = plugin->getParameterValue(kHidden, surface.snapshotImages[0]);
    const float hiddenB = plugin->getParameterValue(kHidden, surface.snapshotImages[1]);
    EXPECT_NEAR(plugin->getParameter(kHidden), (hiddenA + hiddenB) / 2.0f, 1e-6f);
    EXPECT_EQ(plugin->getProcessLock()->getCount(), 0);

    surface.dragMorph(juce::Point<float>(100.0f, 200.0f));
    EXPECT_NEAR(plugin->getParameter(kPortamento), a, 1e-5f);
    surface.endMorph();
}

// Where a preset lies is no part of its sound: a press that blends presets
// from far apart in the library leaves the plug-in at the preset it stood on
// (on the map, the nearest, loaded last), whose names the blend carries.
TEST_F(SoundMapPlugin, APressKeepsThePluginsPlaceInTheLibrary)
{
    ASSERT_EQ(SoundMapRebuild::run(*plugin, {}), SoundMapRebuild::rebuilt);
    std::vector<PresetMapRecord> records = readCache();
    ASSERT_GE(records.size(), 2u);

    Surface surface(*plugin);
    PresetMapRecord* const slots[] = {&records.front(), &records.back()};
    for (int k = 1; k >= 0; --k)
    {
        plugin->loadPresetById(slots[k]->presetId);
        surface.snapshotRecords[std::size_t(k)] = slots[k];
        surface.snapshotImages[std::size_t(k)] = plugin->getCurrentPreset();
        surface.snapshotPositions[std::size_t(k)] = {100.0f + 300.0f * k, 200.0f};
    }
    const PresetRecord standing = plugin->getCurrentPreset();

    // Nearer the far preset, in another bank.
    surface.beginMorph(juce::Point<float>(350.0f, 200.0f));
    EXPECT_EQ(plugin->getCurrentPresetId(), records.front().presetId);
    const PresetRecord blend = plugin->getCurrentPreset();
    EXPECT_EQ(blend.bankPosition, standing.bankPosition);
    EXPECT_EQ(blend.subBankPosition, standing.subBankPosition);
    EXPECT_EQ(blend.presetPosition, standing.presetPosition);
    EXPECT_STREQ(blend.categoryPath, standing.categoryPath);
    surface.endMorph();
}

namespace {

// Starts the rebuild as the map view does and lets JUCE's dispatch run (as
// the host's idles do) until it has ended; `started` is told whether the
// call returned before the end.
SoundMapRebuild::Outcome rebuildToTheEnd(ISoundMapSupport& support, bool* returnedFirst = nullptr)
{
    std::unique_ptr<PresetMapBuilder> running;
    bool ended = false;
    auto outcome = SoundMapRebuild::stopped;
    PresetMapBuilder::start(support, running, [&](SoundMapRebuild::Outcome result) {
        ended = true;
        outcome = result;
    });
    if (returnedFirst != nullptr)
        *returnedFirst = !ended;
    for (int wait = 0; wait < 3000 && !ended; ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_TRUE(ended);
    running.reset();
    return outcome;
}

} // namespace

// The rebuild as the map view starts it: behind JUCE's progress window, in
// a real window when a display is there, which shows while the call has
// returned.
TEST_F(SoundMapPlugin, RebuildBehindTheProgressWindow)
{
    if (JuceEnvironment::isHeadless())
        GTEST_SKIP() << "needs a display";
    editASound();
    const PresetRecord before = plugin->getCurrentPreset();
    bool returnedFirst = false;
    EXPECT_EQ(rebuildToTheEnd(*plugin, &returnedFirst), SoundMapRebuild::rebuilt);
    EXPECT_TRUE(returnedFirst);
    EXPECT_TRUE(data.exists(kCacheFile));
    EXPECT_TRUE(data.exists(kBackgroundFile));
    EXPECT_EQ(std::memcmp(&before, &plugin->getRecord(), sizeof before), 0);
    EXPECT_EQ(plugin->getProcessLock()->getCount(), 0);
}

// Without a display the same call rebuilds without any window.
TEST_F(SoundMapPlugin, RebuildWithoutADisplayOpensNoWindow)
{
    tarn::test::ScopedEnvironment noDisplay;
    noDisplay.unset("DISPLAY");
    noDisplay.unset("WAYLAND_DISPLAY");
    bool returnedFirst = true;
    EXPECT_EQ(rebuildToTheEnd(*plugin, &returnedFirst), SoundMapRebuild::rebuilt);
    EXPECT_FALSE(returnedFirst) << "done on this thread";
    EXPECT_TRUE(data.exists(kCacheFile));
    EXPECT_TRUE(data.exists(kBackgroundFile));
    EXPECT_EQ(juce::TopLevelWindow::getNumTopLevelWindows(), 0);
}

// A cancel in the window: the worker ends at the next preset, the window
// waits for it, and the audio is not left muted. The library is a slow fake
// (the plug-in here only keeps JUCE running), so the walk is surely still
// going when the window looks.
TEST_F(SoundMapPlugin, CancelInTheProgressWindowNeverLeavesTheAudioMuted)
{
    if (JuceEnvironment::isHeadless())
        GTEST_SKIP() << "needs a display";
    tarn::test::FakeSoundMap slow(plugin->getStoragePaths());
    for (int i = 0; i < 200; ++i)
        slow.addPreset("P" + std::to_string(i));
    slow.onLoad = [](PresetId) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };

    bool cancelled = false;
    // The user looks at the window for a moment, then presses Cancel.
    juce::Timer::callAfterDelay(250, [&] {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* window = dynamic_cast<juce::AlertWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
            {
                tarn::test::TestOutput::savePng(window->createComponentSnapshot(window->getLocalBounds()),
                                                "map-rebuild-progress-window");
                window->exitModalState(0);
                cancelled = true;
            }
    });
    EXPECT_EQ(rebuildToTheEnd(slow), SoundMapRebuild::stopped);
    ASSERT_TRUE(cancelled);
    EXPECT_LT(slow.loads.size(), 200u);
    EXPECT_EQ(slow.getCount(), 0);
    EXPECT_FALSE(data.exists(kCacheFile));
    EXPECT_FALSE(data.exists(kBackgroundFile));
}

} // namespace sound_map_plugin_test
