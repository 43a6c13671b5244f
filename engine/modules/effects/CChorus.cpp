#include "engine/modules/effects/CChorus.h"

#include "engine/modules/dsp/FiniteOr.h"
#include "engine/modules/dsp/OnePole.h"
#include "engine/modules/dsp/Vectors.h"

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

namespace {
// A run of samples whose pushes come before their reads.
constexpr int32_t kRun = DelayLine::kPushAhead;

// One run's per-sample values, from the serial pass for the passes that read
// the tables and the line. A tap's delay factor and the spread offsets of a
// sample serve the reads of the next, so theirs start with the previous
// run's last.
struct RunValues
{
    float dry[kRun];
    float wet[kRun];
    float usable[kRun]; // the depth, made usable
    float delay[kRun];
    float a[kRun];
    float b[kRun];
    float mono[kRun]; // what the line takes
    int32_t at[kRun]; // where the line holds the sample
    float phase[4][kRun];
    float tap[3][kRun + 1];
    float left[kRun + 1];
    float right[kRun + 1];
    float sumLeft[kRun];
    float sumRight[kRun];
};

// Whether a smoother's step (x += (goal - x) * rate) leaves x bit for bit as it is.
inline bool stays(float x, float goal, float rate)
{
    const float next = x + (goal - x) * rate;
    uint32_t before, after;
    std::memcpy(&before, &x, sizeof x);
    std::memcpy(&after, &next, sizeof next);
    return before == after;
}
} // namespace

