// The waveform generator of one voice: the phase falling sample by sample,
// the frequency and width it follows, the edges it detects (its own wrap and
// fall, a master's restart) and executes late enough to insert each
// band-limited step whole, rewinding over the samples the step reaches; the
// steady runs between edges, which write the rings over whole stretches at
// once; and the triangle stage, which integrates the DC-free pulse along them.
// One file, so the per-sample calls of a voice's run stay inlinable.
#include "engine/modules/oscillators/COscillator.h"

#include "engine/modules/dsp/FiniteOr.h"
#include "engine/modules/dsp/LogisticMap.h"
#include "engine/modules/oscillators/OscillatorLimits.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {
// Adds a step of height a to count ring entries from first on (wrapping),
// entry first + i taking table value t[i]: the step's ringing before its
// instant (kAfter false), or after it less the full step (kAfter true). The
// saw's products are in double. Each entry is one independent sum, so the
// runs between wraps vectorise without changing a result.
template <bool kSaw, bool kAfter>
void addTaps(float* ring, int32_t first, const float* t, int64_t count, double a)
{
    const float af = static_cast<float>(a);
    while (count > 0)
    {
        const int32_t at = first & COscillator::kRingMask;
        const int64_t run = std::min<int64_t>(count, COscillator::kRingSize - at);
        float* r = ring + at;
        for (int64_t i = 0; i < run; ++i)
        {
            if constexpr (kSaw)
                r[i] += kAfter ? static_cast<float>(a * t[i] - a) : static_cast<float>(a * t[i]);
            else
                r[i] += kAfter ? af * t[i] - af : af * t[i];
        }
        t += run;
        first += static_cast<int32_t>(run);
        count -= run;
    }
}
} // namespace

using oscillator_limits::clampFrequency;
using oscillator_limits::kPitchHistory;
using oscillator_limits::kSemitoneCentre;
using oscillator_limits::saturateToInt;

float COscillator::semitoneRatio(float x) const
{
    if (!std::isfinite(x))
        return 1.0f;
    // The semitone at or below x: below the pitch a fraction interpolates
    // between the two semitones around it, as above it, instead of reaching
    // past the semitone nearer zero.
    const int32_t i = static_cast<int32_t>(std::clamp(std::floor(x), -120.0f, 119.0f));
    const float f = x - static_cast<float>(i);
    const float* t = semitoneTable + kSemitoneCentre;
    if (f == 0.0f)
        return t[i];
    return (1.0f - f) * t[i] + f * t[i + 1];
}

double COscillator::nextStartValue()
{
    startMap = logisticStep(startMap, 0.999);
    return startMap;
}

double COscillator::nextJitterValue()
{
    jitterMap = logisticStep(jitterMap, 0.98);
    return jitterMap;
}

void COscillator::gatherPitchInputs(int32_t v)
{
    pitchConstant = 1;
    float base = bendInput[v] != nullptr ? bendInput[v]->first() * static_cast<float>(bendRange) : 0.0f;
    for (const SignalPort* fm : fmInput[v].port)
        if (fm != nullptr)
            base += fm->first() * 24.0f;
    base = finiteOr(base, 0.0f);
    pitchBuffer[0] = base;
    const SignalPort* mod = modInput[v];
    if (mod == nullptr || mod->data == nullptr)
    {
        if (blockLength > 1 && pitchBuffer[1] != 0.0f)
        {
            std::fill(pitchStore, pitchBuffer, 0.0f);
            std::fill(pitchBuffer + 1, pitchBuffer + blockLength, 0.0f);
        }
        lastModBase[v] = base;
        return;
    }
    const float depth = modDepth[v];
    pitchBuffer[0] = finiteOr(mod->data[0] * depth + base, 0.0f);
    if (mod->controlRate == 0)
    {
        pitchConstant = 0;
        const int32_t n = std::min(blockLength, mod->blockLength > 0 ? mod->blockLength : blockLength);
        for (int32_t i = 1; i < n; ++i)
            pitchBuffer[i] = finiteOr(mod->data[i] * depth + base, 0.0f);
        for (int32_t i = n; i < blockLength; ++i)
            pitchBuffer[i] = pitchBuffer[n - 1];
        const int32_t back = std::min({quarter, mod->historyLength, kPitchHistory});
        for (int32_t i = 1; i <= back; ++i)
            pitchBuffer[-i] = finiteOr(mod->data[-i] * depth + lastModBase[v], 0.0f);
    }
    lastModBase[v] = base;
}

void COscillator::gatherWidthInputs(int32_t v) { pwmSum = finiteOr(pwmInput[v].sum(), 0.0f); }

