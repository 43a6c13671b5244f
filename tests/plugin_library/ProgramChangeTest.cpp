#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugin/host/TarnBromV.h"
#include "plugin/params/ParamId.h"
#include "presets/library/LibraryLock.h"
#include "presets/library/PresetTree.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/LoadedInstrument.h"
#include "tests/support/hosts/MidiEventList.h"
#include "tests/support/hosts/TestLibrary.h"
#include "tools/testhost/LoadedPlugin.h"

namespace param = tarn::param;

using tarn::test::programChange;
using tarn::test::TempDataFolder;
using tarn::test::where;

namespace {

void process(TarnBromV& plugin)
{
    float left[64], right[64];
    float* outputs[2] = {left, right};
    plugin.processReplacing(nullptr, outputs, 64);
}

// Holds the library lock exclusively on another thread (as an editor edit would).
class BusyLibrary
{
public:
    BusyLibrary()
        : worker([this] {
              tarn::LibraryLock::WriteGuard guard(tarn::PresetTree::libraryLock());
              std::unique_lock<std::mutex> l(mutex);
              held = true;
              changed.notify_all();
              changed.wait(l, [this] { return released; });
          })
    {
        std::unique_lock<std::mutex> l(mutex);
        changed.wait(l, [this] { return held; });
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> l(mutex);
            released = true;
        }
        changed.notify_all();
        if (worker.joinable())
            worker.join();
    }
    ~BusyLibrary() { release(); }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    std::thread worker;
};

} // namespace

TEST(ProgramChange, StartPresetsResolveToTheirPlaces)
{
    tarn::test::PluginOnTestLibrary library;
    auto& plugin = library.plugin;
    // The start preset: the aggregate bank, its second sub-bank (Pads), entry
    // 70 wrapped to the first: P0 of Keys.
    EXPECT_EQ(plugin->getCurrentBankIndex(), 2);
    EXPECT_EQ(plugin->getCurrentSubBankIndex(), 1);
    EXPECT_EQ(plugin->getCurrentPresetIndex(), 0);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), where(0, 1, 0));
    EXPECT_STREQ(plugin->getRecord().categoryPath, "All/Pads/P0");
    EXPECT_FLOAT_EQ(plugin->getRecord().presetPosition, 0.0f);
    // The start preset's load begins the freq value afresh from its file.
    EXPECT_EQ(plugin->freqEcoutValue, 0);
}

TEST(ProgramChange, LoadsThePresetOnTheAudioThreadAndWaitsForABusyLibrary)
{
    tarn::test::PluginOnTestLibrary library;
    auto& plugin = library.plugin;
    ASSERT_EQ(plugin->selectPreset(0, 0, 0), 0); // Keys / Leads / L0

    programChange(*plugin, 3);
    EXPECT_EQ(plugin->getCurrentPresetIndex(), 3);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), where(0, 0, 3));
    EXPECT_STREQ(plugin->presetKey, "L3");

    {
        BusyLibrary busy;
        programChange(*plugin, 1);
        process(*plugin);
        EXPECT_EQ(plugin->getCurrentPresetIndex(), 3); // deferred
        EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), where(0, 0, 3));
    }
    process(*plugin); // the library is free again: the change is carried out
    EXPECT_EQ(plugin->getCurrentPresetIndex(), 1);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), where(0, 0, 1));

    // A program past the end of the sub-bank selects its last preset.
    programChange(*plugin, 120);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), where(0, 0, 4));
}

// While a writer holds the process lock (a selection, a chunk restore, the
// sound map), MIDI intake touches neither the record nor the position: the
// program change, the bank select and the controllers of that time are
// carried out once it is lowered, in the order they came.
TEST(ProgramChange, ChangesArrivingWhileTheProcessLockIsRaisedAreCarriedOutAfterIt)
{
    tarn::test::PluginOnTestLibrary library;
    auto& plugin = library.plugin;
    ASSERT_EQ(plugin->selectPreset(0, 0, 0), 0); // Keys / Leads / L0
    const float bendBefore = plugin->getParameter(12);

    plugin->getProcessLock()->raise();
    tarn::test::MidiEventList midi;
    midi.add(0, 0xC0, 3).add(1, 0xB0, 32, 2).add(2, 0xC0, 1).add(3, 0xE0, 0, 0x7F).add(4, 0xB0, 1, 127);
    plugin->processEvents(midi.events());
    process(*plugin);
    EXPECT_EQ(plugin->getCurrentPresetIndex(), 0);
    EXPECT_FLOAT_EQ(plugin->getParameter(0), where(0, 0, 0));
    EXPECT_FLOAT_EQ(plugin->getParameter(12), bendBefore);
    plugin->getProcessLock()->lower();

    process(*plugin);
    // Program 3 (L3), sub-bank Pads, its program 1, then the bend and the
    // wheel on top of that sound.
    EXPECT_NEAR(plugin->getParameter(12), 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(plugin->getParameter(13), 1.0f);
    EXPECT_EQ(plugin->getCurrentSubBankIndex(), 1);
    EXPECT_EQ(plugin->getCurrentPresetIndex(), 1);
    EXPECT_FLOAT_EQ(plugin->getParameter(0), where(0, 1, 1));
}

// A bank select that waited for a busy library is not carried out after a
// newer one that found it free.
TEST(ProgramChange, AnOlderBankSelectDoesNotUndoANewerOne)
{
    tarn::test::PluginOnTestLibrary library;
    auto& plugin = library.plugin;
    ASSERT_EQ(plugin->selectPreset(0, 0, 0), 0);
    tarn::test::MidiEventList older, newer;
    older.add(0, 0xB0, 0, 2); // Synths
    newer.add(0, 0xB0, 0, 1); // Keys
    {
        BusyLibrary busy;
        plugin->processEvents(older.events());
        process(*plugin);
    }
    plugin->processEvents(newer.events());
    process(*plugin);
    EXPECT_EQ(plugin->getCurrentBankIndex(), 0);
}

TEST(ProgramChange, SelectionsThroughThePlugInMoveThePositionParameters)
{
    tarn::test::PluginOnTestLibrary library;
    auto& plugin = library.plugin;
    ASSERT_EQ(plugin->selectPreset(0, 1, 2), 0);
    EXPECT_FLOAT_EQ(plugin->getRecord().bankPosition, 0.0f);
    EXPECT_FLOAT_EQ(plugin->getRecord().subBankPosition, 0.5f);
    EXPECT_FLOAT_EQ(plugin->getRecord().presetPosition, 2.0f / 3.0f);
    EXPECT_EQ(plugin->getPresetPosition().preset, 2);
    // A failed load leaves the sound as it was.
    std::remove(library.data.path("save/P0/B1/I1/Parametres").string().c_str());
    EXPECT_EQ(plugin->selectPresetIndex(1), 1);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), where(0, 1, 2));
    // MIDI bank select moves the position only.
    tarn::test::MidiEventList midi;
    midi.add(0, 0xB0, 0, 2);
    plugin->processEvents(midi.events());
    EXPECT_EQ(plugin->getCurrentBankIndex(), 1);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), where(0, 1, 2));
}

