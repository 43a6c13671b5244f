// The plug-in object's side of the sound-map interface over a real temporary
// library: the parameter walk, records, and the builder-style walk under the
// process lock.
#include "plugin/host/TarnBromV.h"
#include "plugin/params/ParamId.h"
#include "plugin/process/ProcessLockImpl.h"
#include "presets/library/PresetTree.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/LiveMarkers.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/soundmap/SoundMapWalker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace param = tarn::param;

using tarn::PresetId;
using tarn::test::SoundMapWalker;
using tarn::test::TempDataFolder;

namespace {

// VOLUME of the preset at (bank, subBank, preset), written into its file.
float volumeAt(int bank, int subBank, int preset) { return 0.1f + bank * 0.3f + subBank * 0.1f + preset * 0.02f; }

// Exercises TarnBromV's side of the sound-map interface against a library written to a temporary
// data folder. writeSoundMapLibrary lays out three banks, some with empty sub-banks, and gives
// each preset file its own VOLUME from volumeAt. That lets each test tell which preset was loaded.
// The fixture writes this library before the host creates and resumes the plugin. The tests cover
// the parameter-key walk, record-only writes, names looked up by id, loading by id, and a full
// walk done under the process lock while the output stays silent.
struct PresetOutline
{
    int bank, subBank;
    std::vector<std::string> names;
};

// Factory "Keys": Leads (3 presets), an empty "Spare", Pads (1); user
// "Mine": only an empty "Nothing"; "Synths": Basses2 (2 presets).
void writeSoundMapLibrary(const TempDataFolder& data)
{
    // The entries give each bank's sub-banks in order; an empty list makes an empty sub-bank.
    data.writeBank(0, "Keys FACTORY", {{"Leads", {"L0", "L1", "L2"}}, {"Spare", {}}, {"Pads", {"Warm"}}});
    data.writeBank(1, "Mine", {{"Nothing", {}}});
    data.writeBank(2, "Synths", {{"Basses2", {"Deep", "Sub"}}});
    const PresetOutline presets[] = {{0, 0, {"L0", "L1", "L2"}}, {0, 2, {"Warm"}}, {2, 0, {"Deep", "Sub"}}};
    for (const PresetOutline& o : presets)
        for (std::size_t c = 0; c < o.names.size(); ++c)
        {
            char line[64];
            std::snprintf(line,
                          sizeof line,
                          "VOLUME %e\n",
                          static_cast<double>(volumeAt(o.bank, o.subBank, static_cast<int>(c))));
            // Each preset's file goes under save/P<bank>/B<sub-bank>/I<preset>/Parametres. It
            // holds a name line and a VOLUME line in %e form.
            data.writeFile("save/P" + std::to_string(o.bank) + "/B" + std::to_string(o.subBank) + "/I"
                               + std::to_string(c) + "/Parametres",
                           std::string("Nom du fichier      : x\n") + line);
        }
}

float peak(TarnBromV& plugin, int frames = 2048)
{
    std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
    float* outputs[2] = {left.data(), right.data()};
    // Passes null inputs, and returns the largest absolute sample over both channels.
    plugin.processReplacing(nullptr, outputs, frames);
    float m = 0.0f;
    for (int i = 0; i < frames; ++i)
        m = std::max({m, std::fabs(left[static_cast<std::size_t>(i)]), std::fabs(right[static_cast<std::size_t>(i)])});
    return m;
}

class PluginSoundMap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The library must exist before the plugin is created so that the plugin reads it.
        writeSoundMapLibrary(data);
        plugin = host.create();
        plugin->resume();
    }

    TempDataFolder data;
    // Another live process: the starts repair nothing.
    const tarn::test::LiveMarkers beside{data, 1};
    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin;
};

} // namespace