bool COscillator::updateFrequency(int32_t v)
{
    const float low = triRingOn != 0 ? 0.2f : 0.02f;
    const float high = triRingOn != 0 ? 0.8f : 0.98f;
    widthTarget[v] = baseWidth[v] + pwmSum * 0.499f;
    float w = width[v];
    w -= (w - widthTarget[v]) * widthRate;
    w = std::clamp(finiteOr(w, 0.5f), low, high);
    bool update;
    if (restart[v] != 0)
    {
        w = std::clamp(finiteOr(widthTarget[v], 0.5f), low, high);
        update = false;
    }
    else if (std::fabs(w - widthTarget[v]) > 0.001f)
        update = true;
    else
    {
        w = std::clamp(finiteOr(widthTarget[v], 0.5f), low, high);
        update = false;
    }
    width[v] = w;

    float f = frequencyTarget[v];
    if (pitchConstant != 0)
    {
        const float s = pitchBuffer[0];
        if (s != 0.0f)
            f *= semitoneRatio(s);
    }
    else
    {
        f *= semitoneRatio(pitchBuffer[std::clamp(runCounter, -kPitchHistory, blockLength - 1)]);
        update = true;
    }
    f = clampFrequency(f);
    const bool changed = f != frequency[v];
    if (changed)
    {
        frequency[v] = f;
        frequencyChanged[v] = 1;
    }
    if (edgeState[v] == 0)
    {
        widthChanged[v] = 0;
        syncMode[v] = syncModeParam[v];
        if (width[v] != latchedWidth[v])
            widthChanged[v] = 1;
        // A restart always sets up the cycle, even when the new pitch equals the old one.
        if (changed || restart[v] != 0)
        {
            frequencyChanged[v] = 0;
            const float oldInverse = inverseFrequency[v];
            const int64_t oldPeriod = period[v];
            const int64_t oldWidthPos = widthPos[v];
            const bool restarting = restart[v] != 0;
            inverseFrequency[v] = 1.0f / f;
            if (restarting)
            {
                latchedWidth[v] = width[v];
                widthChanged[v] = 0;
            }
            updatePeriod(v);
            if (!restarting)
                keepCentreMidCycle(v, oldPeriod, oldWidthPos, oldInverse);
        }
    }
    return update;
}

void COscillator::updatePeriod(int32_t v)
{
    // 64-bit cycle positions: the slowest reachable pitches need more than 2^31 sub-steps.
    const float n = inverseFrequency[v] * static_cast<float>(subStepRate) + 0.5f;
    int64_t periodSteps = static_cast<int64_t>(n);
    // At least one sample per cycle: a shorter cycle needs more than one wrap per
    // sample, and the phase would run far out of its range and stay there.
    if (periodSteps < phases)
        periodSteps = phases;
    // The slow drift retunes every block, but mostly by less than a sub-step:
    // the division is needed only when the period's length changes.
    if (periodSteps != period[v])
    {
        period[v] = periodSteps;
        inversePeriod[v] = 1.0 / static_cast<double>(periodSteps);
    }
    phaseStep[v] = phases * inversePeriod[v];
    wrapThreshold[v] = phaseStep[v] * 0.5 - 0.5;
    widthPos[v] = static_cast<int64_t>(static_cast<float>(periodSteps) * latchedWidth[v] + 0.5f);
    fallThreshold[v] = 0.5 - static_cast<double>(widthPos[v]) * inversePeriod[v] + phaseStep[v] * 0.5;
    if (restart[v] != 0)
    {
        started[v] = 1;
        restart[v] = 0;
        triWarmup[v] = 4 * quarter;
        phase[v] = 0.5 - nextStartValue();
        if (fallThreshold[v] <= phase[v])
        {
            highHalf[v] = 1;
            pulseLevel[v] = unipolarPulse != 0 ? 0.0f : 0.5f;
            triPulseLevel[v] = (1.0f - width[v]) * 0.5f;
        }
        else
        {
            highHalf[v] = 0;
            pulseLevel[v] = unipolarPulse != 0 ? -1.0f : -0.5f;
            triPulseLevel[v] = -0.5f * width[v];
        }
        edgeMarker[v] = -1;
        cyclePos[v] = static_cast<int64_t>((0.5 - phase[v]) * static_cast<double>(periodSteps) + 0.5);
    }
}

void COscillator::insertStep(float* ring, double a, int64_t g, int64_t e, bool sawPrecision)
{
    // The taps are the table entries j, j -/+ phases, ... of one phase, read
    // from that phase's contiguous column: before the instant from entry j
    // down to the first above 0, into the ring back from prevWritePos; after
    // it from entry j up to the last below length, forward from writePos.
    // For j >= 0 its phase is j & (phases - 1) and its tap j >> phaseShift.
    const int64_t length = table->length;
    const int64_t mask = phases - 1;
    int64_t j = std::min(g - phases + e, length - 1);
    if (j > 0)
    {
        const int64_t lowest = (j & mask) == 0 ? 1 : 0;
        const int64_t count = (j >> phaseShift) - lowest + 1;
        const float* t = table->column(j & mask) + lowest;
        const int32_t first = prevWritePos - static_cast<int32_t>(count - 1);
        if (sawPrecision)
            addTaps<true, false>(ring, first, t, count, a);
        else
            addTaps<false, false>(ring, first, t, count, a);
    }
    j = std::max<int64_t>(g + e, 0);
    const int64_t p = j & mask;
    const int64_t count = ((length - p + mask) >> phaseShift) - (j >> phaseShift);
    if (count > 0)
    {
        const float* t = table->column(p) + (j >> phaseShift);
        if (sawPrecision)
            addTaps<true, true>(ring, writePos, t, count, a);
        else
            addTaps<false, true>(ring, writePos, t, count, a);
    }
}

