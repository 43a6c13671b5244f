// Every factory sound that holds a pitch holds C4 in tune, through the built
// instrument, one ctest entry per type: its detuned pairs and stacks lie
// around the note, not above or under it.
//
// The measure: a fresh instance holds C4 at a strong velocity; over 1.5 s of
// the held note (after its attack and glide), the power within 35 cents of
// every multiple of a quarter of the key's frequency up to its sixth
// harmonic, weighted by its power, gives the mean offset in cents. That is
// the key's harmonics 1-6 and, under them, those of an oscillator set one or
// two octaves down (16' or 32'), which carry the pitch of a sound set an
// octave down as much as the key's do. A pair or a stack of detuned copies
// is heard at the centre of its beating, which is where this mean lies; 35
// cents holds the widest factory stack, and a spectrum this long averages a
// vibrato, a chorus and the slow drift over many of their cycles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/factory/FactoryVoicingPolicy.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/soundmap/FactoryLibrary.h"
#include "tests/support/soundmap/FactoryTypeTest.h"

using tarn::test::FactoryLibrary;
using tarn::test::FactoryPreset;
using tarn::test::FactoryTypeTest;
using tarn::test::StereoTake;

namespace factory_tuning_test {

using factory_voicing::holdsAPitch;
using factory_voicing::kOneKey;
using factory_voicing::kRate;
using factory_voicing::kStrong;

constexpr double kMaxOffsetCents = 5.0;
// A quarter of the key, and its multiples up to the key's sixth harmonic.
constexpr double kGridOfKey = 0.25;
constexpr int kGridPoints = 24;
constexpr double kReachCents = 35.0;
constexpr double kHeldSeconds = 3.0;
constexpr double kFrom = 0.8; // seconds into the held note
constexpr size_t kSpectrumSize = 65536;

double hzOf(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

class FactoryTuning : public FactoryTypeTest
{
protected:
    audiomeasure::HarmonicSpread heldKey(const FactoryPreset& preset)
    {
        library.load(preset.id);
        const StereoTake held = library.play({{0.0, kHeldSeconds, kOneKey, kStrong}}, kHeldSeconds);
        const std::vector<double> power = audiomeasure::powerSpectrum(
            held.slice(kFrom, kFrom + static_cast<double>(kSpectrumSize) / kRate).mono(), kSpectrumSize);
        return audiomeasure::harmonicSpread(power, kRate, kGridOfKey * hzOf(kOneKey), kGridPoints, kReachCents);
    }
};

TEST_P(FactoryTuning, AHeldC4IsInTune)
{
    const int type = GetParam();
    ASSERT_NE(library.plugin(), nullptr);
    std::ostringstream figures;
    figures.precision(1);
    figures << std::fixed;
    int measured = 0;
    for (const FactoryPreset& preset : instrumentSounds())
    {
        if (!holdsAPitch(type, preset.name))
            continue;
        const audiomeasure::HarmonicSpread c4 = heldKey(preset);
        ++measured;
        figures << "  " << preset.name << ": " << c4.centreCents << " ct, spread " << c4.widthCents << " ct\n";
        EXPECT_LE(std::fabs(c4.centreCents), kMaxOffsetCents) << preset.name << " holds C4 off its pitch";
    }
    if (measured == 0)
        GTEST_SKIP() << typeName(type) << " hold no pitch";
    if (HasFailure() || std::getenv("TARN_FACTORY_FIGURES") != nullptr)
        std::cout << typeName(type) << "\n" << figures.str();
}

INSTANTIATE_TEST_SUITE_P(Types, FactoryTuning, ::testing::Range(0, FactoryLibrary::kTypeCount),
                         FactoryTypeTest::entryName);

} // namespace factory_tuning_test
