// Every factory sound voiced and levelled as a browsing musician and a player
// hear it, through the built instrument, one ctest entry per type and test.
// Each sound plays a phrase of its type at a strong velocity (chords for
// polyphonic types, a strum for guitars, single lines for leads and basses,
// hits for percussion, a held chord for pads, strings and sequences, a held
// note for effects; a sound of a chordal type that plays one voice plays the
// leads' line): its sample peak stays at or under -1 dBFS. Its loudness (K-
// weighted and gated, in LUFS) lies near the library's target and near the
// other sounds of its type: one held key for the sounds played as keys, the
// phrase for the rest. One key is loud enough (but in the sounds named for
// a quiet key, which spend all their headroom on a full chord, a fast line,
// their phrase, a chord struck twice or a cluster), the library's middle key
// sits near the target, neither a full chord at full velocity nor a fast line
// at full velocity clips, the chord struck twice and a close cluster stay
// under full scale, a pitched sound's top octave does not fade away, and the
// phrase keeps its level from one fresh take to the next.
// Pitched types and sequences hold one note, in tune; pitched types also
// play a second: the held note is centred on its pitch and
// stays near it (no chorus swings it by semitones), does not collapse and
// recover (two oscillators beating), and no partial stays put from one note to
// the other; it sits in the middle unless the sound pans on purpose. Velocity
// changes every sound that is not even by design. No sound parks a tone above
// 16 kHz, effects are stereo, a sound named after the saw plays even
// harmonics, basses carry on small speakers, and neighbours of a type each
// have a character of their own. What the wheels, pressure and the track's
// input do is in FactoryControlsTest.cpp.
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