TEST_F(PluginSoundMap, ParameterWalkOverTheDescriptorKeys)
{
    const std::pair<int, int> next[] = {
        {-1, 0}, {-5, 0}, {0, 1}, {47, 100}, {111, 113}, {112, -1}, {234, -1}, {183, 187}, {48, -1}, {70000, -1}};
    for (const auto& [from, to] : next)
        EXPECT_EQ(plugin->getNextParameter(from), to) << from;

    int count = 0;
    // The count limit keeps a walk that never ended from hanging the test.
    for (int k = plugin->getNextParameter(-1); k >= 0 && count < 1000; k = plugin->getNextParameter(k))
        ++count;
    EXPECT_EQ(count, 179);

    EXPECT_TRUE(plugin->isParameterMorphable(param::VOLUME));
    EXPECT_TRUE(plugin->isParameterMorphable(param::FORMANT_Q));
    EXPECT_FALSE(plugin->isParameterMorphable(param::ON_GLIDE));
    EXPECT_FALSE(plugin->isParameterMorphable(param::FREQ_ECOUT));
    EXPECT_TRUE(plugin->isParameterStepped(param::FINE_OSC2)); // fine tune: whole steps
    EXPECT_FALSE(plugin->isParameterStepped(param::VOLUME));
    EXPECT_FALSE(plugin->isParameterStepped(param::FREQ_ECOUT));
    EXPECT_FLOAT_EQ(plugin->getParameterWeight(param::PORTAMENTO), 6.0f);
    EXPECT_EQ(plugin->getParameterWeight(param::FREQ_ECOUT), 0.0f);
}

TEST_F(PluginSoundMap, RecordOnlyWritesLeaveTheEngineAndTheCurrentRecordUntouched)
{
    constexpr int kArpSpeed = 106;
    const tarn::PresetRecord before = plugin->getCurrentPreset();
    const float period = plugin->getEngine().getArpPeriodMs();

    tarn::PresetRecord copy = before;
    // With a record pointer, writes change only that copy, so the current record and the engine's
    // arpeggio period stay as they were.
    plugin->setParameterValue(kArpSpeed, &copy, 0.9f);
    plugin->setParameterValue(param::VOLUME, &copy, 0.25f);
    EXPECT_FLOAT_EQ(plugin->getParameterValue(kArpSpeed, copy), 0.9f);
    EXPECT_FLOAT_EQ(plugin->getParameterValue(param::VOLUME, copy), 0.25f);
    EXPECT_EQ(std::memcmp(&before, &plugin->getRecord(), sizeof before), 0);
    EXPECT_EQ(plugin->getEngine().getArpPeriodMs(), period);

    // Without a record the change takes the parameter road to the engine.
    plugin->setParameterValue(kArpSpeed, nullptr, 0.9f);
    EXPECT_FLOAT_EQ(plugin->getParameter(kArpSpeed), 0.9f);
    EXPECT_NE(plugin->getEngine().getArpPeriodMs(), period);
}

TEST_F(PluginSoundMap, RecordsInAndOut)
{
    tarn::PresetRecord expectedDefault{};
    tarn::initDefaultPreset(expectedDefault);
    const tarn::PresetRecord fresh = plugin->getDefaultPreset();
    EXPECT_EQ(std::memcmp(&fresh, &expectedDefault, sizeof fresh), 0);

    tarn::PresetRecord changed = fresh;
    plugin->setParameterValue(param::VOLUME, &changed, 0.375f);
    plugin->setCurrentPreset(changed);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), 0.375f);
    EXPECT_FLOAT_EQ(plugin->getParameterValue(param::VOLUME, plugin->getCurrentPreset()), 0.375f);

    // FREQ_ECOUT has no descriptor, so it reads as 0 and, above, is neither morphable nor
    // weighted.
    EXPECT_EQ(plugin->getParameterValue(param::FREQ_ECOUT, changed), 0.0f); // no descriptor
    plugin->normalizePreset(changed);                                       // must not disturb a sane record
    EXPECT_FLOAT_EQ(plugin->getParameterValue(param::VOLUME, changed), 0.375f);
}

