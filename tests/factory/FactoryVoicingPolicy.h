// What the factory voicing tests share: the velocities and the key they play,
// which types are pitched and played as keys, the sounds meant to play
// evenly, and two measures of a take.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/support/audio/Loudness.h"
#include "tests/support/soundmap/FactoryLibrary.h"

namespace factory_voicing {

using tarn::test::FactoryLibrary;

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

} // namespace factory_voicing
