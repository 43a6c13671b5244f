// Every factory sound played through the built instrument as its type is
// played, one ctest entry per type: held notes at C3 and C5, a chord for pads
// and keyboards, the arpeggio of a held chord for sequences, short notes for
// percussion. Finite output, a peak of at most -1 dBFS, no DC, and silence
// after the release; the library's loudness policy, measured on each type's
// own phrase, is FactoryVoicingTest's. Percussion falls by 20 dB
// within a second of a held note's start; sequences play at least four
// onsets a second. A sound saved in the host's state and restored in a
// fresh instance, as a reopened session restores it, plays its phrase at the
// level it had before the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/soundmap/FactoryLibrary.h"
#include "tests/support/soundmap/FactoryTypeTest.h"

using tarn::test::FactoryLibrary;
using tarn::test::FactoryPreset;
using tarn::test::FactoryTypeTest;
using tarn::test::ScoreNote;
using tarn::test::StereoTake;

namespace {

constexpr double kRate = FactoryLibrary::kSampleRate;
constexpr double kMaxDc = 0.01;
constexpr double kSilenceDb = -90.0;
constexpr double kSilenceAfterReleaseSeconds = 5.0;
constexpr double kSilenceWindowSeconds = 0.1;

constexpr int kC3 = 48;
constexpr int kC5 = 72;

// One way of playing a sound: what is played, and the part of the take in
// which it sounds.
struct Playing
{
    std::vector<ScoreNote> notes;
    double soundingFrom;
    double soundingTo;
    double lastNoteOff;
};

Playing heldNote(int key) { return {{{0.0, 1.2, key}}, 0.05, 1.2, 1.2}; }

std::vector<Playing> playingsOf(int type)
{
    switch (type)
    {
    case FactoryLibrary::kPads:
    case FactoryLibrary::kKeyboards:
        return {{{{0.0, 1.5, 48}, {0.0, 1.5, 55}, {0.0, 1.5, 60}, {0.0, 1.5, 64}}, 0.05, 1.5, 1.5}};
    case FactoryLibrary::kSequences: return {{{{0.0, 3.0, 48}, {0.0, 3.0, 52}, {0.0, 3.0, 55}}, 0.25, 3.0, 3.0}};
    case FactoryLibrary::kPercussion: return {{{{0.0, 0.15, kC3}, {0.8, 0.15, kC5}}, 0.0, 1.05, 0.95}};
    default: return {heldNote(kC3), heldNote(kC5)};
    }
}

double meanOf(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += v;
    return x.empty() ? 0.0 : sum / static_cast<double>(x.size());
}

// The level of the louder channel over a stretch of the take.
double rmsDb(const StereoTake& take, double from, double to)
{
    const StereoTake part = take.slice(from, to);
    return std::max(audiomeasure::rmsDb(part.left), audiomeasure::rmsDb(part.right));
}

struct Measured
{
    std::string name;
    bool finite = true;
    double peakDb = audiomeasure::kSilenceDb;
    double soundingRmsDb = audiomeasure::kSilenceDb;
    double dc = 0.0;
    double tailDb = audiomeasure::kSilenceDb;
};

class FactorySounds : public FactoryTypeTest
{
protected:
    // Plays the loaded sound each way of its type, each from a fresh load,
    // the last one on through its release and five seconds more.
    Measured measure(const FactoryPreset& preset)
    {
        Measured m;
        m.name = preset.name;
        const std::vector<Playing> playings = playingsOf(preset.type);
        double energy = 0.0;
        for (size_t i = 0; i < playings.size(); ++i)
        {
            const Playing& p = playings[i];
            library.load(preset.id);
            const bool last = i + 1 == playings.size();
            const double silentAt = p.lastNoteOff + library.releaseSeconds() + kSilenceAfterReleaseSeconds;
            const StereoTake take = library.play(p.notes, last ? silentAt : p.soundingTo);
            const std::vector<float> both = take.both();
            m.finite = m.finite && audiomeasure::allFinite(both.data(), both.size());
            m.peakDb = std::max(m.peakDb, take.peakDb());
            m.dc = std::max({m.dc, std::fabs(meanOf(take.left)), std::fabs(meanOf(take.right))});
            energy += std::pow(10.0, rmsDb(take, p.soundingFrom, p.soundingTo) / 10.0);
            if (last)
                m.tailDb = take.slice(silentAt - kSilenceWindowSeconds, silentAt).peakDb();
        }
        m.soundingRmsDb = 10.0 * std::log10(energy / static_cast<double>(playings.size()));
        return m;
    }

