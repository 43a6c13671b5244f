// The engine explored instead of listed: seeded random sounds over the whole
// preset record (RandomSound) played through the built instrument across the
// keyboard, upwards with the bend, the wheel and the pressure at their tops
// and downwards with them at their bottoms, at the rates hosts set, and held
// to what a bounded engine owes every sound (KeyboardCheck): every output is
// finite, no stretch holds a mean above -12 dBFS unless the sound's own wave
// holds one at C4 too, and the C4 struck after the sweep sounds as the same
// C4 in a fresh instance. A failing sound is printed with its seed as a text
// preset.
//
// TARN_EXPLORE_SEEDS=<first>:<count> explores other seeds in every entry;
// TARN_EXPLORE_FIGURES prints every sound's figures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/hosts/KeyboardCheck.h"
#include "tests/support/hosts/LoadedInstrument.h"
#include "tests/support/sounds/RandomSound.h"

using tarn::test::KeyboardCheck;
using tarn::test::RandomSound;

namespace explored_sounds_test {

// Each entry explores sounds of its own, two entries per rate: seeds 1-6
// and 7-12 at the first rate, 13-18 and 19-24 at the second, and so on.
constexpr uint32_t kSeedsPerEntry = 6;
constexpr int kEntriesPerRate = 2;
constexpr int32_t kBlock = 256;
constexpr double kKeySeconds = 0.03;
// Random sounds stack and detune voices more than the library's, whose
// beating a held C4 averages less well.
constexpr double kHeldToleranceDb = 1.5;

const double kRates[] = {44100.0, 48000.0, 96000.0};

double rateOf(int entry) { return kRates[entry / kEntriesPerRate]; }

uint32_t firstSeedOf(int entry) { return 1 + static_cast<uint32_t>(entry) * kSeedsPerEntry; }

std::vector<uint32_t> seeds(int entry)
{
    uint32_t first = firstSeedOf(entry);
    uint32_t count = kSeedsPerEntry;
    if (const char* chosen = std::getenv("TARN_EXPLORE_SEEDS"))
        std::sscanf(chosen, "%u:%u", &first, &count);
    std::vector<uint32_t> all;
    for (uint32_t s = first; s < first + count; ++s)
        all.push_back(s);
    return all;
}

class ExploredSounds : public ::testing::TestWithParam<int>
{};

TEST_P(ExploredSounds, StayBoundedAtEveryKeyAndLeaveTheNextNoteUnharmed)
{
    const double rate = rateOf(GetParam());
    KeyboardCheck::Settings settings;
    settings.plan.rate = rate;
    settings.plan.block = kBlock;
    settings.plan.keySeconds = kKeySeconds;
    settings.heldToleranceDb = kHeldToleranceDb;
    for (uint32_t seed : seeds(GetParam()))
    {
        const tarn::PresetRecord sound = RandomSound::make(seed);
        const KeyboardCheck::Result r = KeyboardCheck::run(
            [&] { return tarn::test::loadInstrumentPlaying(sound, static_cast<float>(rate), kBlock); }, settings);
        for (const std::string& problem : r.problems)
            ADD_FAILURE() << "seed " << seed << " at " << rate << " Hz: " << problem;
        if (!r.problems.empty())
            std::printf(
                "seed %u at %.0f Hz: %s\n%s\n", seed, rate, r.figures().c_str(), RandomSound::describe(sound).c_str());
        else if (std::getenv("TARN_EXPLORE_FIGURES") != nullptr)
            std::printf("seed %u at %.0f Hz: %s\n", seed, rate, r.figures().c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ExploredSounds,
                         ::testing::Range(0, static_cast<int>(std::size(kRates)) * kEntriesPerRate),
                         [](const ::testing::TestParamInfo<int>& info) {
                             const uint32_t first = firstSeedOf(info.param);
                             return std::to_string(static_cast<int>(rateOf(info.param))) + "Hz_seeds"
                                    + std::to_string(first) + "to" + std::to_string(first + kSeedsPerEntry - 1);
                         });

} // namespace explored_sounds_test