void COscillator::cycleJitter(int32_t v, double& h, double& m)
{
    struct JitterBand
    {
        float below; // Hz
        float cycle; // share of the saw jump
        float step;  // share of the pulse step
    };
    static constexpr JitterBand kBands[5] = {
        {32.0f, 0.014f, 0.006f},
        {65.0f, 0.008f, 0.003f},
        {130.0f, 0.005f, 0.002f},
        {1000.0f, 0.004f, 0.001f},
        {1500.0f, 0.002f, 0.0005f},
    };
    float c = 0.0f;
    float d = 0.0f;
    for (const JitterBand& band : kBands)
        if (frequency[v] < band.below)
        {
            c = band.cycle;
            d = band.step;
            break;
        }
    if (jitterToggle[v] == 1)
    {
        jitterToggle[v] = 0;
        const double x = nextJitterValue();
        jitterWalk += static_cast<float>(((1.0 - 2.0 * x) - jitterWalk) * 0.25);
        m *= static_cast<float>(1.0f - jitterWalk * c);
        h *= 1.0f - jitterWalk * d;
    }
    else
    {
        jitterToggle[v] = 1;
        m *= 1.0f + jitterWalk * c;
        h *= 1.0f + jitterWalk * d;
    }
}

void COscillator::executeEdge(int32_t v, int64_t f, double m, double h, double l, int64_t e, int32_t r, bool cycleStart)
{
    float* saw = sawOf(v);
    float* pulse = pulseOf(v);
    float* triPulse = triPulseOf(v);
    int32_t* sync = syncOf(v);

    edgeMarker[v] = writePos;
    cyclePos[v] = static_cast<int64_t>(static_cast<double>(period[v]) * (0.5 - phase[v]) + 0.5) - f;
    if (!cycleStart)
    {
        if (pulseRingOn != 0)
            insertStep(pulse, h, cyclePos[v], e, false);
        if (triRingOn != 0)
            insertStep(triPulse, l, cyclePos[v], e, false);
    }
    else
    {
        if (lowFrequency[v] == 0)
            cycleJitter(v, h, m);
        if (sawRingOn != 0)
            insertStep(saw, m, cyclePos[v], e, true);
        if (pulseRingOn != 0)
            insertStep(pulse, h, cyclePos[v], e, false);
        if (triRingOn != 0)
            insertStep(triPulse, l, cyclePos[v], e, false);
    }
    phase[v] += m;
    edgeState[v] = 0;
    pulseLevel[v] += static_cast<float>(h);
    triPulseLevel[v] += static_cast<float>(l);

    // The rewind over the last r samples runs on locals: the ring stores could
    // alias the members, which would otherwise be reloaded every sample.
    if (r > 0)
    {
        const double step = phaseStep[v];
        const int64_t subSteps = phases;
        const float level = pulseLevel[v];
        const float triLevel = triPulseLevel[v];
        const bool sawOn = sawRingOn != 0;
        const bool pulseOn = pulseRingOn != 0;
        const bool triOn = triRingOn != 0;
        double ph = phase[v];
        int64_t cycle = cyclePos[v];
        int32_t at = writePos;
        int32_t before = prevWritePos;
        for (int32_t i = 0; i < r; ++i)
        {
            ph = static_cast<float>(ph + step);
            cycle -= subSteps;
            at = before;
            before = (before - 1) & kRingMask;
            if (sawOn)
                saw[at] -= static_cast<float>(ph);
            sync[at] = saturateToInt(cycle);
            if (pulseOn)
                pulse[at] -= level;
            if (triOn)
                triPulse[at] -= triLevel;
        }
        phase[v] = ph;
        cyclePos[v] = cycle;
        writePos = at;
        prevWritePos = before;
        runCounter -= r;
        currentHistory = (currentHistory - r) & kRingMask;
    }

    if (cycleStart)
    {
        const double oldInverse = inversePeriod[v];
        const bool restarting = restart[v] != 0;
        const int64_t oldPeriod = period[v];
        const int64_t oldWidthPos = widthPos[v];
        const float oldFrequency = inverseFrequency[v];
        const float oldWidth = latchedWidth[v];
        if (widthChanged[v] != 0)
        {
            frequencyChanged[v] = 0;
            latchedWidth[v] = width[v];
            widthChanged[v] = 0;
            inverseFrequency[v] = 1.0f / frequency[v];
            triPulseLevel[v] = (1.0f - width[v]) * 0.5f;
            updatePeriod(v);
        }
        if (frequencyChanged[v] != 0)
        {
            frequencyChanged[v] = 0;
            inverseFrequency[v] = 1.0f / frequency[v];
            updatePeriod(v);
        }
        // The rewind walked the phase back over the re-rendered samples with
        // the old period's step, but they go on with the new one: measured in
        // the old period, the cycle's start would be moved by the rewound
        // part of a sample, which after a large drop lengthens the first cycle
        // by many samples. The phase is set to where the new period puts it.
        if (!restarting && pitchConstant != 0 && inversePeriod[v] != oldInverse)
            phase[v] += static_cast<double>(cyclePos[v]) * (oldInverse - inversePeriod[v]);
        if (!restarting)
            keepCentreAtCycleStart(v, oldPeriod, oldWidthPos, oldFrequency, oldWidth);
    }
}

