// Every factory sound played within one instance, as a player plays it after
// the first note: the same key struck again and again at one velocity keeps
// its level, a key struck fast builds no more level than the key held, and a
// sweep from the softest to the hardest velocity spans the dynamics on a
// smooth curve (but in the sounds meant to play evenly). The sounds named
// as groups of players are wide on a held chord, and the sound a fresh
// instance starts on speaks at once and carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <set>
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
using tarn::test::ScoreNote;
using tarn::test::StereoTake;

namespace factory_playing_test {

using factory_voicing::kEvenByDesign;
using factory_voicing::kOneKey;
using factory_voicing::kRate;
using factory_voicing::kStrong;
using factory_voicing::lufsOf;
using factory_voicing::medianOf;
using factory_voicing::pitched;
using factory_voicing::playedAsKeys;

// The same key struck ten times, a quarter note apart at 120 bpm and held
// for most of it: each strike's level while held stays within this of the
// others in all but a tenth of a pitched type's sounds, and within twice it
// in all (pads, which swell over several strikes, aside). Each strike starts
// its oscillators at a fresh phase beside the tail of the one before, so
// two waves whose harmonics meet, or a long release, make it jump.
constexpr int kStrikes = 10;
constexpr double kStrikeSeconds = 0.5;
constexpr double kStrikeHeld = 0.4;
constexpr double kMaxStrikeSpreadDb = 3.0;
constexpr double kMaxUnevenShare = 0.1;

// A key struck every 80 ms for 1.6 s against the key held as long: its
// loudest 80 ms at most this louder.
constexpr int kFastStrikes = 20;
constexpr double kFastStep = 0.08;
constexpr double kFastHeld = 0.06;
constexpr double kMaxFastBuildUpDb = 3.0;

// The velocity sweep: one key at each of these velocities, one after the
// other, each held a second and let go until its release has died away.
const std::vector<int> kSweep = {1, 16, 32, 48, 64, 80, 96, 112, 127};
constexpr double kSweepHeld = 1.0;
// The pitched sounds' median span from the softest to the hardest key, the
// least span of all but a few, and what the sounds meant to be even move.
constexpr double kMedianSpanDb = 20.0;
constexpr double kLeastSpanDb = 6.0;
constexpr double kLeastSpanShare = 0.85;
constexpr double kEvenSpanDb = 1.5;
// A smooth curve: no step falls by more than half a dB, and no step of the
// sweep takes more than this share of the span.
constexpr double kMaxStepDownDb = 0.5;
constexpr double kMaxStepShare = 0.4;

// Sounds named as groups of players: a held chord's side against its mid.
const std::set<std::string> kEnsembles = {"Octave_Section",
                                          "Pizzicato_Section",
                                          "Dark_Violas",
                                          "Wide_Orchestra",
                                          "Warm_Chamber",
                                          "Breathing_Ensemble",
                                          "Winter_Strings",
                                          "Slow_Motion_Strings",
                                          "Bright_Section",
                                          "Glass_Choir",
                                          "Mellow_Poly"};
constexpr double kMinEnsembleWidth = 0.15;

// The start sound: within 3 dB of its held level within this, and at least
// this loud.
constexpr double kStartRiseSeconds = 0.15;
constexpr double kStartLufs = -18.0;

struct Played
{
    std::string name;
    double strikeSpreadDb = 0.0;
    double fastBuildUpDb = 0.0;
    std::vector<double> sweepDb;

