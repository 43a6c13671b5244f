// Every factory sound voiced and levelled as a browsing musician hears it,
// through the built instrument, one ctest entry per type. Each sound plays a
// phrase of its type at a strong velocity (chords for polyphonic types, a
// strum for guitars, single lines for leads and basses, hits for percussion,
// a held chord for pads, strings and sequences, a held note for effects; a
// sound of a chordal type that plays one voice plays the leads' line):
// its sample peak stays at or under -1 dBFS and its integrated loudness
// (K-weighted and gated, in LUFS) lies near the library's target and near the
// other sounds of its type. Pitched types also hold one note and play a
// second: the held note is centred on its pitch, does not collapse and
// recover (two oscillators beating), and no partial stays put from one note
// to the other. No sound parks a tone above 16 kHz, effects are stereo, and
// a sound named after the saw plays even harmonics. The sounds made for the
// effect edition pass its input, a test tone, while a note is held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/AudioMeasure.h"
#include "tests/support/Loudness.h"
#include "tests/support/ui/FactoryLibrary.h"
#include "tests/support/ui/FactoryTypeTest.h"

using tarn::test::FactoryLibrary;
using tarn::test::FactoryPreset;
using tarn::test::FactoryTypeTest;
using tarn::test::Loudness;
using tarn::test::ScoreNote;
using tarn::test::StereoTake;

