#include "engine/modules/effects/CChorus.h"

#include "engine/modules/dsp/FiniteOr.h"
#include "engine/modules/dsp/OnePole.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr float kSmoothingMs = 4.0f;
constexpr float kStartRate = 0.015f;
// Rates of oscillators 2 and 3 relative to oscillator 1.
constexpr float kTap2Ratio = 0.707106f;
constexpr float kTap3Ratio = 0.707106f * 0.5f;
constexpr float kDenormal = 1e-37f;
constexpr int32_t kSpreadOscillator = 3;

float smoothingFor(float samplesPerMs) { return onePoleRate(static_cast<double>(kSmoothingMs) * samplesPerMs); }

} // namespace

int32_t CChorus::init(float rate, int32_t block, const float* sineTable)
{
    releaseBuffers();
    if (!std::isfinite(rate) || rate <= 0.0f)
        return 1;
    sampleRate = rate;
    samplesPerMs = rate * 0.001f;
    smoothing = smoothingFor(samplesPerMs);
    blockLength = block;
    wet = dry = wetTarget = dryTarget = 0.5f;
    if (line.init(rate, kLineMs) != 0)
        return releaseBuffers(), 1;
    line.setReadKind(DELAY_READ_QUADRATIC);
    for (auto& t : taps)
        if (t.init(kStartRate, rate, sineTable) != 0)
            return releaseBuffers(), 1;
    depth = depthTarget = 0.5f;
    baseDelay = baseDelayTarget = 5.0f;
    spread = 0.1f;
    tap1 = tap2 = tap3 = 0.0f;
    offsetLeft = offsetRight = 0.0f;
    tapMode = 0;
    initialised = 1;
    return 0;
}

void CChorus::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    sampleRate = rate;
    samplesPerMs = rate * 0.001f;
    smoothing = smoothingFor(samplesPerMs);
    line.setSampleRate(rate);
    for (auto& t : taps)
        t.setSampleRate(rate);
}

void CChorus::params(ModuleMessage& m, Code code)
{
    if (code != kSettings)
        return;
    if (std::isfinite(m.mix))
    {
        wetTarget = std::clamp(m.mix, 0.0f, 1.0f);
        dryTarget = 1.0f - wetTarget;
    }
    tapMode = m.tapMode == 0 ? 0 : (m.tapMode == 1 ? 1 : 2);
    if (std::isfinite(m.baseDelay))
        baseDelayTarget = std::clamp(m.baseDelay, 0.0f, kLineMs);
    if (std::isfinite(m.depth))
        depthTarget = std::clamp(m.depth, 0.0f, 1.0f);
    if (std::isfinite(m.rate))
    {
        taps[0].setRate(m.rate);
        taps[1].setRate(m.rate * kTap2Ratio);
        taps[2].setRate(m.rate * kTap3Ratio);
    }
    if (std::isfinite(m.spread))
        spread = 0.25f * m.spread;
    taps[kSpreadOscillator].setRate(m.spreadRate);
}

void CChorus::process(const float* inA, const float* inB, float* outLeft, float* outRight, int32_t count)
{
    if (inA == nullptr || inB == nullptr || outLeft == nullptr || outRight == nullptr || count <= 0)
        return;
    if (initialised == 0)
    {
        if (outLeft != inA)
            std::memmove(outLeft, inA, sizeof(float) * static_cast<size_t>(count));
        if (outRight != inB)
            std::memmove(outRight, inB, sizeof(float) * static_cast<size_t>(count));
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        wet += (wetTarget - wet) * smoothing;
        dry += (dryTarget - dry) * smoothing;
        depth += (depthTarget - depth) * smoothing;
        baseDelay += (baseDelayTarget - baseDelay) * smoothing;

        const float a = finiteOr(inA[i], 0.0f);
        const float b = finiteOr(inB[i], 0.0f);
        float m = (a + b) * 0.5f;
        if (std::fabs(m) < kDenormal)
            m = 0.0f;
        line.push(m);

        float sumLeft = line.read(tap1 * baseDelay + offsetLeft);
        float sumRight = line.read(tap1 * baseDelay + offsetRight);
        if (tapMode >= 1)
        {
            sumLeft += line.read(tap2 * baseDelay + offsetLeft);
            sumRight += line.read(tap2 * baseDelay + offsetRight);
        }
        if (tapMode == 2)
        {
            sumLeft += line.read(tap3 * baseDelay + offsetLeft);
            sumRight += line.read(tap3 * baseDelay + offsetRight);
        }

        if (tapMode == 2)
        {
            taps[2].advance();
            tap3 = taps[2].shaped(depth);
        }
        if (tapMode != 0)
        {
            taps[1].advance();
            tap2 = taps[1].shaped(depth);
        }
        taps[0].advance();
        tap1 = taps[0].shaped(depth);

        outLeft[i] = sumLeft * wet + a * dry;
        outRight[i] = sumRight * wet + b * dry;

        const float t = taps[kSpreadOscillator].advance();
        const float u = spread * 50.0f;
        offsetLeft = (t + 1.0f) * u;
        offsetRight = u - u * t;
    }
}

void CChorus::clear() { line.clear(); }

void CChorus::releaseBuffers()
{
    initialised = 0;
    line.release();
    for (auto& t : taps)
        t.release();
}
