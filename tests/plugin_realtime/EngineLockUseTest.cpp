// How often the plug-in takes its engine's lock. A whole program re-applied
// while processing is muted, and a parameter change on the audio thread (a
// glide step of a learned controller), take it once; anywhere else each
// engine command takes it by itself, so a render never waits longer than one
// command.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/EngineConstants.h"
#include "plugin/host/ProcessLockImpl.h"
#include "plugin/host/TarnBromV.h"
#include "presets/midilearn/ControlManager.h"
#include "presets/midilearn/ControlMap.h"
#include "tests/support/DirectHost.h"
#include "tests/support/MidiEventList.h"

namespace {

constexpr int32_t kLevelOsc1 = 18;
constexpr uint8_t kLevelController = 7;

TEST(EngineLockUse, AProgramAppliedWhileProcessingIsMutedTakesTheLockOnce) {
  tarntest::DirectHost host;
  auto plugin = host.create();
  const CTarn& engine = plugin->getEngine();

  uint64_t before = engine.getLockAcquisitions();
  plugin->setProgram(0);
  EXPECT_GT(engine.getLockAcquisitions() - before, 1000u) << "unmuted, each command goes by itself";

  before = engine.getLockAcquisitions();
  {
    const ProcessLockImpl::Hold muted(*plugin->getProcessLock());
    plugin->setProgram(0);
  }
  EXPECT_EQ(engine.getLockAcquisitions() - before, 1u);
}

TEST(EngineLockUse, AGlideStepOfALearnedLevelTakesTheLockOnce) {
  tarntest::DirectHost host;
  auto plugin = host.create();
  tarn::ControlManager& learn = plugin->getControlManager();
  learn.createMap("Level");
  learn.assignController(tarn::ControlMap::kTypeCC, kLevelController, kLevelOsc1);

  float left[kBlockLength], right[kBlockLength];
  float* outputs[2] = {left, right};
  tarntest::MidiEventList midi;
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

}  // namespace