TEST_F(PluginSoundMap, NamesCategoriesAndPaths)
{
    struct Case
    {
        PresetId id;
        const char* preset;
        const char* bank;
        int category;
    };
    // With ids as these cases pair them, bank, sub-bank and preset each count from 1 within the
    // id. An empty sub-bank, an unknown bank and id 0 all answer "Error" with category 0.
    const Case cases[] = {
        {1001002, "L1", "Keys", 3},
        {1003001, "Warm", "Keys", 1},
        {3001002, "Sub", "Synths", 2},
        {1002001, "Error", "Keys", 0},
        {9001001, "Error", "Error", 0},
        {0, "Error", "Error", 0},
        {4001001, "L0", "All", 3}, // the aggregate bank answers names, though the walk skips it
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(plugin->getPresetNameById(c.id), c.preset) << c.id;
        EXPECT_EQ(plugin->getBankNameById(c.id), c.bank) << c.id;
        EXPECT_EQ(plugin->getCategoryById(c.id), c.category) << c.id;
    }
    EXPECT_EQ(plugin->getPresetCachePath(), "save/presetCache.dat");
    EXPECT_EQ(plugin->getMapBackgroundPath(true), (data.root() / "save" / "mapBackground.png").string());
    ASSERT_NE(plugin->getStoragePaths(), nullptr);
    EXPECT_EQ(plugin->getStoragePaths()->getProductFolder(), "Tarn V2");
    EXPECT_EQ(plugin->getProcessLock(), static_cast<ProcessLockImpl*>(plugin.get()));
}

TEST_F(PluginSoundMap, BuilderStyleWalkLoadsEveryPresetWhileTheOutputIsSilent)
{
    ProcessLockImpl& lock = *plugin->getProcessLock();
    std::vector<SoundMapWalker::Entry> entries;
    {
        // While this hold lives, the lock count is 1 and the output stays at zero even after a
        // note is played.
        ProcessLockImpl::Hold mute(lock);
        plugin->playNote(60, 100, 0);
        EXPECT_EQ(peak(*plugin), 0.0f);
        entries = SoundMapWalker::walk(*plugin);
        EXPECT_EQ(peak(*plugin), 0.0f);
        EXPECT_EQ(lock.getCount(), 1);
    }
    EXPECT_EQ(lock.getCount(), 0);

    struct Expected
    {
        PresetId id;
        int category;
        const char* name;
        const char* bank;
        float volume;
    };
    // The walk's order is bank, sub-bank, then preset. It skips empty sub-banks, the user bank
    // that has only an empty one, and the aggregate bank.
    const Expected expected[] = {
        {1001001, 3, "L0", "Keys", volumeAt(0, 0, 0)},
        {1001002, 3, "L1", "Keys", volumeAt(0, 0, 1)},
        {1001003, 3, "L2", "Keys", volumeAt(0, 0, 2)},
        {1003001, 1, "Warm", "Keys", volumeAt(0, 2, 0)},
        {3001001, 2, "Deep", "Synths", volumeAt(2, 0, 0)},
        {3001002, 2, "Sub", "Synths", volumeAt(2, 0, 1)},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        EXPECT_EQ(e.id, expected[i].id) << i;
        EXPECT_EQ(e.category, expected[i].category) << i;
        EXPECT_EQ(e.presetName, expected[i].name) << i;
        EXPECT_EQ(e.bankName, expected[i].bank) << i;
        EXPECT_NEAR(plugin->getParameterValue(param::VOLUME, e.record), expected[i].volume, 1e-5f) << i;
        EXPECT_TRUE(e.lockRaisedDuringLoad) << i;
        // There are 179 features per preset, one for each key the parameter walk visits.
        EXPECT_EQ(e.features.size(), 179u) << i;
        EXPECT_TRUE(e.secondFeatures.empty()) << i;
    }

    // The sound comes back once the lock is down.
    plugin->playNote(60, 100, 0);
    EXPECT_GT(peak(*plugin), 0.0f);
}

TEST_F(PluginSoundMap, LoadByIdSelectsThePresetAndIgnoresMalformedIds)
{
    plugin->loadPresetById(3001002);
    EXPECT_NEAR(plugin->getParameter(param::VOLUME), volumeAt(2, 0, 1), 1e-5f);
    // A zero id and an id naming sub-bank 0 are ignored: the preset loaded before stays selected,
    // and the lock is left down.
    plugin->loadPresetById(0);
    plugin->loadPresetById(1000001);
    EXPECT_NEAR(plugin->getParameter(param::VOLUME), volumeAt(2, 0, 1), 1e-5f);
    EXPECT_EQ(plugin->getProcessLock()->getCount(), 0);
}
