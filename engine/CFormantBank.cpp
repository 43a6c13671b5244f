/*
 * Holds the band-pass bank's sample rate and period, one bandwidth shared by every band, and a
 * centre frequency for each band.
 */
#include "engine/CFormantBank.h"

#include <algorithm>

void CFormantBank::setSampleRate(float rate)
{
    sampleRate = rate;
    // A zero, negative or NaN rate gives a period of zero instead of dividing by it.
    samplePeriod = rate > 0.0f ? 1.0f / rate : 0.0f;
}

void CFormantBank::setBandwidth(float v)
{
    for (float& b : bandwidth)
        b = v;
}

// An out-of-range band index is clamped to the first or last band rather than refused.
void CFormantBank::setCentre(int32_t band, float hertz) { centre[std::clamp(band, 0, kBands - 1)] = hertz; }

void CFormantBank::process(float*, float*, int32_t)
{
    // Placeholder: leaves the signal dry.
}
