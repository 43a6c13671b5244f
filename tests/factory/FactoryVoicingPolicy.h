// What the factory voicing, controls and playing tests share: the velocities
// and the keys they play, the level policy, which types are pitched and
// played as keys, the sounds meant to play evenly or to pulse, the measures
// of a take more than one of them reads (loudness, spectra, pitch centre,
// dips, stereo, brightness) and the table of one sound's figures.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/audio/Loudness.h"
#include "tests/support/soundmap/FactoryLibrary.h"

namespace factory_voicing {

using tarn::test::FactoryLibrary;
using tarn::test::Loudness;
using tarn::test::StereoTake;

constexpr double kRate = FactoryLibrary::kSampleRate;
constexpr int kStrong = 112;
constexpr int kFull = 127;
constexpr int kSoft = 40;
// The key one key is played on.
constexpr int kOneKey = 60; // C4

// Sounds meant to play at one level and colour whatever the velocity.
inline const std::set<std::string> kEvenByDesign = {
    "Chapel_Pipes", "Percussive_Organ", "Round_Organ", "Zenith_Hum", "Chord_Pulse", "Dark_Engine"};

// Sounds of no pitch among those played as keys.
inline const std::set<std::string> kUnpitched = {"Init_Noise"};

inline bool pitched(int type)
{
    return type != FactoryLibrary::kEffects && type != FactoryLibrary::kPercussion && type != FactoryLibrary::kSequences
           && type != FactoryLibrary::kUnnamed;
}

// Sounds that hold one pitch while a key is held: every sound of the pitched
// types, and the plain starting points but those of no pitch.
inline bool holdsAPitch(int type, const std::string& name)
{
    return pitched(type) || (type == FactoryLibrary::kUnnamed && kUnpitched.count(name) == 0);
}

// Sounds whose level is that of one held key: the pitched types and the
// plain starting points; the rest are levelled on their phrase.
inline bool playedAsKeys(int type) { return pitched(type) || type == FactoryLibrary::kUnnamed; }

inline double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

inline double lufsOf(const tarn::test::StereoTake& take)
{
    return tarn::test::Loudness::integratedLufs(take.left, take.right, kRate);
}

// The level policy: the library's loudness and the window around it.
constexpr double kTargetLufs = -18.0;
constexpr double kWindowLu = 3.5;
// A held note's deepest notch that recovers, at most.
constexpr double kMaxDipDb = 10.0;
// No single note leans more than this to a side.
constexpr double kMaxLeanDb = 3.0;

// The held note of the pitched types (A3, 220 Hz), and the length of the
// spectra taken of it.
constexpr int kHeldKey = 57;
constexpr size_t kSpectrumSize = 65536;

// Sounds whose point is a level that comes and goes while a note is held.
inline const std::set<std::string> kPulsingByDesign = {"Tremolo_Bows", "Glass_Harmonics", "Reed_Keys"};

inline double hzOf(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

inline double binHz() { return kRate / static_cast<double>(kSpectrumSize); }

// How alike the left and the right are: 1 for mono.
inline double correlation(const StereoTake& take)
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

// The power-weighted offset, in cents, of the energy near the harmonics of a
// quarter of the note's frequency (so octaves below the key count too) from
// those harmonics.
inline double pitchCentreCents(const std::vector<double>& power, double noteHz)
{
    constexpr double kWindowCents = 35.0;
    constexpr int kHarmonics = 20;
    return audiomeasure::harmonicSpread(power, kRate, noteHz / 4.0, kHarmonics, kWindowCents).centreCents;
}

// The deepest notch of the held note's level that recovers: each 50 ms
// frame against the lower of the loudest frames within a second before and a
// second after it. A decay does not recover and is no notch.
inline double deepestDipDb(const StereoTake& take, double from, double to)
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

// The level of the loudest bin within four of `hz`, in dB.
inline double harmonicDb(const std::vector<double>& power, double hz)
{
    const auto k = static_cast<size_t>(std::lround(hz / binHz()));
    double top = 0.0;
    for (size_t j = k - 4; j <= k + 4; ++j)
        top = std::max(top, power[j]);
    return 10.0 * std::log10(std::max(top, 1e-30));
}

// The spectral centroid, up to 16 kHz.
inline double brightness(const StereoTake& take)
{
    return audiomeasure::spectralCentroid(take.mono(), kRate, 4096, 16000.0);
}

// Whether the name says saw.
inline bool namedSaw(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("saw") != std::string::npos;
}

// One sound's figures, and their table for a failure or the figures' run.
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
    double offPitchShare = 0.0;
    double leanDb = 0.0;
    double speakerLossDb = 0.0;
    bool stereoEffects = false;
    std::vector<double> character;
};

inline std::string table(const std::vector<Measured>& all, bool withPitch)
{
    std::ostringstream s;
    s.precision(1);
    s << std::fixed;
    for (const Measured& m : all)
    {
        s << "  " << m.name << ": peak " << m.peakDb << " dBFS, " << m.lufs << " LUFS, correlation "
          << std::setprecision(2) << m.correlation << std::setprecision(1) << ", lean " << m.leanDb << " dB";
        if (withPitch)
            s << ", pitch " << m.pitchCents << " ct, off pitch " << 100.0 * m.offPitchShare << " %, dip " << m.dipDb
              << " dB, fixed partial " << m.fixedHz << " Hz";
        else if (m.pitchCents != 0.0)
            s << ", pitch " << m.pitchCents << " ct";
        if (m.parkedHz > 0.0)
            s << ", parked tone " << m.parkedHz << " Hz";
        if (namedSaw(m.name))
            s << ", second harmonic " << m.sawSecondDb << " dB";
        if (m.speakerLossDb != 0.0)
            s << ", 200 Hz high-pass takes " << m.speakerLossDb << " dB";
        s << "\n";
    }
    return s.str();
}

} // namespace factory_voicing