int32_t COscillator::masterSync(int32_t v, int32_t index) const
{
    const SignalPort* master = syncInput[v];
    if (master == nullptr || master->syncData == nullptr || index < -master->historyLength
        || index >= master->blockLength)
        return kNoSync;
    return master->syncData[index];
}

COscillator::TriangleRun COscillator::loadTriangle(int32_t v) const
{
    const float coef = lowFrequency[v] != 0 ? triCoefSlow : triCoef;
    return {triIntegral[v],
            triScale[v],
            triPrevScale[v],
            triWidth[v],
            triInvFreq[v],
            triHighPassState[v],
            triReadPos,
            coef,
            1.0f - coef,
            triSawGain,
            sampleRate,
            2 * quarter,
            voiceRings(v)};
}

void COscillator::storeTriangle(int32_t v, const TriangleRun& t)
{
    triIntegral[v] = t.integral;
    triScale[v] = t.scale;
    triPrevScale[v] = t.prevScale;
    triWidth[v] = t.width;
    triInvFreq[v] = t.inverseFrequency;
    triHighPassState[v] = t.highPass;
    triReadPos = t.readPos;
}

// Reads and writes only through the run's own fields, which the ring stores
// cannot alias, so a steady run keeps them all in registers. kReadHistory
// false: the history entry read would be one this run wrote, whose width and
// frequency the run already follows. kCheckFinite false: the caller tests the
// run's end state instead (see runSteadyPasses).
template <bool kReadHistory, bool kCheckFinite>
__attribute__((always_inline)) inline void COscillator::triangleSample(TriangleRun& t, int32_t at, int32_t history)
{
    triangleSampleAt<kReadHistory, kCheckFinite>(t, at, t.readPos, (history - t.lookBack) & kRingMask);
    t.readPos = (t.readPos + 1) & kRingMask;
}

// One sample at ring position at, reading the rings at readAt and the history
// at back; the caller moves the read position on.
template <bool kReadHistory, bool kCheckFinite>
__attribute__((always_inline)) inline void COscillator::triangleSampleAt(TriangleRun& t, int32_t at, int32_t readAt,
                                                                         int32_t back)
{
    if (kReadHistory)
    {
        const float w = std::clamp(ring(t.rings, kWidthRing)[back], 0.2f, 0.8f);
        const float r = ring(t.rings, kInverseRing)[back];
        if (w != t.width || r != t.inverseFrequency)
        {
            const double s = 1.0 / ((1.0 - w) * w * 0.5 * t.sampleRate * r);
            t.integral = t.prevScale * t.integral / s;
            t.scale = t.prevScale = s;
            t.width = w;
            t.inverseFrequency = r;
        }
    }
    t.integral += ring(t.rings, kTriPulseRing)[readAt];
    if (kCheckFinite && !std::isfinite(t.integral))
        t.integral = 0.0;
    const float x = static_cast<float>((ring(t.rings, kSawRing)[readAt] + 0.5f) * t.sawGain + t.integral * t.scale);
    float state = x * t.inputCoef + t.coef * t.highPass;
    if (std::fabs(state) < 1e-37f)
        state = 0.0f;
    t.highPass = state;
    ring(t.rings, kTriRing)[at] = -(x - state);
}

// A settled run of samples from ring position at0 and history position
// history0, with the integral's finiteness test, over rings already written.
// From the history delay on, the entries read are this run's own. Works on a
// copy, which the ring stores cannot alias.
COscillator::TriangleRun COscillator::triangleRun(TriangleRun t, int32_t at0, int32_t history0, int32_t length)
{
    const int32_t reading = std::min(length, t.lookBack + 1);
    for (int32_t k = 0; k < reading; ++k)
        triangleSample<true, true>(t, (at0 + k) & kRingMask, (history0 + k) & kRingMask);
    for (int32_t k = reading; k < length; ++k)
        triangleSample<false, true>(t, (at0 + k) & kRingMask, (history0 + k) & kRingMask);
    return t;
}