struct ChorusRuns
{
    // One loop per tap count, so the per-sample loops carry no mode tests; an
    // initialised chorus has its line and tables, so the reads and the sweeps
    // skip their null checks too. A run of samples goes in passes: the serial
    // one (smoothing, input, pushes and the oscillators' phases), then the
    // oscillators' table reads and the line's reads, which no sample's result
    // feeds and so run side by side, then the mix. The run's values live in
    // a local, which the table and line reads cannot alias.
    template <int32_t kTaps>
    __attribute__((always_inline)) static inline void run(CChorus& c, const float* inA, const float* inB,
                                                          float* outLeft, float* outRight, int32_t count)
    {
        // The running state in locals, which the output stores cannot alias.
        float wetNow = c.wet;
        float dryNow = c.dry;
        float depthNow = c.depth;
        float delayNow = c.baseDelay;
        const float wetGoal = c.wetTarget;
        const float dryGoal = c.dryTarget;
        const float depthGoal = c.depthTarget;
        const float delayGoal = c.baseDelayTarget;
        const float rate = c.smoothing;
        const float u = c.spread * 50.0f;
        DelayLine::Position ring = c.line.position();
        ChorusOscillator::Sweep sweeps[3] = {c.taps[0].sweep(), c.taps[1].sweep(), c.taps[2].sweep()};
        ChorusOscillator::Sweep spreader = c.taps[kSpreadOscillator].sweep();
        RunValues r;
        r.tap[0][0] = c.tap1;
        r.tap[1][0] = c.tap2;
        r.tap[2][0] = c.tap3;
        r.left[0] = c.offsetLeft;
        r.right[0] = c.offsetRight;
        for (int32_t from = 0; from < count; from += kRun)
        {
            const int32_t n = std::min(kRun, count - from);
            for (int32_t i = 0; i < n; ++i)
            {
                const float a = finiteOr(inA[from + i], 0.0f);
                const float b = finiteOr(inB[from + i], 0.0f);
                r.a[i] = a;
                r.b[i] = b;
                float m = (a + b) * 0.5f;
                if (std::fabs(m) < kDenormal)
                    m = 0.0f;
                r.mono[i] = m;
            }
            ring.pushRun(r.mono, r.at, n);
            // A smoother whose step leaves it as it is stays so; with all four
            // there, the run's settings are constants.
            if (stays(wetNow, wetGoal, rate) && stays(dryNow, dryGoal, rate) && stays(depthNow, depthGoal, rate)
                && stays(delayNow, delayGoal, rate))
            {
                const float usable = ChorusOscillator::Sweep::usableDepth(depthNow);
                for (int32_t i = 0; i < n; ++i)
                {
                    r.wet[i] = wetNow;
                    r.dry[i] = dryNow;
                    r.usable[i] = usable;
                    r.delay[i] = delayNow;
                }
            }
            else
                for (int32_t i = 0; i < n; ++i)
                {
                    wetNow += (wetGoal - wetNow) * rate;
                    dryNow += (dryGoal - dryNow) * rate;
                    depthNow += (depthGoal - depthNow) * rate;
                    delayNow += (delayGoal - delayNow) * rate;
                    r.wet[i] = wetNow;
                    r.dry[i] = dryNow;
                    r.usable[i] = ChorusOscillator::Sweep::usableDepth(depthNow);
                    r.delay[i] = delayNow;
                }
            for (int32_t i = 0; i < n; ++i)
            {
                for (int32_t k = 0; k < kTaps; ++k)
                    r.phase[k][i] = sweeps[k].advancePhase();
                r.phase[3][i] = spreader.advancePhase();
            }
            for (int32_t k = 0; k < kTaps; ++k)
            {
                const ChorusOscillator::Sweep s = sweeps[k];
                for (int32_t i = 0; i < n; ++i)
                    r.tap[k][i + 1] = s.shapedAt(s.valueAt(r.phase[k][i]), r.usable[i]);
            }
            for (int32_t i = 0; i < n; ++i)
            {
                const float t = spreader.valueAt(r.phase[3][i]);
                r.left[i + 1] = (t + 1.0f) * u;
                r.right[i + 1] = u - u * t;
            }
            for (int32_t i = 0; i < n; ++i)
            {
                const float d = r.delay[i];
                const int32_t at = r.at[i];
                float sumLeft = ring.readQuadraticAt(r.tap[0][i] * d + r.left[i], at);
                float sumRight = ring.readQuadraticAt(r.tap[0][i] * d + r.right[i], at);
                if (kTaps >= 2)
                {
                    sumLeft += ring.readQuadraticAt(r.tap[1][i] * d + r.left[i], at);
                    sumRight += ring.readQuadraticAt(r.tap[1][i] * d + r.right[i], at);
                }
                if (kTaps == 3)
                {
                    sumLeft += ring.readQuadraticAt(r.tap[2][i] * d + r.left[i], at);
                    sumRight += ring.readQuadraticAt(r.tap[2][i] * d + r.right[i], at);
                }
                r.sumLeft[i] = sumLeft;
                r.sumRight[i] = sumRight;
            }
            for (int32_t i = 0; i < n; ++i)
            {
                outLeft[from + i] = r.sumLeft[i] * r.wet[i] + r.a[i] * r.dry[i];
                outRight[from + i] = r.sumRight[i] * r.wet[i] + r.b[i] * r.dry[i];
            }
            for (int32_t k = 0; k < kTaps; ++k)
                r.tap[k][0] = r.tap[k][n];
            r.left[0] = r.left[n];
            r.right[0] = r.right[n];
        }
        for (int32_t k = 0; k < kTaps; ++k)
            sweeps[k].value = sweeps[k].valueAt(sweeps[k].phase);
        spreader.value = spreader.valueAt(spreader.phase);
        c.wet = wetNow;
        c.dry = dryNow;
        c.depth = depthNow;
        c.baseDelay = delayNow;
        c.tap1 = r.tap[0][0];
        c.tap2 = r.tap[1][0];
        c.tap3 = r.tap[2][0];
        c.offsetLeft = r.left[0];
        c.offsetRight = r.right[0];
        c.line.setPosition(ring);
        for (int32_t k = 0; k < 3; ++k)
            c.taps[k].setSweep(sweeps[k]);
        c.taps[kSpreadOscillator].setSweep(spreader);
    }

    template <int32_t kTaps>
    static void plain(CChorus& c, const float* inA, const float* inB, float* outLeft, float* outRight, int32_t count)
    {
        run<kTaps>(c, inA, inB, outLeft, outRight, count);
    }

    // The same with AVX2's eight lanes (and no fused multiply-adds: the
    // rounding stays that of the plain build).
    template <int32_t kTaps>
    TARN_TARGET_WIDE_UNFUSED static void wide(CChorus& c, const float* inA, const float* inB, float* outLeft,
                                              float* outRight, int32_t count)
    {
        run<kTaps>(c, inA, inB, outLeft, outRight, count);
    }

    template <int32_t kTaps>
    static void pick(CChorus& c, const float* inA, const float* inB, float* outLeft, float* outRight, int32_t count)
    {
        vec::onPath(plain<kTaps>, wide<kTaps>, wide<kTaps>, c, inA, inB, outLeft, outRight, count);
    }
};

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
    case 0: ChorusRuns::pick<1>(*this, inA, inB, outLeft, outRight, count); break;
    case 1: ChorusRuns::pick<2>(*this, inA, inB, outLeft, outRight, count); break;
    default: ChorusRuns::pick<3>(*this, inA, inB, outLeft, outRight, count); break;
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
