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
    switch (tapMode)
    {
    case 0: run<1>(inA, inB, outLeft, outRight, count); break;
    case 1: run<2>(inA, inB, outLeft, outRight, count); break;
    default: run<3>(inA, inB, outLeft, outRight, count); break;
    }
}

// One loop per tap count, so the per-sample loop carries no mode tests; an
// initialised chorus has its line and tables, so the reads and the sweeps
// skip their null checks too.
template <int32_t kTaps>
void CChorus::run(const float* inA, const float* inB, float* outLeft, float* outRight, int32_t count)
{
    // The running state in locals, which the output stores cannot alias.
    float wetNow = wet;
    float dryNow = dry;
    float depthNow = depth;
    float delayNow = baseDelay;
    float t1 = tap1;
    float t2 = tap2;
    float t3 = tap3;
    float left = offsetLeft;
    float right = offsetRight;
    const float wetGoal = wetTarget;
    const float dryGoal = dryTarget;
    const float depthGoal = depthTarget;
    const float delayGoal = baseDelayTarget;
    const float rate = smoothing;
    const float u = spread * 50.0f;
    DelayLine::Position ring = line.position();
    ChorusOscillator::Sweep sweep1 = taps[0].sweep();
    ChorusOscillator::Sweep sweep2 = taps[1].sweep();
    ChorusOscillator::Sweep sweep3 = taps[2].sweep();
    ChorusOscillator::Sweep spreader = taps[kSpreadOscillator].sweep();
    for (int32_t i = 0; i < count; ++i)
    {
        wetNow += (wetGoal - wetNow) * rate;
        dryNow += (dryGoal - dryNow) * rate;
        depthNow += (depthGoal - depthNow) * rate;
        delayNow += (delayGoal - delayNow) * rate;
        const float a = finiteOr(inA[i], 0.0f);
        const float b = finiteOr(inB[i], 0.0f);
        float m = (a + b) * 0.5f;
        if (std::fabs(m) < kDenormal)
            m = 0.0f;
        ring.pushLive(m);
        float sumLeft = ring.readQuadratic(t1 * delayNow + left);
        float sumRight = ring.readQuadratic(t1 * delayNow + right);
        if (kTaps >= 2)
        {
            sumLeft += ring.readQuadratic(t2 * delayNow + left);
            sumRight += ring.readQuadratic(t2 * delayNow + right);
        }
        const float d = ChorusOscillator::Sweep::usableDepth(depthNow);
        if (kTaps == 3)
        {
            sumLeft += ring.readQuadratic(t3 * delayNow + left);
            sumRight += ring.readQuadratic(t3 * delayNow + right);
            sweep3.advanceLive();
            t3 = sweep3.shapedLive(d);
        }
        if (kTaps >= 2)
        {
            sweep2.advanceLive();
            t2 = sweep2.shapedLive(d);
        }
        sweep1.advanceLive();
        t1 = sweep1.shapedLive(d);
        outLeft[i] = sumLeft * wetNow + a * dryNow;
        outRight[i] = sumRight * wetNow + b * dryNow;
        const float t = spreader.advanceLive();
        left = (t + 1.0f) * u;
        right = u - u * t;
    }
    wet = wetNow;
    dry = dryNow;
    depth = depthNow;
    baseDelay = delayNow;
    tap1 = t1;
    tap2 = t2;
    tap3 = t3;
    offsetLeft = left;
    offsetRight = right;
    line.setPosition(ring);
    taps[0].setSweep(sweep1);
    taps[1].setSweep(sweep2);
    taps[2].setSweep(sweep3);
    taps[kSpreadOscillator].setSweep(spreader);
}

void CChorus::clear() { line.clear(); }

void CChorus::releaseBuffers()
{
    initialised = 0;
    line.release();
    for (auto& t : taps)
        t.release();
}