void COscillator::triangleStep(int32_t v)
{
    float* tri = triOf(v);
    if (triWarmup[v] >= 2)
    {
        tri[writePos] = 0.0f;
        --triWarmup[v];
        triHighPassState[v] = 0.0f;
        return;
    }
    if (triWarmup[v] == 1)
    {
        const int32_t back = (currentHistory - 2 * quarter) & kRingMask;
        const float w = std::clamp(widthHistoryOf(v)[back], 0.2f, 0.8f);
        const float r = inverseHistoryOf(v)[back];
        const double p = static_cast<double>(phases);
        triWarmup[v] = 0;
        triScale[v] = triPrevScale[v] = 1.0 / ((1.0 - w) * w * 0.5 * sampleRate * r);
        triWidth[v] = w;
        triInvFreq[v] = r;
        const double g = static_cast<double>(cycleHistoryOf(v)[back]);
        const double wp = static_cast<double>(widthPosHistoryOf(v)[back]);
        triIntegral[v] =
            g > wp ? 0.5 / triScale[v] - (g - wp) / p * w * 0.5 : g / p * (1.0 - w) * 0.5 - 0.5 / triScale[v];
    }
    TriangleRun t = loadTriangle(v);
    triangleSample<true, true>(t, writePos, currentHistory);
    storeTriangle(v, t);
}

// A steady run of a voice with the triangle on while it is unsettled (in its
// warm-up, or with an edge marked for re-rendering), sample by sample. Returns
// true when it stops because it has become settled, so the rest of the block
// can go on in passes.
template <bool kSaw, bool kPulse>
bool COscillator::runUnsettledTriangle(int32_t v)
{
    // The running state lives in locals, which the ring stores cannot alias.
    TriangleRun triangle = loadTriangle(v);
    float* const rings = triangle.rings;
    float* saw = ring(rings, kSawRing);
    float* pulse = ring(rings, kPulseRing);
    float* triPulse = ring(rings, kTriPulseRing);
    int32_t* sync = syncOf(v);
    float* inverseHistory = ring(rings, kInverseRing);
    float* widthHistoryLane = ring(rings, kWidthRing);
    int64_t* cycleHistory = cycleHistoryOf(v);
    int64_t* widthPosHistoryLane = widthPosHistoryOf(v);
    const double step = phaseStep[v];
    const double threshold = highHalf[v] == 1 ? fallThreshold[v] : wrapThreshold[v];
    const float level = pulseLevel[v];
    const float triLevel = triPulseLevel[v];
    const float inverse = inverseFrequency[v];
    const float latched = latchedWidth[v];
    const int64_t widthAt = widthPos[v];
    const int32_t mask = kRingMask;
    const int32_t end = blockLength;
    const int64_t subSteps = phases;
    double ph = phase[v];
    int64_t cycle = cyclePos[v];
    int32_t marker = edgeMarker[v];
    int32_t at = writePos;
    int32_t previous = prevWritePos;
    int32_t history = currentHistory;
    int32_t count = runCounter;
    // Samples past the threshold only count towards the delayed edge until it executes.
    int32_t pending = pendingCount[v];
    int32_t edge = edgeState[v];
    const int32_t delay = quarter;
    bool settledNow = false;
    while (count < end)
    {
        const double next = ph - step;
        if (next <= threshold)
        {
            if (pending + 1 > delay)
                break; // the edge executes: the general path takes this sample
            ++pending;
            edge = 1;
        }
        ph = next;
        cycle += subSteps;
        if (kSaw)
            saw[at] += static_cast<float>(ph);
        if (kPulse)
            pulse[at] += level;
        triPulse[at] += triLevel;
        sync[at] = saturateToInt(cycle);
        // Re-rendered samples after a marked edge are not integrated twice.
        if (marker < 0 || marker == at)
        {
            if (triWarmup[v] == 0)
                triangleSample<true, true>(triangle, at, history);
            else
            {
                storeTriangle(v, triangle);
                writePos = at;
                currentHistory = history;
                triangleStep(v);
                triangle = loadTriangle(v);
            }
        }
        if (marker == at)
            marker = -1;
        ++count;
        previous = at;
        at = (at + 1) & mask;
        // Only the triangle reads the history; switching it on restarts the
        // voice, whose warm-up rewrites the history before the first read.
        inverseHistory[history] = inverse;
        widthHistoryLane[history] = latched;
        cycleHistory[history] = cycle;
        widthPosHistoryLane[history] = widthAt;
        history = (history + 1) & mask;
        if (marker < 0 && triWarmup[v] == 0)
        {
            settledNow = true;
            break;
        }
    }
    storeTriangle(v, triangle);
    pendingCount[v] = pending;
    edgeState[v] = edge;
    phase[v] = ph;
    cyclePos[v] = cycle;
    edgeMarker[v] = marker;
    writePos = at;
    prevWritePos = previous;
    currentHistory = history;
    runCounter = count;
    return settledNow;
}