    // Level 20 dB under the start's peak within the first second of a held note.
    double fallWithinOneSecondDb(const FactoryPreset& preset)
    {
        library.load(preset.id);
        const StereoTake take = library.play({{0.0, 1.5, kC3}}, 1.5);
        const std::vector<double> levels = audiomeasure::frameLevelsDb(take.mono(), static_cast<size_t>(0.02 * kRate));
        const size_t oneSecond = static_cast<size_t>(1.0 / 0.02);
        const double peak = *std::max_element(levels.begin(), levels.begin() + 10);
        return peak - levels[oneSecond];
    }

    // Onsets per second of the arpeggio of a held chord.
    double onsetsPerSecond(const FactoryPreset& preset)
    {
        library.load(preset.id);
        const StereoTake take = library.play(playingsOf(FactoryLibrary::kSequences)[0].notes, 3.0);
        const std::vector<float> held = take.slice(0.5, 3.0).mono();
        const std::vector<double> levels = audiomeasure::frameLevelsDb(held, static_cast<size_t>(0.005 * kRate));
        return audiomeasure::countOnsets(levels, 6.0, 8, 40.0) / 2.5;
    }
};

std::string table(const std::vector<Measured>& all)
{
    std::ostringstream s;
    s.precision(1);
    s << std::fixed;
    for (const Measured& m : all)
        s << "  " << m.name << ": peak " << m.peakDb << " dBFS, rms " << m.soundingRmsDb << " dBFS, dc " << m.dc
          << ", tail " << m.tailDb << " dBFS\n";
    return s.str();
}

} // namespace

TEST_P(FactorySounds, PlayAsTheirTypeIsPlayed)
{
    ASSERT_NE(library.plugin(), nullptr);
    const std::vector<FactoryPreset> presets = instrumentSounds();
    ASSERT_GE(presets.size(), 10u) << typeName(GetParam());

    std::vector<Measured> all;
    for (const FactoryPreset& preset : presets)
    {
        const Measured m = measure(preset);
        all.push_back(m);
        EXPECT_TRUE(m.finite) << m.name;
        EXPECT_LE(m.peakDb, FactoryLibrary::kMaxPeakDb) << m.name;
        EXPECT_LE(m.dc, kMaxDc) << m.name;
        EXPECT_LT(m.tailDb, kSilenceDb) << m.name << " still sounds after its release and 5 s";
        if (GetParam() == FactoryLibrary::kPercussion)
        {
            EXPECT_GE(fallWithinOneSecondDb(preset), 20.0) << m.name;
        }
        if (GetParam() == FactoryLibrary::kSequences)
        {
            EXPECT_GE(onsetsPerSecond(preset), 4.0) << m.name;
        }
    }
    if (HasFailure())
        std::cout << typeName(GetParam()) << "\n" << table(all);
}

// The state a host saves and a reopened session restores (sample rate and
// block size first, then the chunk, as Ardour does) carries the whole sound:
// the phrase of its type sounds at the same level before and after. Neither
// the oscillators' phases nor the random pan of each note is part of any
// state: the two instances here have the same history, so their phases
// agree, and the level is that of the channels' sum, which a note's pan does
// not change (the pans are drawn anew in every process).
TEST_P(FactorySounds, KeepTheirLevelThroughASavedAndRestoredState)
{
    constexpr double kLevelToleranceDb = 0.25;
    ASSERT_NE(library.plugin(), nullptr);
    for (const FactoryPreset& preset : instrumentSounds())
    {
        const Playing playing = playingsOf(preset.type)[0];
        library.load(preset.id);
        const double before = audiomeasure::rmsDb(library.play(playing.notes, playing.soundingTo).mono());
        library.restore(library.loadedRecord());
        const double after = audiomeasure::rmsDb(library.play(playing.notes, playing.soundingTo).mono());
        EXPECT_NEAR(after, before, kLevelToleranceDb) << preset.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, FactorySounds, ::testing::Range(0, FactoryLibrary::kTypeCount),
                         FactoryTypeTest::entryName);