    double spanDb() const { return sweepDb.empty() ? 0.0 : sweepDb.back() - sweepDb.front(); }
};

std::string table(const std::vector<Played>& all)
{
    std::ostringstream s;
    s.precision(1);
    s << std::fixed;
    for (const Played& p : all)
    {
        s << "  " << p.name << ": strikes within " << p.strikeSpreadDb << " dB, fast repeats " << std::showpos
          << p.fastBuildUpDb << std::noshowpos << " dB, velocity span " << p.spanDb() << " dB (";
        for (size_t i = 1; i < p.sweepDb.size(); ++i)
            s << (i > 1 ? " " : "") << p.sweepDb[i] - p.sweepDb[i - 1];
        s << ")\n";
    }
    return s.str();
}

// The level of both channels together over windows of `seconds` that start
// every hundredth of a second.
std::vector<double> windowLevelsDb(const StereoTake& take, double seconds)
{
    const double hop = 0.01;
    std::vector<double> levels;
    const double length = static_cast<double>(take.left.size()) / kRate;
    for (double start = 0.0; start + seconds <= length; start += hop)
        levels.push_back(audiomeasure::rmsDb(take.slice(start, start + seconds).both()));
    return levels;
}

double loudestDb(const StereoTake& take, double seconds)
{
    const std::vector<double> levels = windowLevelsDb(take, seconds);
    return levels.empty() ? audiomeasure::kSilenceDb : *std::max_element(levels.begin(), levels.end());
}

// Whether a type's sounds are played by striking a key again and again: the
// sounds played as keys and percussion (sequences play their own notes,
// effects hold theirs).
bool struckAgain(int type) { return playedAsKeys(type) || type == FactoryLibrary::kPercussion; }

class FactoryPlaying : public FactoryTypeTest
{
protected:
    Played measure(const FactoryPreset& preset, int type)
    {
        Played p;
        p.name = preset.name;

        std::vector<ScoreNote> strikes;
        for (int i = 0; i < kStrikes; ++i)
            strikes.push_back({kStrikeSeconds * i, kStrikeHeld, kOneKey, kStrong});
        library.load(preset.id);
        const StereoTake struck = library.play(strikes, kStrikeSeconds * kStrikes);
        std::vector<double> levels;
        for (int i = 0; i < kStrikes; ++i)
            levels.push_back(
                audiomeasure::rmsDb(struck.slice(kStrikeSeconds * i, kStrikeSeconds * i + kStrikeHeld).both()));
        const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
        p.strikeSpreadDb = *high - *low;

        if (struckAgain(type))
        {
            std::vector<ScoreNote> fast;
            for (int i = 0; i < kFastStrikes; ++i)
                fast.push_back({kFastStep * i, kFastHeld, kOneKey, kStrong});
            const double seconds = kFastStep * kFastStrikes;
            library.load(preset.id);
            // Over one strike's time, so that every window holds one onset.
            const double fastDb = loudestDb(library.play(fast, seconds), kFastStep);
            library.load(preset.id);
            p.fastBuildUpDb = fastDb - loudestDb(library.play({{0.0, seconds, kOneKey, kStrong}}, seconds), kFastStep);
        }

        library.load(preset.id);
        // Each key is let go until its release has fallen 30 dB.
        const double gap = std::max(0.5, 3.5 * library.releaseSeconds());
        std::vector<ScoreNote> sweep;
        for (size_t i = 0; i < kSweep.size(); ++i)
            sweep.push_back({(kSweepHeld + gap) * static_cast<double>(i), kSweepHeld, kOneKey, kSweep[i]});
        const StereoTake swept = library.play(sweep, (kSweepHeld + gap) * static_cast<double>(kSweep.size()));
        for (const ScoreNote& n : sweep)
            p.sweepDb.push_back(audiomeasure::rmsDb(swept.slice(n.start, n.start + kSweepHeld).both()));
        return p;
    }
};

TEST_P(FactoryPlaying, TheSameKeyAgainAndVelocityPlayEvenly)
{
    const int type = GetParam();
    ASSERT_NE(library.plugin(), nullptr);
    const std::vector<FactoryPreset> presets = instrumentSounds();
    ASSERT_GE(presets.size(), 10u) << typeName(type);

    std::vector<Played> all;
    size_t uneven = 0;
    std::vector<double> spans;
    for (const FactoryPreset& preset : presets)
    {
        const Played p = measure(preset, type);
        all.push_back(p);
        if (pitched(type) && type != FactoryLibrary::kPads)
        {
            EXPECT_LE(p.strikeSpreadDb, 2.0 * kMaxStrikeSpreadDb) << p.name << " jumps from strike to strike";
            uneven += p.strikeSpreadDb > kMaxStrikeSpreadDb ? 1 : 0;
        }
        if (struckAgain(type))
        {
            EXPECT_LE(p.fastBuildUpDb, kMaxFastBuildUpDb) << p.name << " builds up when struck fast";
        }
        if (kEvenByDesign.count(p.name) != 0)
        {
            EXPECT_LE(std::fabs(p.spanDb()), kEvenSpanDb) << p.name << " is meant to play evenly";
            continue;
        }
        if (!pitched(type))
            continue;
        spans.push_back(p.spanDb());
        for (size_t i = 1; i < p.sweepDb.size(); ++i)
        {
            const double step = p.sweepDb[i] - p.sweepDb[i - 1];
            EXPECT_GE(step, -kMaxStepDownDb)
                << p.name << " falls from velocity " << kSweep[i - 1] << " to " << kSweep[i];
            EXPECT_LE(step, kMaxStepShare * p.spanDb())
                << p.name << " jumps from velocity " << kSweep[i - 1] << " to " << kSweep[i];
        }
    }
    if (pitched(type) && type != FactoryLibrary::kPads)
    {
        EXPECT_LE(static_cast<double>(uneven), kMaxUnevenShare * static_cast<double>(all.size()))
            << uneven << " of the " << typeName(type) << " jump by more than " << kMaxStrikeSpreadDb
            << " dB from strike to strike";
    }
    if (!spans.empty())
    {
        EXPECT_GE(medianOf(spans), kMedianSpanDb) << "the " << typeName(type) << " answer the velocity too little";
        const auto narrow = std::count_if(spans.begin(), spans.end(), [](double s) { return s < kLeastSpanDb; });
        EXPECT_LE(static_cast<double>(narrow), (1.0 - kLeastSpanShare) * static_cast<double>(spans.size()))
            << narrow << " of the " << typeName(type) << " span less than " << kLeastSpanDb << " dB";
    }
    if (HasFailure() || std::getenv("TARN_FACTORY_FIGURES") != nullptr)
        std::cout << typeName(type) << "\n" << table(all);
}

INSTANTIATE_TEST_SUITE_P(Types, FactoryPlaying, ::testing::Range(0, FactoryLibrary::kTypeCount),
                         FactoryTypeTest::entryName);

// The sounds named as groups of players spread their held chord across the
// stereo field: its side is at least this share of its mid.
TEST(FactoryEnsembles, AreWideOnAHeldChord)
{
    FactoryLibrary library;
    ASSERT_NE(library.plugin(), nullptr);
    std::ostringstream figures;
    figures.precision(2);
    figures << std::fixed;
    size_t found = 0;
    for (const FactoryPreset& preset : library.presets())
    {
        if (kEnsembles.count(preset.name) == 0)
            continue;
        ++found;
        library.load(preset.id);
        std::vector<ScoreNote> chord;
        for (int key : {48, 55, 60, 64})
            chord.push_back({0.0, 2.5, key, kStrong});
        const StereoTake held = library.play(chord, 2.5);
        std::vector<float> side(held.left.size());
        std::vector<float> mid(held.left.size());
        for (size_t i = 0; i < side.size(); ++i)
        {
            side[i] = 0.5f * (held.left[i] - held.right[i]);
            mid[i] = 0.5f * (held.left[i] + held.right[i]);
        }
        const double width = std::pow(10.0, (audiomeasure::rmsDb(side) - audiomeasure::rmsDb(mid)) / 20.0);
        EXPECT_GE(width, kMinEnsembleWidth) << preset.name << " plays a held chord narrow";
        figures << "  " << preset.name << ": side/mid " << width << "\n";
    }
    EXPECT_EQ(found, kEnsembles.size());
    if (HasFailure() || std::getenv("TARN_FACTORY_FIGURES") != nullptr)
        std::cout << figures.str();
}

// A fresh instance's first key speaks at once: within 3 dB of the level it
// holds (over its last two seconds) within a sixth of a second, at the
// library's target loudness or louder.
TEST(FactoryStartSound, SpeaksAtOnceAndCarries)
{
    FactoryLibrary library;
    ASSERT_NE(library.plugin(), nullptr);
    library.startInstrument();
    const StereoTake key = library.play({{0.0, 2.5, kOneKey, kStrong}}, 2.5);
    const double heldDb = audiomeasure::rmsDb(key.slice(0.5, 2.5).both());
    const std::vector<double> levels = windowLevelsDb(key, 0.01);
    const auto reached = std::find_if(levels.begin(), levels.end(), [&](double l) { return l >= heldDb - 3.0; });
    const double riseSeconds = 0.01 * static_cast<double>(reached - levels.begin() + 1);
    EXPECT_LE(riseSeconds, kStartRiseSeconds) << "the start sound swells in";
    EXPECT_GE(lufsOf(key), kStartLufs) << "the start sound is quiet";
    if (HasFailure() || std::getenv("TARN_FACTORY_FIGURES") != nullptr)
        std::cout << "start sound: within 3 dB of its held level after " << riseSeconds << " s, " << lufsOf(key)
                  << " LUFS\n";
}

} // namespace factory_playing_test