// A settled steady run. Within it the phase falls by one step a sample, so
// its value k samples on is taken in closed form (the start less k steps),
// which gives the run's length before any sample is written: the samples down
// to the threshold, then as many as the pending edge may still wait. Every
// decision is made on those values, and the last of them is the phase the
// general path goes on from. Without the triangle each ring is then written
// over the whole run at once; with it, only once it is settled (past its
// warm-up, no marked edge), one loop writes the rings along the triangle's
// chains. Without it a marked edge is simply passed.
template <bool kSaw, bool kPulse, bool kTri>
void COscillator::runSteadyPasses(int32_t v)
{
    TriangleRun triangle = loadTriangle(v);
    float* const rings = triangle.rings;
    float* saw = ring(rings, kSawRing);
    float* pulse = ring(rings, kPulseRing);
    float* triPulse = ring(rings, kTriPulseRing);
    int32_t* sync = syncOf(v);
    float* inverseHistory = ring(rings, kInverseRing);
    float* widthHistoryLane = ring(rings, kWidthRing);
    const double step = phaseStep[v];
    const double threshold = highHalf[v] == 1 ? fallThreshold[v] : wrapThreshold[v];
    const int32_t delay = quarter;
    const int32_t at0 = writePos;
    const int32_t history0 = currentHistory;
    const int64_t cycle0 = cyclePos[v];
    const int64_t subSteps = phases;
    const double ph0 = phase[v];
    const int32_t room = std::min(blockLength - runCounter, kRingSize);
    auto phaseAt = [ph0, step](int32_t k) { return ph0 - static_cast<double>(k) * step; };

    // The first sample at or below the threshold (room + 1 if none is in
    // reach): estimated from the sub-steps left to it (a step is phases
    // sub-steps of the period's), then moved to where the closed-form values
    // themselves cross (they fall monotonically with k). A phase that is not a
    // number crosses nowhere, as in a sample-by-sample test.
    int32_t crossing = room + 1;
    const double toThreshold = (ph0 - threshold) * static_cast<double>(period[v]);
    if (toThreshold < static_cast<double>(room * subSteps))
        crossing = toThreshold < 0.0 ? 1 : static_cast<int32_t>(static_cast<int64_t>(toThreshold) >> phaseShift) + 1;
    while (crossing > 1 && phaseAt(crossing - 1) <= threshold)
        --crossing;
    while (crossing <= room && phaseAt(crossing) > threshold)
        ++crossing;
    // Past the threshold a sample only counts towards the delayed edge; the
    // one whose edge executes is the general path's.
    int32_t pending = pendingCount[v];
    const int32_t length = std::min(room, crossing - 1 + std::max(delay - pending, 0));
    if (length >= crossing)
    {
        pending += length - crossing + 1;
        edgeState[v] = 1;
    }

    if (kTri)
    {
        // The triangle's chains set the pace, and the rings and the history
        // ride along in one loop, in the sample-by-sample loop's order, so
        // whatever ring entry the triangle reads holds what it would there.
        const float level = pulseLevel[v];
        const float triLevel = triPulseLevel[v];
        const float inverse = inverseFrequency[v];
        const float latched = latchedWidth[v];
        const int32_t reading = std::min(length, triangle.lookBack + 1);
        TriangleRun run = triangle;
        // In spans over which no ring position wraps: each position is then
        // an offset from the span's start, not masked sample by sample.
        auto span = [&](auto readHistory, int32_t k0, int32_t end) {
            while (k0 < end)
            {
                const int32_t at = (at0 + k0) & kRingMask;
                const int32_t history = (history0 + k0) & kRingMask;
                const int32_t readAt = run.readPos;
                const int32_t back = (history - run.lookBack) & kRingMask;
                int32_t n = std::min({end - k0, kRingSize - at, kRingSize - history, kRingSize - readAt});
                if (readHistory)
                    n = std::min(n, kRingSize - back);
                for (int32_t i = 0; i < n; ++i)
                {
                    if (kSaw)
                        saw[at + i] += static_cast<float>(phaseAt(k0 + i + 1));
                    if (kPulse)
                        pulse[at + i] += level;
                    triPulse[at + i] += triLevel;
                    // Only the triangle reads the history (the cycle and width
                    // positions only at a warm-up, which a settled run is past).
                    inverseHistory[history + i] = inverse;
                    widthHistoryLane[history + i] = latched;
                    triangleSampleAt<decltype(readHistory)::value, false>(run, at + i, readAt + i, back + i);
                }
                run.readPos = (readAt + n) & kRingMask;
                k0 += n;
            }
        };
        span(std::true_type{}, 0, reading);
        span(std::false_type{}, reading, length);
        // Without the integral's finiteness test on its dependency chain; a
        // non-finite integral leaves the high-pass state non-finite for good,
        // and then the run's triangle is taken again from its start with the test.
        if (!std::isfinite(run.integral) || !std::isfinite(run.highPass))
            run = triangleRun(triangle, at0, history0, length);
        storeTriangle(v, run);
    }

    // Without the triangle the saw and the pulse, and in any case the cycle
    // positions, over the whole run in at most two pieces where it wraps.
    // The positions rise through the run: when a piece's ends fit in 32 bits,
    // all its positions do, and they are counted up.
    const float level = pulseLevel[v];
    auto addWaves = [&](int32_t at, int32_t k) {
        if (kSaw && !kTri)
            saw[at] += static_cast<float>(phaseAt(k + 1));
        if (kPulse && !kTri)
            pulse[at] += level;
    };
    for (int32_t done = 0; done < length;)
    {
        const int32_t first = (at0 + done) & kRingMask;
        const int32_t piece = std::min(length - done, kRingSize - first);
        const int64_t low = cycle0 + static_cast<int64_t>(done + 1) * subSteps;
        const int64_t high = cycle0 + static_cast<int64_t>(done + piece) * subSteps;
        if (low > INT32_MIN && high <= INT32_MAX)
        {
            int32_t cycle = static_cast<int32_t>(low);
            const int32_t increment = static_cast<int32_t>(subSteps);
            for (int32_t k = 0; k < piece; ++k)
            {
                addWaves(first + k, done + k);
                sync[first + k] = cycle;
                cycle += increment;
            }
        }
        else
            for (int32_t k = 0; k < piece; ++k)
            {
                addWaves(first + k, done + k);
                sync[first + k] = saturateToInt(cycle0 + static_cast<int64_t>(done + k + 1) * subSteps);
            }
        done += piece;
    }
    if (!kTri && edgeMarker[v] >= 0 && ((edgeMarker[v] - at0) & kRingMask) < length)
        edgeMarker[v] = -1; // the re-rendered samples after the marked edge are passed

    pendingCount[v] = pending;
    phase[v] = length > 0 ? phaseAt(length) : ph0;
    cyclePos[v] = cycle0 + static_cast<int64_t>(length) * subSteps;
    if (length > 0)
        prevWritePos = (at0 + length - 1) & kRingMask;
    writePos = (at0 + length) & kRingMask;
    currentHistory = (history0 + length) & kRingMask;
    runCounter += length;
}

