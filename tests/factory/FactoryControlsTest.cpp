// Every factory sound answers a player's controls and the sounds made for the
// effect edition the track's input, through the built plug-ins, one ctest
// entry per type and test. The pitch bend wheel bends a whole tone, as far
// down as up, the modulation wheel changes every pitched sound (a vibrato
// within 60 cents, no chopping), pressure the types played with it, also when
// it is held before the key goes down. The sounds made for the effect edition
// pass its input, a test tone, while a note is held, in the instrument as in
// the effect, near the centre, the instrument given no input plays them
// silent, and the gate closes between eighth notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/factory/FactoryVoicingPolicy.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/audio/Loudness.h"
#include "tests/support/soundmap/FactoryLibrary.h"
#include "tests/support/soundmap/FactoryTypeTest.h"

using tarn::test::FactoryLibrary;
using tarn::test::FactoryPreset;
using tarn::test::FactoryTypeTest;
using tarn::test::Loudness;
using tarn::test::ScoreNote;
using tarn::test::StereoTake;

namespace factory_controls_test {

using factory_voicing::binHz;
using factory_voicing::brightness;
using factory_voicing::correlation;
using factory_voicing::deepestDipDb;
using factory_voicing::harmonicDb;
using factory_voicing::hzOf;
using factory_voicing::kFull;
using factory_voicing::kHeldKey;
using factory_voicing::kMaxDipDb;
using factory_voicing::kMaxLeanDb;
using factory_voicing::kPulsingByDesign;
using factory_voicing::kRate;
using factory_voicing::kSpectrumSize;
using factory_voicing::kStrong;
using factory_voicing::kTargetLufs;
using factory_voicing::kUnpitched;
using factory_voicing::kWindowLu;
using factory_voicing::lufsOf;
using factory_voicing::Measured;
using factory_voicing::pitchCentreCents;
using factory_voicing::pitched;
using factory_voicing::playedAsKeys;
using factory_voicing::table;

// The performance controls. Full pitch bend bends a whole tone; the
// modulation wheel and pressure change the held note audibly (its level, its
// brightness or its vibrato) and musically (in tune, no clipping, no jump in
// level).
constexpr double kBendCents = 200.0;
constexpr double kBendToleranceCents = 20.0;
// The full bend down lands as far under the note as the full bend up over it.
constexpr double kBendSymmetryCents = 3.0;
// The vibrato at full wheel swings the note at most this far either way.
constexpr double kMaxVibratoDepthCents = 60.0;
constexpr double kAudibleLevelDb = 1.5;
constexpr double kAudibleBrightness = 0.1; // of the spectral centroid
constexpr double kAudibleVibratoCents = 6.0;
constexpr double kMaxControlLevelDb = 6.0;
constexpr double kMaxControlPitchCents = 5.0;

// What the sounds made for the effect edition play.
constexpr double kToneHz = 220.0;
// A track at about the library's loudness.
constexpr float kTonePeak = 0.21f;

// Sounds whose purpose asks for a wider bend, with its range in semitones.
const std::map<std::string, double> kWideBends = {{"Scream_Unison", 12.0}};

// Types played with the pitch bend and modulation wheels: every pitched
// sound that holds its note.
bool playedWithControls(int type) { return playedAsKeys(type) || type == FactoryLibrary::kSequences; }

// Types played with pressure on the keys.
bool playedWithPressure(int type)
{
    return type == FactoryLibrary::kBrass || type == FactoryLibrary::kCorvax || type == FactoryLibrary::kLeads;
}

namespace {

// What a control does to the held note: its level, its brightness (the
// spectral centroid) and its vibrato (the wobble of its loudest harmonic)
// against the note held without it, how far it moves its pitch centre, and
// its peak.
struct Change
{
    double levelDb = 0.0;
    double brightness = 0.0;
    double vibratoCents = 0.0;
    // How far the vibrato swings either way: a sine's peak over the wobble.
    double vibratoDepthCents = 0.0;
    double pitchCents = 0.0;
    double peakDb = audiomeasure::kSilenceDb;
    // The deepest notch of the held note's level that recovers.
    double dipDb = 0.0;