namespace {

constexpr double kRate = FactoryLibrary::kSampleRate;
constexpr int kStrong = 112;

// The level policy.
constexpr double kMaxPeakDb = -1.0;
constexpr double kTargetLufs = -18.0;
constexpr double kWindowLu = 3.5;
constexpr double kTypeSpreadLu = 5.0;

// Voicing.
constexpr double kMaxPitchOffsetCents = 3.0;
constexpr double kMaxDipDb = 10.0;
constexpr double kParkedHz = 16000.0;
constexpr double kMaxEffectCorrelation = 0.9;
constexpr double kMinSawSecondHarmonicDb = -3.0;

// The held note and the second note of the pitched types, a tritone apart
// so that their harmonics do not meet below the partials looked at.
constexpr int kHeldKey = 57;   // A3, 220 Hz
constexpr int kSecondKey = 63; // D#4
constexpr size_t kSpectrumSize = 65536;
constexpr double kSpectrumFrom = 0.8; // seconds into the held note

// What the sounds made for the effect edition play.
constexpr double kToneHz = 220.0;
// A track at about the library's loudness.
constexpr float kTonePeak = 0.21f;

// Sounds whose point is a level that comes and goes while a note is held.
const std::set<std::string> kPulsingByDesign = {"Tremolo_Bows", "Glass_Harmonics", "Reed_Keys"};

struct Phrase
{
    std::vector<ScoreNote> notes;
    double seconds;
};

std::vector<ScoreNote> chord(double start, double length, std::vector<int> keys, double spread = 0.0)
{
    std::vector<ScoreNote> notes;
    for (size_t i = 0; i < keys.size(); ++i)
        notes.push_back(
            {start + spread * static_cast<double>(i), length - spread * static_cast<double>(i), keys[i], kStrong});
    return notes;
}

std::vector<ScoreNote> line(double step, double length, std::vector<int> keys)
{
    std::vector<ScoreNote> notes;
    for (size_t i = 0; i < keys.size(); ++i)
        notes.push_back({step * static_cast<double>(i), length, keys[i], kStrong});
    return notes;
}

std::vector<ScoreNote> joined(std::vector<ScoreNote> a, const std::vector<ScoreNote>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A sound of a chordal type that plays one voice (mono or unison) plays the
// leads' line: a chord would sound only one of its notes.
Phrase phraseOf(int type, bool polyphonic)
{
    const bool chordal = type != FactoryLibrary::kLeads && type != FactoryLibrary::kBasses
                         && type != FactoryLibrary::kPercussion && type != FactoryLibrary::kSequences
                         && type != FactoryLibrary::kEffects;
    if (chordal && !polyphonic)
        return phraseOf(FactoryLibrary::kLeads, true);
    switch (type)
    {
    case FactoryLibrary::kPads:
    case FactoryLibrary::kCorvax: return {chord(0.0, 2.5, {48, 55, 60, 64}), 3.5};
    case FactoryLibrary::kGuitars:
        return {
            joined(chord(0.0, 1.4, {40, 47, 52, 56, 59, 64}, 0.012), chord(1.6, 1.2, {45, 52, 57, 61, 64, 69}, 0.012)),
            3.4};
    case FactoryLibrary::kLeads: return {line(0.3, 0.28, {60, 64, 67, 72, 71, 67, 64, 60}), 3.0};
    case FactoryLibrary::kBasses: return {line(0.3, 0.25, {36, 36, 43, 41, 36, 48, 43, 36}), 3.0};
    case FactoryLibrary::kPercussion: return {line(0.2, 0.1, {48, 48, 60, 55, 48, 60, 55, 48}), 2.5};
    case FactoryLibrary::kSequences: return {chord(0.0, 3.0, {48, 52, 55}), 3.5};
    case FactoryLibrary::kEffects: return {chord(0.0, 2.5, {60}), 3.5};
    default: return {joined(chord(0.0, 1.0, {48, 52, 55, 60, 64}), chord(1.2, 1.0, {53, 57, 60, 65, 69})), 3.0};
    }
}

bool pitched(int type)
{
    return type != FactoryLibrary::kEffects && type != FactoryLibrary::kPercussion && type != FactoryLibrary::kSequences
           && type != FactoryLibrary::kUnnamed;
}

double hzOf(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

double correlation(const StereoTake& take)
{
    double lr = 0.0;
    double ll = 0.0;
    double rr = 0.0;
    for (size_t i = 0; i < take.left.size() && i < take.right.size(); ++i)
    {
        lr += static_cast<double>(take.left[i]) * take.right[i];
        ll += static_cast<double>(take.left[i]) * take.left[i];
        rr += static_cast<double>(take.right[i]) * take.right[i];
    }
    return ll > 0.0 && rr > 0.0 ? lr / std::sqrt(ll * rr) : 1.0;
}

double binHz() { return kRate / static_cast<double>(kSpectrumSize); }

std::vector<double> spectrumOf(const StereoTake& take)
{
    return audiomeasure::powerSpectrum(take.slice(kSpectrumFrom, kSpectrumFrom + kSpectrumSize / kRate).mono(),
                                       kSpectrumSize);
}

// The power-weighted offset, in cents, of the energy near the harmonics of a
// quarter of the note's frequency (so octaves below the key count too) from
// those harmonics.
double pitchCentreCents(const std::vector<double>& power, double noteHz)
{
    constexpr double kWindowCents = 35.0;
    constexpr int kHarmonics = 20;
    const double grid = noteHz / 4.0;
    double weighted = 0.0;
    double total = 0.0;
    for (int h = 1; h <= kHarmonics; ++h)
    {
        const double centre = grid * h;
        const double low = centre * std::pow(2.0, -kWindowCents / 1200.0);
        const double high = centre * std::pow(2.0, kWindowCents / 1200.0);
        for (auto k = static_cast<size_t>(low / binHz()); k <= static_cast<size_t>(high / binHz()) + 1; ++k)
        {
            const double hz = static_cast<double>(k) * binHz();
            if (k >= power.size() || hz < low || hz > high)
                continue;
            weighted += power[k] * 1200.0 * std::log2(hz / centre);
            total += power[k];
        }
    }
    return total > 0.0 ? weighted / total : 0.0;
}

// The deepest notch of the held note's level that recovers: each 50 ms
// frame against the lower of the loudest frames within a second before and a
// second after it. A decay does not recover and is no notch.
double deepestDipDb(const StereoTake& take, double from, double to)
{
    constexpr double kFrameSeconds = 0.05;
    constexpr size_t kReach = 20;
    const std::vector<double> levels =
        audiomeasure::frameLevelsDb(take.slice(from, to).mono(), static_cast<size_t>(kFrameSeconds * kRate));
    double deepest = 0.0;
    for (size_t i = 1; i + 1 < levels.size(); ++i)
    {
        const double before = *std::max_element(levels.begin() + static_cast<long>(i > kReach ? i - kReach : 0),
                                                levels.begin() + static_cast<long>(i));
        const double after = *std::max_element(levels.begin() + static_cast<long>(i + 1),
                                               levels.begin() + static_cast<long>(std::min(levels.size(), i + kReach)));
        deepest = std::max(deepest, std::min(before, after) - levels[i]);
    }
    return deepest;
}

// Bins that stand out: a local maximum over three bins each side, 20 dB
// above the median of the surrounding third of an octave and no more than
// `underLoudestDb` under the spectrum's loudest bin.
std::vector<size_t> prominentPeaks(const std::vector<double>& power, double fromHz, double toHz, double underLoudestDb)
{
    constexpr double kOverMedianDb = 20.0;
    const double loudest = *std::max_element(power.begin(), power.end());
    std::vector<size_t> peaks;
    const auto first = std::max<size_t>(4, static_cast<size_t>(fromHz / binHz()));
    const auto last = std::min(power.size() - 4, static_cast<size_t>(toHz / binHz()));
    for (size_t k = first; k < last; ++k)
    {
        if (power[k] < loudest * std::pow(10.0, -underLoudestDb / 10.0))
            continue;
        bool top = true;
        for (size_t j = k - 3; j <= k + 3 && top; ++j)
            top = j == k || power[j] < power[k];
        if (!top)
            continue;
        const auto low = static_cast<size_t>(static_cast<double>(k) / 1.12);
        const auto high = std::min(power.size() - 1, static_cast<size_t>(static_cast<double>(k) * 1.12));
        std::vector<double> around(power.begin() + static_cast<long>(low), power.begin() + static_cast<long>(high));
        std::nth_element(around.begin(), around.begin() + static_cast<long>(around.size() / 2), around.end());
        if (power[k] > around[around.size() / 2] * std::pow(10.0, kOverMedianDb / 10.0))
            peaks.push_back(k);
    }
    return peaks;
}

// Within `reachHz` of a multiple of `grid`.
bool nearHarmonic(double hz, double grid, double reachHz)
{
    const double h = std::round(hz / grid);
    return h >= 1.0 && std::fabs(hz - h * grid) <= reachHz;
}

// A strong partial under 1.2 kHz, no more than 24 dB under the loudest,
// found at the same frequency in both notes' spectra and belonging to
// neither note's harmonics (those of a quarter of its frequency, so that
// octaves below count; within 16 Hz, so that the side bands of vibrato and
// chorus count too): a fixed tone under the notes.
double fixedPartialHz(const std::vector<double>& first, const std::vector<double>& second)
{
    constexpr double kSameHz = 1.5;
    constexpr double kUnderLoudestDb = 24.0;
    constexpr double kHighestHz = 1200.0;
    constexpr double kSideBandsHz = 16.0;
    const std::vector<size_t> a = prominentPeaks(first, 20.0, kHighestHz, kUnderLoudestDb);
    const std::vector<size_t> b = prominentPeaks(second, 20.0, kHighestHz, kUnderLoudestDb);
    for (size_t k : a)
    {
        const double hz = static_cast<double>(k) * binHz();
        if (nearHarmonic(hz, hzOf(kHeldKey) / 4.0, kSideBandsHz)
            || nearHarmonic(hz, hzOf(kSecondKey) / 4.0, kSideBandsHz))
            continue;
        for (size_t j : b)
            if (std::fabs(static_cast<double>(j) * binHz() - hz) <= kSameHz)
                return hz;
    }
    return 0.0;
}

// A tone parked above 16 kHz: a strong partial there, no more than 40 dB
// under the loudest bin, that stays put from one note to the other; its
// frequency, or 0.
double parkedToneHz(const std::vector<double>& first, const std::vector<double>& second)
{
    constexpr double kSameHz = 1.5;
    constexpr double kUnderLoudestDb = 40.0;
    const std::vector<size_t> a = prominentPeaks(first, kParkedHz, kRate / 2.0 - 500.0, kUnderLoudestDb);
    const std::vector<size_t> b = prominentPeaks(second, kParkedHz, kRate / 2.0 - 500.0, kUnderLoudestDb);
    for (size_t k : a)
        for (size_t j : b)
            if (std::fabs(static_cast<double>(j) * binHz() - static_cast<double>(k) * binHz()) <= kSameHz)
                return static_cast<double>(k) * binHz();
    return 0.0;
}

double harmonicDb(const std::vector<double>& power, double hz)
{
    const auto k = static_cast<size_t>(std::lround(hz / binHz()));
    double top = 0.0;
    for (size_t j = k - 4; j <= k + 4; ++j)
        top = std::max(top, power[j]);
    return 10.0 * std::log10(std::max(top, 1e-30));
}

// The level of the second harmonic against the third: 3.5 dB over it for a
// saw, and more behind a low-pass filter; far under it for a square.
double secondHarmonicDb(const std::vector<double>& power, double hz)
{
    return harmonicDb(power, 2.0 * hz) - harmonicDb(power, 3.0 * hz);
}

bool namedSaw(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("saw") != std::string::npos;
}

struct Measured
{
    std::string name;
    double peakDb = audiomeasure::kSilenceDb;
    double lufs = Loudness::kSilentLufs;
    double correlation = 1.0;
    double pitchCents = 0.0;
    double dipDb = 0.0;
    double fixedHz = 0.0;
    double parkedHz = 0.0;
    double sawSecondDb = 0.0;
};

std::string table(const std::vector<Measured>& all, bool withPitch)
{
    std::ostringstream s;
    s.precision(1);
    s << std::fixed;
    for (const Measured& m : all)
    {
        s << "  " << m.name << ": peak " << m.peakDb << " dBFS, " << m.lufs << " LUFS, correlation "
          << std::setprecision(2) << m.correlation << std::setprecision(1);
        if (withPitch)
            s << ", pitch " << m.pitchCents << " ct, dip " << m.dipDb << " dB, fixed partial " << m.fixedHz << " Hz";
        if (m.parkedHz > 0.0)
            s << ", parked tone " << m.parkedHz << " Hz";
        if (namedSaw(m.name))
            s << ", second harmonic " << m.sawSecondDb << " dB";
        s << "\n";
    }
    return s.str();
}

class FactoryVoicing : public FactoryTypeTest
{
protected:
    Measured measure(const FactoryPreset& preset, int type)
    {
        Measured m;
        m.name = preset.name;
        library.load(preset.id);
        const Phrase phrase = phraseOf(type, library.loadedRecord().POLY_ON >= 0.5f);
        const StereoTake take = library.play(phrase.notes, phrase.seconds);
        m.peakDb = take.peakDb();
        m.lufs = Loudness::integratedLufs(take.left, take.right, kRate);
        m.correlation = correlation(take);

        library.load(preset.id);
        const StereoTake held = library.play({{0.0, 3.0, kHeldKey, kStrong}}, 3.0);
        const std::vector<double> heldPower = spectrumOf(held);
        library.load(preset.id);
        const StereoTake second = library.play({{0.0, 2.4, kSecondKey, kStrong}}, 2.4);
        const std::vector<double> secondPower = spectrumOf(second);
        m.parkedHz = parkedToneHz(heldPower, secondPower);
        if (namedSaw(preset.name))
            m.sawSecondDb = secondHarmonicDb(heldPower, hzOf(kHeldKey));
        if (!pitched(type))
            return m;

        m.pitchCents = pitchCentreCents(heldPower, hzOf(kHeldKey));
        m.dipDb = deepestDipDb(held, 0.3, 3.0);
        m.fixedHz = fixedPartialHz(heldPower, secondPower);
        return m;
    }
};

} // namespace

TEST_P(FactoryVoicing, LevelledAndVoicedAsTheirTypeIsPlayed)
{
    const int type = GetParam();
    ASSERT_NE(library.plugin(), nullptr);
    const std::vector<FactoryPreset> presets = instrumentSounds();
    ASSERT_GE(presets.size(), 10u) << typeName(type);

    std::vector<Measured> all;
    for (const FactoryPreset& preset : presets)
    {
        const Measured m = measure(preset, type);
        all.push_back(m);
        EXPECT_LE(m.peakDb, kMaxPeakDb) << m.name << " clips its phrase";
        EXPECT_NEAR(m.lufs, kTargetLufs, kWindowLu) << m.name << " is off the library's loudness";
        EXPECT_EQ(m.parkedHz, 0.0) << m.name << " parks a tone above 16 kHz";
        if (namedSaw(m.name))
        {
            EXPECT_GE(m.sawSecondDb, kMinSawSecondHarmonicDb) << m.name << " is named a saw and plays no saw";
        }
        if (type == FactoryLibrary::kEffects)
        {
            EXPECT_LE(m.correlation, kMaxEffectCorrelation) << m.name << " is mono";
        }
        if (!pitched(type))
            continue;
        EXPECT_LE(std::fabs(m.pitchCents), kMaxPitchOffsetCents) << m.name << " is off its pitch";
        if (kPulsingByDesign.count(m.name) == 0)
        {
            EXPECT_LE(m.dipDb, kMaxDipDb) << m.name << " collapses while held";
        }
        EXPECT_EQ(m.fixedHz, 0.0) << m.name << " keeps a partial under every note";
    }
    const auto [quietest, loudest] = std::minmax_element(
        all.begin(), all.end(), [](const Measured& a, const Measured& b) { return a.lufs < b.lufs; });
    EXPECT_LE(loudest->lufs - quietest->lufs, kTypeSpreadLu) << loudest->name << " against " << quietest->name;
    if (HasFailure() || std::getenv("TARN_FACTORY_FIGURES") != nullptr)
        std::cout << typeName(type) << "\n" << table(all, pitched(type));
}

INSTANTIATE_TEST_SUITE_P(Types, FactoryVoicing, ::testing::Range(0, FactoryLibrary::kTypeCount),
                         FactoryTypeTest::entryName);

// The effect edition on an audio track: its sounds made for it pass the
// track's audio, here a test tone, while a note is held, at the library's
// level, without clipping and in stereo.
TEST(FactoryInputSounds, PassTheInputWhileANoteIsHeld)
{
    FactoryLibrary library;
    ASSERT_NE(library.plugin(), nullptr);
    const std::vector<FactoryPreset> presets = library.presetsOfSubBank(FactoryTypeTest::kInputSubBank);
    ASSERT_GE(presets.size(), 6u);

    constexpr double kSeconds = 3.5;
    constexpr double kNoteFrom = 0.5;
    constexpr double kNoteTo = 3.0;
    std::vector<float> tone(static_cast<size_t>(kSeconds * kRate));
    for (size_t i = 0; i < tone.size(); ++i)
    {
        // A few harmonics, as an instrument's tone has.
        const double t = static_cast<double>(i) / kRate;
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin(2.0 * M_PI * kToneHz * h * t) / h;
        tone[i] = static_cast<float>(kTonePeak * v / 1.9);
    }

    std::vector<Measured> all;
    for (const FactoryPreset& preset : presets)
    {
        library.loadInEffect(preset.id);
        const StereoTake take = library.play({{kNoteFrom, kNoteTo - kNoteFrom, 60, kStrong}}, kSeconds, &tone);
        const StereoTake held = take.slice(kNoteFrom, kNoteTo);
        Measured m;
        m.name = preset.name;
        m.peakDb = take.peakDb();
        m.lufs = Loudness::integratedLufs(held.left, held.right, kRate);
        m.correlation = correlation(held);
        all.push_back(m);

        EXPECT_LE(m.peakDb, kMaxPeakDb) << m.name;
        EXPECT_NEAR(m.lufs, kTargetLufs, kWindowLu) << m.name;
        // The tone's harmonics carry a good part of what sounds.
        const std::vector<double> power = audiomeasure::powerSpectrum(held.slice(0.5, 2.5).mono(), kSpectrumSize);
        double toneShare = 0.0;
        double total = 0.0;
        for (size_t k = 1; k < power.size(); ++k)
        {
            total += power[k];
            const double hz = static_cast<double>(k) * binHz();
            if (hz < 5000.0 && std::fabs(hz - std::round(hz / kToneHz) * kToneHz) <= 3.0)
                toneShare += power[k];
        }
        EXPECT_GE(toneShare, 0.25 * total) << m.name << " does not pass its input";
        // Before the note the input is gated away.
        const StereoTake before = take.slice(0.1, kNoteFrom - 0.05);
        const double beforeDb = std::max(audiomeasure::rmsDb(before.left), audiomeasure::rmsDb(before.right));
        EXPECT_LT(beforeDb, -60.0) << m.name;
    }
    if (HasFailure() || std::getenv("TARN_FACTORY_FIGURES") != nullptr)
        std::cout << "Input\n" << table(all, false);
}
