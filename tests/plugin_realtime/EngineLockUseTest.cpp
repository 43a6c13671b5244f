// How often the plug-in takes its engine's lock. A whole program re-applied
// (which mutes processing), and a parameter change on the audio thread (a
// glide step of a learned controller), take it once; anywhere else each
// engine command takes it by itself, so a render never waits longer than one
// command.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "engine/plumbing/EngineConstants.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/process/ProcessLockImpl.h"
#include "presets/midilearn/ControlManager.h"
#include "presets/midilearn/ControlMap.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/MidiEventList.h"
#include "tests/support/hosts/TestLibrary.h"

namespace {

constexpr int32_t kLevelOsc1 = 18;
constexpr uint8_t kLevelController = 7;

TEST(EngineLockUse, AProgramAppliedWhileProcessingIsMutedTakesTheLockOnce)
{
    tarn::test::DirectHost host;
    auto plugin = host.create();
    const CTarn& engine = plugin->getEngine();

    // Unmuted, a level change means one command per voice and channel, each
    // going by itself.
    uint64_t before = engine.getLockAcquisitions();
    plugin->setParameter(kLevelOsc1, 0.3f);
    EXPECT_GT(engine.getLockAcquisitions() - before, 100u) << "unmuted, each command goes by itself";

    // The host's program call mutes processing itself; under a raise held
    // already it takes no second one.
    before = engine.getLockAcquisitions();
    plugin->setProgram(0);
    EXPECT_EQ(engine.getLockAcquisitions() - before, 1u);
    EXPECT_FALSE(plugin->getProcessLock()->isRaised()) << "the program's raise was lowered";

    before = engine.getLockAcquisitions();
    {
        const ProcessLockImpl::Hold muted(*plugin->getProcessLock());
        plugin->setProgram(0);
        EXPECT_EQ(plugin->getProcessLock()->getCount(), 1);
    }
    EXPECT_EQ(engine.getLockAcquisitions() - before, 1u);
}

// Each way a whole program reaches the engine mutes processing (or runs in
// the audio thread's own call) and so takes the engine lock a few times, not
// once per command.
TEST(EngineLockUse, EveryWayAProgramArrivesTakesTheLockAFewTimes)
{
    constexpr uint64_t kFew = 4;
    tarn::test::PluginOnTestLibrary library;
    TarnBromV& plugin = *library.plugin;
    tarn::PresetRecord chunkSound = plugin.getDefaultPreset();
    chunkSound.VOLUME = 0.75f;
    struct Case
    {
        const char* way;
        std::function<void()> arrive;
        float volume; // the sound it leaves
    };
    const Case cases[] = {
        {"preset selection", [&] { plugin.selectPreset(0, 0, 1); }, tarn::test::where(0, 0, 1)},
        {"state chunk",
         [&] {
             tarn::PresetRecord copy = chunkSound;
             plugin.setChunk(&copy, sizeof copy);
         },
         chunkSound.VOLUME},
        {"MIDI program change",
         [&] {
             tarn::test::MidiEventList midi;
             midi.add(0, 0xC0, 2);
             plugin.processEvents(midi.events());
         },
         tarn::test::where(0, 0, 2)},
        {"sound map",
         [&] {
             const ProcessLockImpl::Hold muted(*plugin.getProcessLock());
             plugin.setCurrentPreset(chunkSound);
         },
         chunkSound.VOLUME},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.way);
        ASSERT_EQ(plugin.selectPreset(0, 0, 0), 0);
        const uint64_t before = plugin.getEngine().getLockAcquisitions();
        c.arrive();
        const uint64_t taken = plugin.getEngine().getLockAcquisitions() - before;
        EXPECT_GE(taken, 1u);
        EXPECT_LE(taken, kFew);
        EXPECT_FLOAT_EQ(plugin.getParameter(0), c.volume) << "the program did not arrive";
    }
}

TEST(EngineLockUse, AGlideStepOfALearnedLevelTakesTheLockOnce)
{
    tarn::test::DirectHost host;
    auto plugin = host.create();
    tarn::ControlManager& learn = plugin->getControlManager();
    learn.createMap("Level");
    learn.assignController(tarn::ControlMap::kTypeCC, kLevelController, kLevelOsc1);

    float left[kBlockLength], right[kBlockLength];
    float* outputs[2] = {left, right};
    tarn::test::MidiEventList midi;
    midi.add(0, 0xB0, kLevelController, 127);
    plugin->processEvents(midi.events());
    plugin->processReplacing(nullptr, outputs, kBlockLength);

    // One call of one engine block while the level glides: its glide step,
    // the block, and the closing render step that delivers nothing.
    const float levelBefore = plugin->getParameter(kLevelOsc1);
    const uint64_t before = plugin->getEngine().getLockAcquisitions();
    plugin->processReplacing(nullptr, outputs, kBlockLength);
    EXPECT_NE(plugin->getParameter(kLevelOsc1), levelBefore) << "the level did not glide";
    EXPECT_LE(plugin->getEngine().getLockAcquisitions() - before, 3u);
}

} // namespace