    bool audible() const
    {
        return std::fabs(levelDb) >= kAudibleLevelDb || std::fabs(brightness) >= kAudibleBrightness
               || vibratoCents >= kAudibleVibratoCents;
    }
};

// A held note: its part after the attack (short enough for a pluck that
// fades), where the controls are looked at.
constexpr double kSettledFrom = 0.15;
StereoTake settled(const StereoTake& take) { return take.slice(kSettledFrom, kSettledFrom + 1.5); }

std::vector<double> settledSpectrum(const StereoTake& take)
{
    return audiomeasure::powerSpectrum(settled(take).mono(), kSpectrumSize);
}

// The loudest harmonic of the held note, from its second to its twelfth.
double loudestHarmonicHz(const std::vector<double>& power)
{
    double best = 2.0;
    double top = -1e300;
    for (int h = 2; h <= 12; ++h)
    {
        const double db = harmonicDb(power, h * hzOf(kHeldKey));
        if (db > top)
        {
            top = db;
            best = h;
        }
    }
    return best * hzOf(kHeldKey);
}

// The wobble of the partial near `hz` over the frames in which the note
// still sounds (within 30 dB of its loudest): a pluck that has faded away
// has no pitch to follow.
double vibratoOf(const StereoTake& take, double hz)
{
    constexpr size_t kFrame = 2048;
    constexpr size_t kHop = 1024;
    constexpr double kSoundingDb = 30.0;
    const std::vector<float> x = settled(take).mono();
    const std::vector<double> track = audiomeasure::partialTrack(x, kRate, hz, kFrame, kHop);
    std::vector<double> levels;
    for (size_t start = 0; start + kFrame <= x.size(); start += kHop)
        levels.push_back(audiomeasure::rmsDb(x, start, start + kFrame));
    if (levels.empty())
        return 0.0;
    const double loudest = *std::max_element(levels.begin(), levels.end());
    std::vector<double> sounding;
    for (size_t i = 0; i < track.size() && i < levels.size(); ++i)
        if (levels[i] >= loudest - kSoundingDb)
            sounding.push_back(track[i]);
    return audiomeasure::wobbleCents(sounding);
}

Change changeOf(const StereoTake& rest, const StereoTake& moved)
{
    const std::vector<double> restPower = settledSpectrum(rest);
    const std::vector<double> movedPower = settledSpectrum(moved);
    const double hz = loudestHarmonicHz(restPower);
    Change c;
    c.levelDb = lufsOf(settled(moved)) - lufsOf(settled(rest));
    c.brightness = brightness(settled(moved)) / std::max(1.0, brightness(settled(rest))) - 1.0;
    c.vibratoCents = vibratoOf(moved, hz) - vibratoOf(rest, hz);
    c.vibratoDepthCents = std::sqrt(2.0) * vibratoOf(moved, hz);
    c.pitchCents = pitchCentreCents(movedPower, hzOf(kHeldKey)) - pitchCentreCents(restPower, hzOf(kHeldKey));
    c.peakDb = moved.peakDb();
    c.dipDb = deepestDipDb(moved, 0.3, 2.4);
    return c;
}

struct Controlled
{
    std::string name;
    double bendCents = 0.0;
    double bendDownCents = 0.0;
    Change wheel;
    Change pressure;
    // Pressure already held when the key goes down.
    Change pressureHeld;
};

std::ostream& operator<<(std::ostream& s, const Change& c)
{
    return s << c.levelDb << " dB, " << 100.0 * c.brightness << " % brightness, " << c.vibratoCents
             << " ct vibrato (depth " << c.vibratoDepthCents << " ct, pitch " << c.pitchCents << " ct, peak "
             << c.peakDb << " dBFS, dip " << c.dipDb << " dB)";
}

std::string table(const std::vector<Controlled>& all, bool withPressure)
{
    std::ostringstream s;
    s.precision(1);
    s << std::fixed;
    for (const Controlled& c : all)
    {
        s << "  " << c.name << ": bend " << c.bendCents << " and " << c.bendDownCents << " ct; wheel " << c.wheel;
        if (withPressure)
            s << "; pressure " << c.pressure << "; pressure held before the key " << c.pressureHeld;
        s << "\n";
    }
    return s.str();
}

constexpr uint8_t kController = 0xB0;
constexpr uint8_t kPressure = 0xD0;
constexpr uint8_t kPitchBend = 0xE0;
constexpr uint8_t kModulationWheel = 1;

class FactoryControls : public FactoryTypeTest
{
protected:
    Controlled measure(const FactoryPreset& preset, int type)
    {
        Controlled c;
        c.name = preset.name;
        const std::vector<ScoreNote> held = {{0.0, 2.4, kHeldKey, kStrong}};
        library.load(preset.id);
        const StereoTake rest = library.play(held, 2.4);
        library.load(preset.id);
        const StereoTake bent = library.play(held, 2.4, nullptr, {{0.0, kPitchBend, 0x7F, 0x7F}});
        c.bendCents = audiomeasure::spectralShiftCents(
            settledSpectrum(rest), settledSpectrum(bent), kRate, 60.0, 6000.0, -100.0, 1500.0);
        library.load(preset.id);
        const StereoTake bentDown = library.play(held, 2.4, nullptr, {{0.0, kPitchBend, 0x00, 0x00}});
        c.bendDownCents = audiomeasure::spectralShiftCents(
            settledSpectrum(rest), settledSpectrum(bentDown), kRate, 60.0, 6000.0, -1500.0, 100.0);
        library.load(preset.id);
        c.wheel = changeOf(rest, library.play(held, 2.4, nullptr, {{0.0, kController, kModulationWheel, 127}}));
        if (playedWithPressure(type))
        {
            library.load(preset.id);
            c.pressure = changeOf(rest, library.play(held, 2.4, nullptr, {{0.05, kPressure, 127}}));
            library.load(preset.id);
            c.pressureHeld = changeOf(rest, library.play(held, 2.4, nullptr, {{0.0, kPressure, 127}}));
        }
        return c;
    }
};

// A control on a held note of a pitched type must not chop its level either.
void expectMusical(const Change& c, const std::string& name, const std::string& what, bool heldNote)
{
    EXPECT_TRUE(c.audible()) << name << what << " changes nothing";
    EXPECT_LE(std::fabs(c.levelDb), kMaxControlLevelDb) << name << what << " jumps in level";
    EXPECT_LE(std::fabs(c.pitchCents), kMaxControlPitchCents) << name << what << " puts the note off its pitch";
    EXPECT_LE(c.peakDb, FactoryLibrary::kMaxPeakDb) << name << what << " clips";
    if (heldNote && kPulsingByDesign.count(name) == 0)
    {
        EXPECT_LE(c.dipDb, kMaxDipDb) << name << what << " chops the held note";
    }
    if (c.vibratoCents >= kAudibleVibratoCents && kUnpitched.count(name) == 0)
    {
        EXPECT_LE(c.vibratoDepthCents, kMaxVibratoDepthCents) << name << what << " swings the note off its pitch";
    }
}

} // namespace

TEST_P(FactoryControls, AnswerTheWheelsAndThePressure)
{
    const int type = GetParam();
    ASSERT_NE(library.plugin(), nullptr);
    if (!playedWithControls(type))
        GTEST_SKIP() << typeName(type) << " are not played with the wheels";
    const std::vector<FactoryPreset> presets = instrumentSounds();
    ASSERT_GE(presets.size(), 10u) << typeName(type);

    std::vector<Controlled> all;
    for (const FactoryPreset& preset : presets)
    {
        const Controlled c = measure(preset, type);
        all.push_back(c);
        const auto wide = kWideBends.find(c.name);
        if (kUnpitched.count(c.name) == 0)
        {
            EXPECT_NEAR(c.bendCents, wide != kWideBends.end() ? 100.0 * wide->second : kBendCents, kBendToleranceCents)
                << c.name << " bends the wrong way";
            EXPECT_NEAR(c.bendDownCents, -c.bendCents, kBendSymmetryCents) << c.name << " bends down further than up";
        }
        expectMusical(c.wheel, c.name, "'s modulation wheel", pitched(type));
        if (playedWithPressure(type))
        {
            expectMusical(c.pressure, c.name, "'s pressure", pitched(type));
            expectMusical(c.pressureHeld, c.name, "'s pressure held before the key", pitched(type));
        }
    }
    if (HasFailure() || std::getenv("TARN_FACTORY_FIGURES") != nullptr)
        std::cout << typeName(type) << "\n" << table(all, playedWithPressure(type));
}

INSTANTIATE_TEST_SUITE_P(Types, FactoryControls, ::testing::Range(0, FactoryLibrary::kTypeCount),
                         FactoryTypeTest::entryName);

namespace {

// A track's tone: a few harmonics, as an instrument's tone has, at about the
// library's loudness.
std::vector<float> trackTone(double seconds)
{
    std::vector<float> tone(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < tone.size(); ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin(2.0 * M_PI * kToneHz * h * t) / h;
        tone[i] = static_cast<float>(kTonePeak * v / 1.9);
    }
    return tone;
}

// The sound that gates the track from the keys, and how deep it closes
// between eighth notes at 120 bpm, each held for a sixteenth.
const char* const kGateSound = "Open_Gate";
constexpr double kEighthSeconds = 0.25;
constexpr double kMinGateDipDb = 12.0;

} // namespace

// The sounds made for the effect edition pass the track's audio, here a test
// tone, while a note is held, at the library's level, without clipping and in
// stereo; the instrument, given the same input, plays them as the effect does.
TEST(FactoryInputSounds, PassTheInputWhileANoteIsHeld)
{
    FactoryLibrary library;
    ASSERT_NE(library.plugin(), nullptr);
    const std::vector<FactoryPreset> presets = library.presetsOfSubBank(FactoryTypeTest::kInputSubBank);
    ASSERT_GE(presets.size(), 6u);

    constexpr double kSeconds = 3.5;
    constexpr double kNoteFrom = 0.5;
    constexpr double kNoteTo = 3.0;
    const std::vector<float> tone = trackTone(kSeconds);

    for (const bool effect : {true, false})
    {
        std::vector<Measured> all;
        for (const FactoryPreset& preset : presets)
        {
            if (effect)
                library.loadInEffect(preset.id);
            else
                library.load(preset.id);
            const StereoTake take = library.play({{kNoteFrom, kNoteTo - kNoteFrom, 60, kStrong}}, kSeconds, &tone);
            const StereoTake held = take.slice(kNoteFrom, kNoteTo);
            Measured m;
            m.name = std::string(effect ? "effect " : "instrument ") + preset.name;
            m.peakDb = take.peakDb();
            m.lufs = Loudness::integratedLufs(held.left, held.right, kRate);
            m.correlation = correlation(held);
            m.leanDb = audiomeasure::balanceDb(held.left, held.right);
            all.push_back(m);

            EXPECT_LE(m.peakDb, FactoryLibrary::kMaxPeakDb) << m.name;
            EXPECT_LE(std::fabs(m.leanDb), kMaxLeanDb) << m.name << " leans to a side";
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
}

// Given no input, the instrument plays the sounds made for the effect
// edition silent, or as the oscillator they blend under the input: a held
// key makes no sound of its own there.
TEST(FactoryInputSounds, WithoutInputTheInstrumentPlaysOnlyTheirBlendedOscillator)
{
    constexpr double kSilentDb = -60.0;
    FactoryLibrary library;
    ASSERT_NE(library.plugin(), nullptr);
    std::ostringstream figures;
    figures.precision(1);
    figures << std::fixed;
    for (const FactoryPreset& preset : library.presetsOfSubBank(FactoryTypeTest::kInputSubBank))
    {
        library.load(preset.id);
        const tarn::PresetRecord record = library.loadedRecord();
        if (record.ON_OSC1 >= 0.5f || record.ON_OSC2 >= 0.5f || record.ON_OSC3 >= 0.5f || record.ON_NOISE >= 0.5f)
            continue;
        const double peakDb = library.play({{0.5, 2.5, 60, kStrong}, {1.0, 2.0, 67, kFull}}, 3.5).peakDb();
        EXPECT_LE(peakDb, kSilentDb) << preset.name << " sounds with no input";
        figures << "  " << preset.name << ": peak " << peakDb << " dBFS with no input\n";
    }
    if (HasFailure() || std::getenv("TARN_FACTORY_FIGURES") != nullptr)
        std::cout << figures.str();
}

// The gate opens the track for each eighth note at 120 bpm and closes it
// audibly in the sixteenth between them.
TEST(FactoryInputSounds, TheGateClosesBetweenEighthNotes)
{
    FactoryLibrary library;
    ASSERT_NE(library.plugin(), nullptr);
    const std::vector<FactoryPreset> presets = library.presetsOfSubBank(FactoryTypeTest::kInputSubBank);
    const auto gate =
        std::find_if(presets.begin(), presets.end(), [](const FactoryPreset& p) { return p.name == kGateSound; });
    ASSERT_NE(gate, presets.end());

    constexpr int kNotes = 8;
    const double seconds = kEighthSeconds * (kNotes + 1);
    std::vector<ScoreNote> eighths;
    for (int i = 0; i < kNotes; ++i)
        eighths.push_back({kEighthSeconds * (i + 1), kEighthSeconds / 2.0, 60, kStrong});
    library.loadInEffect(gate->id);
    const std::vector<float> tone = trackTone(seconds);
    const StereoTake take = library.play(eighths, seconds, &tone);

    // The middle 40 ms of each held sixteenth against the last 40 ms before
    // the next note.
    constexpr double kLook = 0.04;
    double shallowest = 1e9;
    for (int i = 1; i < kNotes; ++i)
    {
        const double start = kEighthSeconds * i;
        const double open = audiomeasure::rmsDb(take.slice(start + 0.06, start + 0.06 + kLook).mono());
        const double closed =
            audiomeasure::rmsDb(take.slice(start + kEighthSeconds - kLook, start + kEighthSeconds).mono());
        shallowest = std::min(shallowest, open - closed);
    }
    EXPECT_GE(shallowest, kMinGateDipDb) << kGateSound << " hardly closes between eighth notes";
    if (HasFailure() || std::getenv("TARN_FACTORY_FIGURES") != nullptr)
        std::cout << kGateSound << " closes by " << shallowest << " dB between eighth notes\n";
}

} // namespace factory_controls_test
