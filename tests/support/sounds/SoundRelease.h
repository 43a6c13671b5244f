// How long a sound's notes ring on once let go, from its record.
// Threads: pure; any.
#pragma once

#include <algorithm>
#include <cmath>

#include "plugin/params/ParamValueCurves.h"
#include "plugin/params/PresetRecord.h"

namespace tarn::test {

// The amplifier envelope's release in seconds: the decay time with the
// release switch on, else a tenth of it, 3.5 to 50 ms.
inline double releaseSeconds(const tarn::PresetRecord& record)
{
    constexpr double kShortestMs = 3.5;
    constexpr double kLongestShortMs = 50.0;
    float displayMs = 0.0f;
    const double decayMs = std::fabs(tarn::ParamValueCurves::vcaDecayCurve(record.TEMPS_DECAY_VCA, displayMs));
    const bool longRelease = record.ON_RELEASE >= 0.5f;
    const double ms = longRelease ? decayMs : std::clamp(0.1 * decayMs, kShortestMs, kLongestShortMs);
    return ms / 1000.0;
}

} // namespace tarn::test
