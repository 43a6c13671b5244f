#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/DirectHost.h"
#include "tests/support/PluginFuzzTargets.h"
#include "tests/support/TempDataFolder.h"

using tarn::test::PluginFuzzTargets;

namespace {

// Truncations, byte changes and insertions of a seed.
std::string mutate(const std::string& seed, std::mt19937& random) {
  std::string input = seed;
  switch (random() % 3) {
    case 0:
      input.resize(input.empty() ? 0 : random() % input.size());
      break;
    case 1:
      for (int n = 0; n < 8 && !input.empty(); ++n) input[random() % input.size()] = static_cast<char>(random());
      break;
    default:
      input.insert(input.empty() ? 0 : random() % input.size(), std::string(1 + random() % 16, static_cast<char>(random())));
      break;
  }
  return input;
}

}  // namespace

// A short, deterministic mutation run; the libFuzzer targets in tools/fuzz
// run the same entry points for longer.
TEST(PluginFuzzSmoke, TextPresetsAndStateChunksSurviveMutatedInputs) {
  tarn::test::TempDataFolder data;
  std::mt19937 random(2026);
  for (const std::string& seed : PluginFuzzTargets::textPresetSeeds())
    for (int run = 0; run < 200; ++run) {
      const std::string input = mutate(seed, random);
      PluginFuzzTargets::runTextPreset(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
  tarntest::DirectHost host;
  auto plugin = host.create();
  for (const std::string& seed : PluginFuzzTargets::stateChunkSeeds())
    for (int run = 0; run < 100; ++run) {
      const std::string input = mutate(seed, random);
      PluginFuzzTargets::runStateChunk(*plugin, reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
}