TEST(ProgramChange, FollowsItsSubBankAfterTheLibraryChanged)
{
    tarn::test::PluginOnTestLibrary library;
    auto& plugin = library.plugin;
    ASSERT_EQ(plugin->selectPreset(0, 0, 0), 0); // Keys / Leads / L0
    // A new bank sorting first moves Keys to index 1.
    std::string name = "Aaa";
    ASSERT_EQ(plugin->getTree()->createBank(name, "S", "P"), 0);
    ASSERT_EQ(plugin->getCurrentBankIndex(), 1);
    EXPECT_EQ(plugin->getPresetPosition().bank, 1);
    programChange(*plugin, 3);
    EXPECT_STREQ(plugin->presetKey, "L3");
    EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), where(0, 0, 3));
}

TEST(ProgramChange, ThroughTheTestHostLoadsFromTheLibraryAndIsHeard)
{
    TempDataFolder data;
    tarn::test::writeTestLibrary(data);
    auto plugin = tarn::test::loadInstrument();
    ASSERT_NE(plugin, nullptr);
    plugin->start(44100.0f, 256);
    // The start preset sits in Pads; program changes pick within it.
    EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), where(0, 1, 0));
    std::vector<float> left, right;
    auto levelDb = [&](uint8_t program) {
        plugin->sendMidi({{0, {0xC0, program, 0}}, {0, {0x80, 60, 0}}, {0, {0x90, 60, 100}}});
        std::vector<float> heard;
        for (int32_t block = 0; block < 40; ++block)
        {
            plugin->processReplacing(256, left, right);
            if (block >= 20)
                heard.insert(heard.end(), left.begin(), left.end());
        }
        return audiomeasure::rmsDb(heard);
    };
    const double low = levelDb(0);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), where(0, 1, 0));
    const double high = levelDb(2);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), where(0, 1, 2));
    EXPECT_GT(low, -120.0);
    EXPECT_GT(high, low + 0.5); // the louder preset's volume is heard
}

// A host's patch change: bank select, sub-bank select and the program in one
// buffer, as Ardour sends each one. It loads the preset it names whatever
// the sound was, also when that preset's index equals the one the selects
// left the position at; when it names the preset already loaded, the sound
// (with its edits) stays.
TEST(ProgramChange, APatchChangeLoadsThePresetItNames)
{
    struct Case
    {
        int fromSubBank, fromPreset;
        int bankSelect, subBankSelect, program;
        float heard; // VOLUME afterwards: where() of the preset loaded, or the edit kept
    };
    constexpr float kEdit = 0.9f;
    const Case cases[] = {
        {0, 2, 2, 1, 0, where(1, 0, 0)}, // Keys/Leads/L2 -> Synths/Bass/Sub
        {1, 0, 0, 0, 0, where(0, 0, 0)}, // Keys/Pads/P0 -> bank select 0 is the first bank: Keys/Leads/L0
        {0, 1, 1, 2, 2, where(0, 1, 2)}, // Keys/Leads/L1 -> Keys/Pads/P2
        {0, 4, 1, 2, 9, where(0, 1, 2)}, // a program past the end: the sub-bank's last
        {0, 3, 1, 1, 3, kEdit},          // the preset loaded already: nothing changes
    };
    for (const Case& c : cases)
    {
        tarn::test::PluginOnTestLibrary library;
        auto& plugin = library.plugin;
        ASSERT_EQ(plugin->selectPreset(0, c.fromSubBank, c.fromPreset), 0);
        plugin->setParameter(param::VOLUME, kEdit);
        tarn::test::MidiEventList midi;
        midi.add(7, 0xB0, 0, c.bankSelect).add(7, 0xB0, 32, c.subBankSelect).add(7, 0xC0, c.program);
        plugin->processEvents(midi.events());
        process(*plugin);
        EXPECT_FLOAT_EQ(plugin->getParameter(param::VOLUME), c.heard)
            << "from " << c.fromSubBank << "/" << c.fromPreset << ", select " << c.bankSelect << "/" << c.subBankSelect
            << ", program " << c.program;
    }
}