void COscillator::runSteady(int32_t v)
{
    // One loop per combination of waves, so the sample loops test none of them.
    using Passes = void (COscillator::*)(int32_t);
    static constexpr Passes kPasses[8] = {&COscillator::runSteadyPasses<false, false, false>,
                                          &COscillator::runSteadyPasses<true, false, false>,
                                          &COscillator::runSteadyPasses<false, true, false>,
                                          &COscillator::runSteadyPasses<true, true, false>,
                                          &COscillator::runSteadyPasses<false, false, true>,
                                          &COscillator::runSteadyPasses<true, false, true>,
                                          &COscillator::runSteadyPasses<false, true, true>,
                                          &COscillator::runSteadyPasses<true, true, true>};
    using Run = bool (COscillator::*)(int32_t);
    static constexpr Run kUnsettledTriangle[4] = {&COscillator::runUnsettledTriangle<false, false>,
                                                  &COscillator::runUnsettledTriangle<true, false>,
                                                  &COscillator::runUnsettledTriangle<false, true>,
                                                  &COscillator::runUnsettledTriangle<true, true>};
    const int32_t waves = (sawRingOn != 0 ? 1 : 0) | (pulseRingOn != 0 ? 2 : 0);
    if (triRingOn != 0 && (edgeMarker[v] >= 0 || triWarmup[v] != 0))
    {
        // A triangle in its warm-up or with a marked edge, sample by sample
        // until it is settled.
        if (!(this->*kUnsettledTriangle[waves])(v))
            return;
    }
    (this->*kPasses[waves | (triRingOn != 0 ? 4 : 0)])(v);
}

