/*
 * Feeds mutated copies of each seed input to the text-preset and state-chunk fuzz entry points and
 * passes as long as no call crashes or throws. The fixed generator seed makes every run draw the
 * same inputs.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/fuzz/PluginFuzzTargets.h"
#include "tests/support/fuzz/SeedMutator.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/TempDataFolder.h"

using tarn::test::PluginFuzzTargets;

// A short, deterministic mutation run; the libFuzzer targets in tools/fuzz
// run the same entry points for longer.
TEST(PluginFuzzSmoke, TextPresetsAndStateChunksSurviveMutatedInputs)
{
    tarn::test::TempDataFolder data;
    // One generator serves both loops, so the state-chunk inputs depend on how many draws the
    // text-preset loop made before them.
    std::mt19937 random(2026);
    for (const std::string& seed : PluginFuzzTargets::textPresetSeeds())
        for (int run = 0; run < 200; ++run)
        {
            const std::string input = tarn::test::SeedMutator::mutate(seed, random);
            // The string's bytes go in with their explicit size, so embedded zero bytes reach the
            // target too.
            PluginFuzzTargets::runTextPreset(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        }
    tarn::test::DirectHost host;
    // A single instance takes every chunk, so each chunk is applied on top of whatever state the
    // previous one left.
    auto plugin = host.create();
    for (const std::string& seed : PluginFuzzTargets::stateChunkSeeds())
        for (int run = 0; run < 100; ++run)
        {
            const std::string input = tarn::test::SeedMutator::mutate(seed, random);
            PluginFuzzTargets::runStateChunk(*plugin, reinterpret_cast<const uint8_t*>(input.data()), input.size());
        }
}
