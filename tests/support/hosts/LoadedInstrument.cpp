/*
 * Loads the built instrument through the test host, optionally starts it, and gives it a sound by
 * passing the whole PresetRecord as a raw state chunk.
 */
#include "tests/support/hosts/LoadedInstrument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tarn::test {

void playTheDefaultSound(testhost::LoadedPlugin& plugin)
{
    tarn::PresetRecord sound;
    // Zeroed first, so any bytes initDefaultPreset leaves unset, padding among them, reach the
    // chunk as zeros.
    std::memset(&sound, 0, sizeof sound);
    tarn::initDefaultPreset(sound);
    plugin.dispatch(vst::effSetChunk, 0, sizeof sound, &sound);
}

std::unique_ptr<testhost::LoadedPlugin> loadInstrument()
{
    std::string error;
    auto plugin = testhost::LoadedPlugin::load(TARN_INSTRUMENT_PATH, testhost::HostConfig(), &error);
    // EXPECT, not ASSERT: the test is marked failed but goes on, and the caller receives the null.
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

std::unique_ptr<testhost::LoadedPlugin> loadStartedInstrument()
{
    auto plugin = loadInstrument();
    if (plugin)
        plugin->start(44100.0f, 256);
    return plugin;
}

std::unique_ptr<testhost::LoadedPlugin> loadInstrumentPlaying(const tarn::PresetRecord& sound, float sampleRate,
                                                              int32_t blockSize)
{
    auto plugin = loadInstrument();
    if (!plugin)
        return plugin;
    plugin->start(sampleRate, blockSize);
    // The plug-in is handed a pointer to a local copy, never to the caller's `sound`.
    tarn::PresetRecord copy = sound;
    plugin->dispatch(vst::effSetChunk, 0, sizeof copy, &copy);
    return plugin;
}

} // namespace tarn::test
