#include "engine/modules/filters/CFormantBank.h"

#include "engine/modules/dsp/FiniteOr.h"

#include <algorithm>
#include <cmath>

namespace {
// Output gain of each band: the higher formants are quieter (about 5 x 0.6^k).
constexpr float kBandGain[CFormantBank::kBands] = {5.0f, 3.0f, 1.8000002f, 1.0800002f, 0.6480001f};
// Wet mix glide per block.
constexpr float kMixGlide = 0.01f;
// Current coefficients move this far toward their targets every block.
constexpr float kCoefficientGlide = 0.5f;
// Band centres stay inside the audio band so the coefficients stay finite.
constexpr float kLowestCentre = 10.0f;
constexpr float kHighestCentreRatio = 0.45f;

// A non-finite state becomes 0, which restarts the band from silence. Adding and removing 1e-28
// through a volatile, which the compiler must keep, rounds away magnitudes far below that offset.
// Anything left at or below 1e-27 is then set to exactly 0, so a decaying tail ends at 0.
float flushed(float v)
{
    if (!std::isfinite(v))
        return 0.0f;
    volatile float shifted = v + 1e-28f;
    v = shifted - 1e-28f;
    return std::fabs(v) <= 1e-27f ? 0.0f : v;
}

} // namespace

void CFormantBank::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    sampleRate = rate;
    samplePeriod = 1.0f / rate;
}

void CFormantBank::setMix(float v)
{
    if (std::isfinite(v))
        mixTarget = std::clamp(v, 0.0f, 1.0f);
}

void CFormantBank::setBandwidth(float v)
{
    if (!std::isfinite(v))
        return;
    for (float& b : bandwidth)
        b = v;
}

float CFormantBank::getCentre(int32_t band) const { return centre[std::clamp(band, 0, kBands - 1)]; }

void CFormantBank::setCentre(int32_t band, float hertz)
{
    // An out-of-range band index edits band 0 or band 4 rather than being refused.
    const int32_t k = std::clamp(band, 0, kBands - 1);
    if (!std::isfinite(hertz))
        return;
    // The upper limit follows the current sample rate: 19845 Hz at 44100. For example, 1000 Hz at
    // 44100 gives w0 = 0.1425 rad.
    centre[k] = std::clamp(hertz, kLowestCentre, kHighestCentreRatio * sampleRate);
    const double w0 = 2.0 * M_PI * static_cast<double>(centre[k]) * static_cast<double>(samplePeriod);
    const double s = std::sin(w0);
    // Bandwidth is in tenths of an octave, so 0.05 x bandwidth is half the width in octaves.
    // Dividing every coefficient by 1 + alpha lets the recursion run without an a0 term.
    const double alpha = s * std::sinh(std::log(2.0) * 0.05 * static_cast<double>(bandwidth[k]) * w0 / s);
    const double n = 1.0 / (1.0 + alpha);
    targetB0[k] = static_cast<float>(alpha * n);
    targetB1[k] = 0.0f;
    targetB2[k] = static_cast<float>(-alpha * n);
    targetA1[k] = static_cast<float>(-2.0 * std::cos(w0) * n);
    targetA2[k] = static_cast<float>((1.0 - alpha) * n);
}

void CFormantBank::flushStates()
{
    for (int32_t k = 0; k < kBands; ++k)
    {
        leftX1[k] = flushed(leftX1[k]);
        leftX2[k] = flushed(leftX2[k]);
        leftY1[k] = flushed(leftY1[k]);
        leftY2[k] = flushed(leftY2[k]);
        rightX1[k] = flushed(rightX1[k]);
        rightX2[k] = flushed(rightX2[k]);
        rightY1[k] = flushed(rightY1[k]);
        rightY2[k] = flushed(rightY2[k]);
    }
}

void CFormantBank::process(float* left, float* right, int32_t count)
{
    if (left == nullptr || right == nullptr || count <= 0)
        return;
    flushStates();
    // One percent of the gap is closed per block, so after 100 blocks about 37% of a mix change
    // remains.
    mix += (mixTarget - mix) * kMixGlide;
    float gain[kBands];
    for (int32_t k = 0; k < kBands; ++k)
    {
        // Each block closes half the gap, so a centre change is 7/8 done after three blocks.
        b0[k] += (targetB0[k] - b0[k]) * kCoefficientGlide;
        b1[k] += (targetB1[k] - b1[k]) * kCoefficientGlide;
        b2[k] += (targetB2[k] - b2[k]) * kCoefficientGlide;
        a1[k] += (targetA1[k] - a1[k]) * kCoefficientGlide;
        a2[k] += (targetA2[k] - a2[k]) * kCoefficientGlide;
        // The mix is folded into the band gains once per block, so the sample loop multiplies each
        // band by a single number.
        gain[k] = mix * kBandGain[k];
    }
    const float dry = 1.0f - mix;
    for (int32_t i = 0; i < count; ++i)
    {
        const float xl = finiteOr(left[i], 0.0f);
        const float xr = finiteOr(right[i], 0.0f);
        float wetL = 0.0f;
        float wetR = 0.0f;
        for (int32_t k = 0; k < kBands; ++k)
        {
            const float yl = b0[k] * xl + b1[k] * leftX1[k] + b2[k] * leftX2[k] - a1[k] * leftY1[k] - a2[k] * leftY2[k];
            leftX2[k] = leftX1[k];
            leftX1[k] = xl;
            leftY2[k] = leftY1[k];
            leftY1[k] = yl;
            wetL += gain[k] * yl;
            const float yr =
                b0[k] * xr + b1[k] * rightX1[k] + b2[k] * rightX2[k] - a1[k] * rightY1[k] - a2[k] * rightY2[k];
            rightX2[k] = rightX1[k];
            rightX1[k] = xr;
            rightY2[k] = rightY1[k];
            rightY1[k] = yr;
            wetR += gain[k] * yr;
        }
        left[i] = dry * xl + wetL;
        right[i] = dry * xr + wetR;
    }
}