void COscillator::renderVoice(int32_t v)
{
    float* saw = sawOf(v);
    float* pulse = pulseOf(v);
    float* triPulse = triPulseOf(v);
    int32_t* sync = syncOf(v);
    currentVoice = v;
    positionsWritten[v] = 1;

    // A sync edge that can no longer execute is dropped rather than left to block the voice.
    if (edgeState[v] == 2 && (triRingOn != 0 || syncInput[v] == nullptr))
        edgeState[v] = pendingCount[v] = 0;

    int32_t ahead = (voiceWritePos[v] - readPos) & kRingMask;
    if (ahead > latency)
    {
        voiceWritePos[v] = readPos;
        ahead = 0;
    }
    currentHistory = historyIndex[v];
    while (ahead < latency)
    {
        writePos = voiceWritePos[v] & kRingMask;
        prevWritePos = (writePos - 1) & kRingMask;
        runCounter = 0;
        triReadPos = (writePos - 2 * quarter) & kRingMask;

        lcgSeed = lcgSeed * 296314169u + 970633518u;
        const double u = 1.0 - (static_cast<double>(static_cast<int32_t>(lcgSeed)) * (1.0 / 2147483648.0) + 1.0);
        driftWalk += static_cast<float>((u - driftWalk) * driftRate);
        frequencyTarget[v] = clampFrequency(frequencyTarget[v] * (1.0f + 1.2f * driftDepth * driftWalk));

        gatherPitchInputs(v);
        gatherWidthInputs(v);
        triSawGain = triSaw[v] != 0 ? -0.28f : 0.0f;
        bool update = true;

        while (runCounter < blockLength)
        {
            if (update)
                update = updateFrequency(v);
            if (!update && anyRing != 0 && !(syncMode[v] > 0 && triRingOn == 0 && syncInput[v] != nullptr))
            {
                runSteady(v);
                if (runCounter >= blockLength)
                    break;
            }
            double threshold = wrapThreshold[v];
            if (anyRing != 0)
            {
                cyclePos[v] += phases;
                phase[v] -= phaseStep[v];
                threshold = highHalf[v] == 1 ? fallThreshold[v] : wrapThreshold[v];
            }

            bool executed = false;
            if (syncMode[v] > 0 && triRingOn == 0 && syncInput[v] != nullptr)
            {
                const SignalPort* master = syncInput[v];
                int32_t c = masterSync(v, runCounter);
                const int32_t p = masterSync(v, runCounter - 1);
                const int64_t q =
                    static_cast<int64_t>((master->syncInverse * static_cast<float>(subStepRate) + 0.5f) * 0.25f);
                // A master edge is taken only while no edge of the slave is pending:
                // were a waiting sync edge replaced by a newer one (a master faster
                // than the edge's delay), it would never execute, and the slave's
                // own cycle, held back meanwhile, would run off without bound.
                if (c != kNoSync && p != kNoSync && static_cast<int64_t>(p) - c > q && c < q && c > -30 * phases
                    && edgeState[v] == 0)
                {
                    master->syncData[runCounter - 1] = kNoSync;
                    if (!(syncMode[v] == 2
                          && static_cast<double>(cyclePos[v]) <= 0.75 * static_cast<double>(period[v])))
                    {
                        edgeState[v] = 2;
                        pendingCount[v] = 1;
                        syncPhase[v] = c * inversePeriod[v] + phase[v];
                        syncEdgeAt[v] = c;
                    }
                }
                if (pendingCount[v] > 0 && edgeState[v] == 2)
                {
                    // The master's position since the edge being followed. Where the
                    // master's data no longer shows that edge (a master faster than
                    // the edge's delay has begun a newer cycle, a note's second run
                    // reads the block its first run read, an entry is used up) the
                    // position is counted on from the edge's own; only when that too
                    // is outside the expected window does the step land here.
                    const int64_t followed = syncEdgeAt[v];
                    syncEdgeAt[v] += phases;
                    const int64_t window = (quarter + 2) * phases;
                    if (c == kNoSync || c < 0 || c > window || std::llabs(followed - c) > phases)
                        c = followed < 0 || followed > window ? 0 : static_cast<int32_t>(followed);
                    if (++pendingCount[v] > quarter + 1)
                    {
                        const double h = highHalf[v] == 0 ? 1.0 : 0.0;
                        highHalf[v] = 1;
                        pendingCount[v] = 0;
                        executeEdge(v, cyclePos[v] - c, 0.5 - syncPhase[v], h, h, table->half(), quarter + 1, true);
                        executed = true;
                    }
                }
            }
            if (!executed && anyRing != 0 && phase[v] <= threshold && edgeState[v] != 2)
            {
                edgeState[v] = 1;
                if (++pendingCount[v] > quarter)
                {
                    const int32_t r = pendingCount[v];
                    pendingCount[v] = 0;
                    if (highHalf[v] == 0)
                    {
                        highHalf[v] = 1;
                        executeEdge(v, period[v], 1.0, 1.0, 0.5, table->half(), r, true);
                    }
                    else
                    {
                        highHalf[v] = 0;
                        executeEdge(v, 0, 0.0, -1.0, -0.5, table->half() - widthPos[v], r, false);
                    }
                }
            }

            if (anyRing != 0)
            {
                if (sawRingOn != 0)
                    saw[writePos] += static_cast<float>(phase[v]);
                if (pulseRingOn != 0)
                    pulse[writePos] += pulseLevel[v];
                if (triRingOn != 0)
                    triPulse[writePos] += triPulseLevel[v];
                sync[writePos] = saturateToInt(cyclePos[v]);
            }
            if (triRingOn != 0 && (edgeMarker[v] < 0 || edgeMarker[v] == writePos))
                triangleStep(v);
            if (edgeMarker[v] == writePos)
                edgeMarker[v] = -1;
            ++runCounter;
            prevWritePos = writePos;
            writePos = (writePos + 1) & kRingMask;
            inverseHistoryOf(v)[currentHistory] = inverseFrequency[v];
            widthHistoryOf(v)[currentHistory] = latchedWidth[v];
            cycleHistoryOf(v)[currentHistory] = cyclePos[v];
            widthPosHistoryOf(v)[currentHistory] = widthPos[v];
            currentHistory = (currentHistory + 1) & kRingMask;
        }
        voiceWritePos[v] = writePos;
        ahead = (voiceWritePos[v] - readPos) & kRingMask;
    }
    historyIndex[v] = currentHistory;
}
