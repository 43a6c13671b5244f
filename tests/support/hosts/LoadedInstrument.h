// The built instrument library loaded through the test host, for tests that
// drive it the way a host does.
#pragma once

#include <memory>

#include "plugin/params/PresetRecord.h"
#include "tools/testhost/LoadedPlugin.h"

namespace tarn::test {

// Gives the instance the default sound as the host's state chunk (a fresh
// data folder starts on the factory library's start sound).
void playTheDefaultSound(testhost::LoadedPlugin& plugin);

// Loaded and instantiated, not started. A failure to load fails the calling
// test with the loader's error and answers null.
std::unique_ptr<testhost::LoadedPlugin> loadInstrument();
// The same, then started at 44.1 kHz with blocks of 256 samples.
std::unique_ptr<testhost::LoadedPlugin> loadStartedInstrument();
// Started at `sampleRate` with blocks of up to `blockSize`, then given `sound`
// as the host's state chunk.
std::unique_ptr<testhost::LoadedPlugin> loadInstrumentPlaying(const tarn::PresetRecord& sound, float sampleRate,
                                                              int32_t blockSize);

} // namespace tarn::test