namespace factory_voicing_test {

using factory_voicing::binHz;
using factory_voicing::brightness;
using factory_voicing::correlation;
using factory_voicing::deepestDipDb;
using factory_voicing::harmonicDb;
using factory_voicing::hzOf;
using factory_voicing::kEvenByDesign;
using factory_voicing::kFull;
using factory_voicing::kHeldKey;
using factory_voicing::kMaxDipDb;
using factory_voicing::kMaxLeanDb;
using factory_voicing::kOneKey;
using factory_voicing::kPulsingByDesign;
using factory_voicing::kRate;
using factory_voicing::kSoft;
using factory_voicing::kSpectrumSize;
using factory_voicing::kStrong;
using factory_voicing::kTargetLufs;
using factory_voicing::kUnpitched;
using factory_voicing::kWindowLu;
using factory_voicing::lufsOf;
using factory_voicing::Measured;
using factory_voicing::medianOf;
using factory_voicing::namedSaw;
using factory_voicing::pitchCentreCents;
using factory_voicing::pitched;
using factory_voicing::playedAsKeys;
using factory_voicing::table;

// The level policy.
constexpr double kTypeSpreadLu = 5.0;
// One held key of a sound played as keys: at -20 LUFS or over, and the
// library's middle key near the target.
constexpr double kQuietestKeyLufs = -20.0;
constexpr double kMiddleKeyWindowLu = 1.5;
// A sound whose one key stays under -20 LUFS is levelled as loud as its
// loudest take allows: its full chord, fast line or phrase peaks within this
// of the ceiling.
constexpr double kHeadroomSpentDb = 1.0;
// An eight-note chord struck twice, the second time into the first one's
// release, and a close cluster of eight keys, both at full velocity, stay
// under full scale.
constexpr double kMaxHardChordPeakDb = 0.0;
// A pitched sound's key three octaves over C4 keeps within this of it.
constexpr int kTopKey = 96; // C7
constexpr double kMaxTopKeyFallDb = 15.0;

// Voicing.
constexpr double kMaxPitchOffsetCents = 3.0;
constexpr double kParkedHz = 16000.0;
constexpr double kMaxEffectCorrelation = 0.9;
constexpr double kMinSawSecondHarmonicDb = -3.0;
// A held note stays near its pitch: of the energy around its harmonics (up to
// 3 semitones off), at most this share lies more than 30 cents off them.
constexpr double kInTuneCents = 30.0;
constexpr double kOffPitchReachCents = 300.0;
constexpr double kMaxOffPitchShare = 0.1;
// Stereo: a note of a sound that neither pans on purpose nor passes the chorus
// or the delay (whose left and right differ) leans no more than 1 dB to a
// side (any note: kMaxLeanDb).
constexpr double kMaxCentredLeanDb = 1.0;
// Small speakers: a 200 Hz high-pass (fourth order) takes at most 6 dB from
// the middle bass line.
constexpr double kSpeakerCornerHz = 200.0;
constexpr double kMaxMedianSpeakerLossDb = 6.0;

// Velocity shapes level or brightness.
constexpr double kVelocityLevelDb = 3.0;
constexpr double kVelocityBrightness = 0.15;

// The second note of the pitched types, a tritone over the held one so that
// their harmonics do not meet below the partials looked at, and where the
// held note's spectrum starts.
constexpr int kSecondKey = 63;        // D#4
constexpr double kSpectrumFrom = 0.8; // seconds into the held note
// Sounds that move their voices across the stereo field on purpose.
const std::set<std::string> kPannedByDesign = {
    "Quiet_Orbit", "Slow_Motion_Strings", "Wide_Orchestra", "Tremolo_Keys", "Pizzicato_Section"};
// Sounds whose one key cannot reach -20 LUFS while their full chords (struck
// once or twice, and the cluster) and their fast line and phrase stay under
// their ceilings, each for the reason its recipe gives: a pluck, a stab or a
// struck key that falls away from its attack, voices that add up on a chord at
// full velocity, a chord struck again into a long release, turning vowels
// that swing the level, or a swell slower than the held key.
const std::set<std::string> kQuietKeyByDesign = {
    "Alto_Sax",      "Brass_Swell",    "Bright_Comp",       "Clavicle",     "Clean_Single",  "Crunch_Power",
    "Crystal_Pluck", "Electric_Tines", "Funk_Mute",         "Glass_Choir",  "Harbor_Lights", "Harmonic_Chime",
    "Harpsi_Quill",  "Init_Pad",       "Init_Pluck",        "Init_Vocal",   "Jazz_Hollow",   "Low_Tide",
    "Mellow_Poly",   "Nylon_String",   "Pizzicato_Section", "Reso_Chords",  "Short_Stab",    "Soft_Sweep",
    "Square_Stab",   "Steel_Acoustic", "Toy_Celeste",       "Tremolo_Keys", "Twelve_String", "Velvet_Tines"};
// The basses meant to sit under the band's range, felt more than heard.
const std::set<std::string> kTrueSubs = {"Rubber_Sub", "Deep_Pulse"};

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

// Eight notes over three octaves at full velocity, and sixteenth notes at
// 150 bpm up and down two octaves at full velocity.
std::vector<ScoreNote> fullChord()
{
    std::vector<ScoreNote> notes = chord(0.0, 2.0, {48, 55, 60, 64, 67, 71, 74, 79});
    for (ScoreNote& n : notes)
        n.velocity = kFull;
    return notes;
}

// The full chord struck, let go and struck again, and the eight keys from C4
// up, all at full velocity.
std::vector<ScoreNote> fullChordTwice()
{
    std::vector<ScoreNote> notes;
    for (const double start : {0.0, 1.25})
        for (ScoreNote n : fullChord())
        {
            n.start = start;
            n.length = 1.0;
            notes.push_back(n);
        }
    return notes;
}

std::vector<ScoreNote> cluster()
{
    std::vector<ScoreNote> notes;
    for (int key = 60; key < 68; ++key)
        notes.push_back({0.0, 2.0, key, kFull});
    return notes;
}

std::vector<ScoreNote> fastLine()
{
    std::vector<ScoreNote> notes = line(0.1, 0.09, {48, 52, 55, 60, 64, 67, 72, 76, 79, 76, 72, 67, 64, 60, 55, 52});
    for (ScoreNote& n : notes)
        n.velocity = kFull;
    return notes;
}

std::vector<double> spectrumOf(const StereoTake& take)
{
    return audiomeasure::powerSpectrum(take.slice(kSpectrumFrom, kSpectrumFrom + kSpectrumSize / kRate).mono(),
                                       kSpectrumSize);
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

// The level of the second harmonic against the third: 3.5 dB over it for a
// saw, and more behind a low-pass filter; far under it for a square.
double secondHarmonicDb(const std::vector<double>& power, double hz)
{
    return harmonicDb(power, 2.0 * hz) - harmonicDb(power, 3.0 * hz);
}

// The pitch of a sequence's steps, in cents: the held key arpeggiated over
// its octaves, the loudest of its first four harmonics followed frame by
// frame (a frame shorter than a step) and weighted by its level. Each step
// starts at a fresh phase, which a spectrum of the whole take would read as
// side bands around the harmonics.
double stepPitchCents(const StereoTake& held, const std::vector<double>& power)
{
    constexpr size_t kFrame = 2048;
    constexpr size_t kHop = 512;
    double loudestHz = hzOf(kHeldKey);
    double top = -1e300;
    for (int h = 1; h <= 4; ++h)
    {
        const double db = harmonicDb(power, h * hzOf(kHeldKey));
        if (db > top)
        {
            top = db;
            loudestHz = h * hzOf(kHeldKey);
        }
    }
    return audiomeasure::partialCentsByLevel(held.slice(0.5, 2.9).mono(), kRate, loudestHz, kFrame, kHop);
}
// What a sound is like, for telling neighbours apart: the spectrum of its
// held note in thirds of an octave (relative to their mean, down to 40 dB
// under the loudest) and its level in tenths of a second (relative to the
// loudest), both in dB.
std::vector<double> characterOf(const StereoTake& held)
{
    constexpr double kRangeDb = 40.0;
    std::vector<double> bands = audiomeasure::thirdOctaveLevelsDb(held.slice(0.05, 2.4).mono(), kRate);
    const double loudest = *std::max_element(bands.begin(), bands.end());
    double mean = 0.0;
    for (double& b : bands)
    {
        b = std::max(b, loudest - kRangeDb);
        mean += b;
    }
    mean /= static_cast<double>(bands.size());
    for (double& b : bands)
        b -= mean;
    std::vector<double> levels = audiomeasure::frameLevelsDb(held.mono(), static_cast<size_t>(0.1 * kRate));
    const double top = *std::max_element(levels.begin(), levels.end());
    for (double& l : levels)
        bands.push_back(std::max(l - top, -kRangeDb));
    return bands;
}

// The root-mean-square difference of two characters, in dB.
double characterDistance(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0.0;
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

// Neighbours that must not sound alike, and how far apart at least.
const std::vector<std::pair<std::string, std::string>> kNeighbours = {{"Init_Lead_Glide", "Init_Motion"},
                                                                      {"Solo_Violin", "Sul_Ponticello"},
                                                                      {"Bright_Section", "Trumpet_Lead"},
                                                                      {"Jazz_Hollow", "Nylon_String"},
                                                                      {"Bold_Saw", "Scream_Unison"}};
constexpr double kMinNeighbourDistanceDb = 3.0;

// Whether the held note still sounds where its spectrum is taken: within
// 40 dB of its loudest tenth of a second (a pluck has faded by then).
bool stillSounds(const StereoTake& held)
{
    const std::vector<double> levels = audiomeasure::frameLevelsDb(held.mono(), static_cast<size_t>(0.1 * kRate));
    const double loudest = *std::max_element(levels.begin(), levels.end());
    return audiomeasure::rmsDb(held.slice(kSpectrumFrom, kSpectrumFrom + 1.0).mono()) > loudest - 40.0;
}

class FactoryVoicing : public FactoryTypeTest
{
protected:
    Measured measure(const FactoryPreset& preset, int type)
    {
        Measured m;
        m.name = preset.name;
        library.load(preset.id);
        const tarn::PresetRecord record = library.loadedRecord();
        const Phrase phrase = phraseOf(type, record.POLY_ON >= 0.5f);
        m.stereoEffects = record.ON_CHORUS >= 0.5f || (record.ON_DELAI >= 0.5f && record.DRY_WET_DELAI > 0.0f);
        const StereoTake take = library.play(phrase.notes, phrase.seconds);
        m.peakDb = take.peakDb();
        m.lufs = lufsOf(take);
        m.correlation = correlation(take);
        if (type == FactoryLibrary::kBasses)
        {
            const StereoTake small{audiomeasure::highPassed(take.left, kRate, kSpeakerCornerHz, 4),
                                   audiomeasure::highPassed(take.right, kRate, kSpeakerCornerHz, 4)};
            m.speakerLossDb = m.lufs - lufsOf(small);
        }

        library.load(preset.id);
        const StereoTake held = library.play({{0.0, 3.0, kHeldKey, kStrong}}, 3.0);
        const std::vector<double> heldPower = spectrumOf(held);
        m.leanDb = audiomeasure::balanceDb(held.left, held.right);
        m.character = characterOf(held);
        library.load(preset.id);
        const StereoTake second = library.play({{0.0, 2.4, kSecondKey, kStrong}}, 2.4);
        const std::vector<double> secondPower = spectrumOf(second);
        m.parkedHz = parkedToneHz(heldPower, secondPower);
        if (namedSaw(preset.name))
            m.sawSecondDb = secondHarmonicDb(heldPower, hzOf(kHeldKey));
        if (type == FactoryLibrary::kSequences)
            m.pitchCents = stepPitchCents(held, heldPower);
        if (!pitched(type))
            return m;

        m.pitchCents = pitchCentreCents(heldPower, hzOf(kHeldKey));
        if (stillSounds(held))
            m.offPitchShare = audiomeasure::offPitchShare(
                heldPower, kRate, hzOf(kHeldKey) / 2.0, 2500.0, kInTuneCents, kOffPitchReachCents);
        m.dipDb = deepestDipDb(held, 0.3, 3.0);
        m.fixedHz = fixedPartialHz(heldPower, secondPower);
        return m;
    }
};

TEST_P(FactoryVoicing, LevelledAndVoicedAsTheirTypeIsPlayed)
{
    const int type = GetParam();
    ASSERT_NE(library.plugin(), nullptr);
    const std::vector<FactoryPreset> presets = instrumentSounds();
    ASSERT_GE(presets.size(), 10u) << typeName(type);

    std::vector<Measured> all;
    std::vector<double> speakerLosses;
    for (const FactoryPreset& preset : presets)
    {
        const Measured m = measure(preset, type);
        all.push_back(m);
        EXPECT_LE(m.peakDb, FactoryLibrary::kMaxPeakDb) << m.name << " clips its phrase";
        if (!playedAsKeys(type))
        {
            EXPECT_NEAR(m.lufs, kTargetLufs, kWindowLu) << m.name << " is off the library's loudness";
        }
        EXPECT_EQ(m.parkedHz, 0.0) << m.name << " parks a tone above 16 kHz";
        const bool dry = kPannedByDesign.count(m.name) == 0 && !m.stereoEffects;
        EXPECT_LE(std::fabs(m.leanDb), dry ? kMaxCentredLeanDb : kMaxLeanDb) << m.name << " leans to a side";
        if (namedSaw(m.name))
        {
            EXPECT_GE(m.sawSecondDb, kMinSawSecondHarmonicDb) << m.name << " is named a saw and plays no saw";
        }
        if (type == FactoryLibrary::kEffects)
        {
            EXPECT_LE(m.correlation, kMaxEffectCorrelation) << m.name << " is mono";
        }
        if (type == FactoryLibrary::kBasses && kTrueSubs.count(m.name) == 0)
            speakerLosses.push_back(m.speakerLossDb);
        if (type == FactoryLibrary::kSequences)
        {
            EXPECT_LE(std::fabs(m.pitchCents), kMaxPitchOffsetCents) << m.name << " is off its pitch";
        }
        if (!pitched(type))
            continue;
        EXPECT_LE(std::fabs(m.pitchCents), kMaxPitchOffsetCents) << m.name << " is off its pitch";
        EXPECT_LE(m.offPitchShare, kMaxOffPitchShare) << m.name << " swings off its pitch while held";
        if (kPulsingByDesign.count(m.name) == 0)
        {
            EXPECT_LE(m.dipDb, kMaxDipDb) << m.name << " collapses while held";
        }
        EXPECT_EQ(m.fixedHz, 0.0) << m.name << " keeps a partial under every note";
    }
    if (!playedAsKeys(type))
    {
        const auto [quietest, loudest] = std::minmax_element(
            all.begin(), all.end(), [](const Measured& a, const Measured& b) { return a.lufs < b.lufs; });
        EXPECT_LE(loudest->lufs - quietest->lufs, kTypeSpreadLu) << loudest->name << " against " << quietest->name;
    }
    if (type == FactoryLibrary::kBasses)
    {
        EXPECT_LE(medianOf(speakerLosses), kMaxMedianSpeakerLossDb) << "the basses vanish on small speakers";
    }
    for (const auto& [a, b] : kNeighbours)
    {
        const auto first = std::find_if(all.begin(), all.end(), [&](const Measured& m) { return m.name == a; });
        const auto second = std::find_if(all.begin(), all.end(), [&](const Measured& m) { return m.name == b; });
        if (first != all.end() && second != all.end())
        {
            EXPECT_GE(characterDistance(first->character, second->character), kMinNeighbourDistanceDb)
                << a << " sounds like " << b;
        }
    }
    if (HasFailure() || std::getenv("TARN_FACTORY_FIGURES") != nullptr)
    {
        std::cout << typeName(type) << "\n" << table(all, pitched(type));
        if (std::getenv("TARN_FACTORY_FIGURES") != nullptr)
            for (size_t i = 0; i < all.size(); ++i)
            {
                double nearest = 1e9;
                std::string name;
                for (size_t j = 0; j < all.size(); ++j)
                    if (j != i && characterDistance(all[i].character, all[j].character) < nearest)
                    {
                        nearest = characterDistance(all[i].character, all[j].character);
                        name = all[j].name;
                    }
                std::cout << "  nearest to " << all[i].name << ": " << name << " " << nearest << " dB\n";
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, FactoryVoicing, ::testing::Range(0, FactoryLibrary::kTypeCount),
                         FactoryTypeTest::entryName);

namespace {

// One key, the same key played softly, a full chord, a fast line and the
// type's phrase.
struct Keyed
{
    std::string name;
    double oneKeyLufs = Loudness::kSilentLufs;
    double velocityLevelDb = 0.0;
    double velocityBrightness = 0.0;
    double topKeyLufs = Loudness::kSilentLufs;
    double chordPeakDb = audiomeasure::kSilenceDb;
    double linePeakDb = audiomeasure::kSilenceDb;
    double phrasePeakDb = audiomeasure::kSilenceDb;
    double twicePeakDb = audiomeasure::kSilenceDb;
    double clusterPeakDb = audiomeasure::kSilenceDb;

    // The least headroom any take leaves under its ceiling.
    double headroomDb() const
    {
        return std::min(FactoryLibrary::kMaxPeakDb - std::max({chordPeakDb, linePeakDb, phrasePeakDb}),
                        kMaxHardChordPeakDb - std::max(twicePeakDb, clusterPeakDb));
    }
};

std::string table(const std::vector<Keyed>& all)
{
    std::ostringstream s;
    s.precision(1);
    s << std::fixed;
    for (const Keyed& k : all)
        s << "  " << k.name << ": one key " << k.oneKeyLufs << " LUFS, velocity " << kSoft << " to " << kStrong
          << " adds " << k.velocityLevelDb << " dB and " << 100.0 * k.velocityBrightness
          << " % brightness, full chord peak " << k.chordPeakDb << " dBFS, fast line peak " << k.linePeakDb
          << " dBFS, phrase peak " << k.phrasePeakDb << " dBFS, chord struck twice " << k.twicePeakDb
          << " dBFS, cluster " << k.clusterPeakDb << " dBFS, C7 " << k.topKeyLufs - k.oneKeyLufs << " dB\n";
    return s.str();
}

class FactoryKeys : public FactoryTypeTest
{
protected:
    Keyed measure(const FactoryPreset& preset, int type)
    {
        Keyed k;
        k.name = preset.name;
        library.load(preset.id);
        const StereoTake strong = library.play({{0.0, 2.5, kOneKey, kStrong}}, 2.5);
        k.oneKeyLufs = lufsOf(strong);
        library.load(preset.id);
        const StereoTake soft = library.play({{0.0, 2.5, kOneKey, kSoft}}, 2.5);
        k.velocityLevelDb = k.oneKeyLufs - lufsOf(soft);
        k.velocityBrightness = brightness(strong) / std::max(1.0, brightness(soft)) - 1.0;
        library.load(preset.id);
        k.chordPeakDb = library.play(fullChord(), 3.0).peakDb();
        library.load(preset.id);
        k.linePeakDb = library.play(fastLine(), 3.0).peakDb();
        library.load(preset.id);
        const Phrase phrase = phraseOf(type, library.loadedRecord().POLY_ON >= 0.5f);
        k.phrasePeakDb = library.play(phrase.notes, phrase.seconds).peakDb();
        library.load(preset.id);
        k.twicePeakDb = library.play(fullChordTwice(), 3.5).peakDb();
        library.load(preset.id);
        k.clusterPeakDb = library.play(cluster(), 3.0).peakDb();
        if (pitched(type))
        {
            library.load(preset.id);
            k.topKeyLufs = lufsOf(library.play({{0.0, 2.5, kTopKey, kStrong}}, 2.5));
        }
        return k;
    }
};

} // namespace

TEST_P(FactoryKeys, OneKeyCarriesAndFullVelocityDoesNotClip)
{
    const int type = GetParam();
    ASSERT_NE(library.plugin(), nullptr);
    const std::vector<FactoryPreset> presets = instrumentSounds();
    ASSERT_GE(presets.size(), 10u) << typeName(type);

    std::vector<Keyed> all;
    for (const FactoryPreset& preset : presets)
    {
        const Keyed k = measure(preset, type);
        all.push_back(k);
        EXPECT_LE(k.chordPeakDb, FactoryLibrary::kMaxPeakDb) << k.name << " clips a full chord at full velocity";
        EXPECT_LE(k.linePeakDb, FactoryLibrary::kMaxPeakDb) << k.name << " clips a fast line at full velocity";
        EXPECT_LE(k.twicePeakDb, kMaxHardChordPeakDb) << k.name << " clips a full chord struck twice";
        EXPECT_LE(k.clusterPeakDb, kMaxHardChordPeakDb) << k.name << " clips a cluster at full velocity";
        if (pitched(type))
        {
            EXPECT_LE(k.oneKeyLufs - k.topKeyLufs, kMaxTopKeyFallDb) << k.name << " fades three octaves up";
        }
        if (kEvenByDesign.count(k.name) == 0)
        {
            EXPECT_TRUE(k.velocityLevelDb >= kVelocityLevelDb || k.velocityBrightness >= kVelocityBrightness)
                << k.name << " does not follow the velocity";
        }
        if (!playedAsKeys(type))
            continue;
        EXPECT_LE(k.oneKeyLufs, kTargetLufs + kWindowLu) << k.name << ": one key is too loud";
        if (kQuietKeyByDesign.count(k.name) == 0)
        {
            EXPECT_GE(k.oneKeyLufs, kQuietestKeyLufs) << k.name << ": one key is too quiet";
        }
        else
        {
            // Named for a quiet key: as loud as its loudest take allows, and
            // still in need of the name.
            EXPECT_LE(k.headroomDb(), kHeadroomSpentDb)
                << k.name << " is quieter than its full chords, fast line and phrase allow";
            EXPECT_LT(k.oneKeyLufs, kQuietestKeyLufs) << k.name << "'s key carries: it needs no name";
        }
    }
    if (HasFailure() || std::getenv("TARN_FACTORY_FIGURES") != nullptr)
        std::cout << typeName(type) << "\n" << table(all);
}

INSTANTIATE_TEST_SUITE_P(Types, FactoryKeys, ::testing::Range(0, FactoryLibrary::kTypeCount),
                         FactoryTypeTest::entryName);

// Across the library, the middle one of the keys of every sound played as
// keys sits near the target.
TEST(FactoryKeys, TheLibrarysMiddleKeyIsNearTheTarget)
{
    FactoryLibrary library;
    ASSERT_NE(library.plugin(), nullptr);
    std::vector<double> keys;
    for (const FactoryPreset& preset : library.presets())
    {
        if (preset.subBank == FactoryTypeTest::kInputSubBank || !playedAsKeys(preset.type))
            continue;
        library.load(preset.id);
        keys.push_back(lufsOf(library.play({{0.0, 2.5, kOneKey, kStrong}}, 2.5)));
    }
    ASSERT_GE(keys.size(), 100u);
    EXPECT_NEAR(medianOf(keys), kTargetLufs, kMiddleKeyWindowLu);
    if (HasFailure() || std::getenv("TARN_FACTORY_FIGURES") != nullptr)
        std::cout << "middle key of " << keys.size() << " sounds: " << medianOf(keys) << " LUFS\n";
}

namespace {

// The type's phrase played in fresh instances from starting points a few
// hundred samples apart, as a reopened session or a second export plays it:
// its level stays within this from one take to the next. Each note starts its
// oscillators at a fresh phase, and a sound of few voices lets them run
// between notes, so two oscillators at one pitch or an octave apart must not
// add up to a level the phase decides.
constexpr int kTakes = 6;
constexpr double kLeadStepSeconds = 0.0071;
constexpr double kMaxTakeToTakeDb = 2.0;

} // namespace

TEST_P(FactoryKeys, ThePhraseKeepsItsLevelFromTakeToTake)
{
    const int type = GetParam();
    ASSERT_NE(library.plugin(), nullptr);
    std::ostringstream figures;
    figures.precision(1);
    figures << std::fixed;
    for (const FactoryPreset& preset : instrumentSounds())
    {
        std::vector<double> levels;
        for (int i = 0; i < kTakes; ++i)
        {
            library.load(preset.id);
            const Phrase phrase = phraseOf(type, library.loadedRecord().POLY_ON >= 0.5f);
            const double lead = kLeadStepSeconds * i * i;
            std::vector<ScoreNote> notes = phrase.notes;
            for (ScoreNote& n : notes)
                n.start += lead;
            const StereoTake take = library.play(notes, lead + phrase.seconds);
            levels.push_back(audiomeasure::rmsDb(take.slice(lead, lead + phrase.seconds).mono()));
        }
        const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
        EXPECT_LE(*high - *low, kMaxTakeToTakeDb) << preset.name << "'s level swings from one take to the next";
        figures << "  " << preset.name << ": " << *high - *low << " dB from take to take\n";
    }
    if (HasFailure() || std::getenv("TARN_FACTORY_FIGURES") != nullptr)
        std::cout << typeName(type) << "\n" << figures.str();
}

} // namespace factory_voicing_test
