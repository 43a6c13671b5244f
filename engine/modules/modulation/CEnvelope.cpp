/*
 * Runs one attack-decay-sustain-release level per voice, a block at a time, into a buffer of
 * history plus block whose block part is exposed through that voice's output port. init sizes and
 * allocates the buffers, params stores each voice's times and sustain, and computeBaseRates turns
 * the times into one-pole rates, which setSampleRate recomputes. In processBlock, startVoice first
 * reads each voice's gate edge and per-block modulation, and then either writes the block itself
 * or fills that voice's Contour. The moving contours are grouped by kind and stepped up to eight
 * at a time, and finishVoice then advances the stage and stores the level the next block starts
 * from. The stage, level, keyDown and contours arrays carry this state between calls and blocks.
 */
#include "engine/modules/modulation/CEnvelope.h"

#include "engine/modules/dsp/FiniteOr.h"
#include "engine/modules/dsp/OnePole.h"
#include "engine/modules/dsp/SampleLoops.h"
#include "engine/modules/dsp/Vectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

enum ModInput
{
    kSustainInput = 0,
    kAttackInput = 1,
    kDecayInput = 2,
    kLevelInput = 3
};

// Maps the public modulation kinds onto the slot index used by modPort and modCount. Any other
// kind gets -1, so connecting it returns 1 and disconnecting it does nothing.
int32_t modIndex(int32_t kind)
{
    switch (kind)
    {
    case CEnvelope::kModSustain: return kSustainInput;
    case CEnvelope::kModAttack: return kAttackInput;
    case CEnvelope::kModDecay: return kDecayInput;
    case CEnvelope::kModLevel: return kLevelInput;
    default: return -1;
    }
}

// Shortest attack and decay the contour runs at (ms).
constexpr double kMinAttackMs = 0.3;
constexpr float kMinDecayMs = 3.5f;
constexpr float kMaxShortReleaseMs = 50.0f;

} // namespace

CEnvelope::CEnvelope() = default;

CEnvelope::~CEnvelope() { releaseBuffers(); }

// All buffers are freed first, so init may be called again. If any allocation fails, every buffer
// is released and 1 is returned. The base rates and the sustain smoothing stay at 1 until params
// or setSampleRate compute them.
int32_t CEnvelope::init(ModuleMessage& message, Code, float rate)
{
    releaseBuffers();
    const ModuleGeometry geometry = ModuleGeometry::of(message);
    voiceCount = geometry.voiceCount;
    blockLength = geometry.blockLength;
    historyLength = geometry.historyLength;
    bufferLength = historyLength + blockLength;
    envelopeNumber = message.envelopeNumber;
    // Threshold is 10^-3, the distance from the peak or floor at which a segment has arrived.
    // Envelope 1 aims 50% past its peak on the attack; any other envelope aims 5% past it.
    threshold = static_cast<float>(std::pow(10.0, -3.0));
    overshoot = envelopeNumber == 1 ? 1.5f : 1.05f;
    undershoot = 0.2f;
    releaseSwitch = 1;
    sustainSmoothing = 1.0f;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        // Each buffer is zero-filled so a fresh voice starts silent. The port gets the part after
        // historyLength samples of history.
        buffer[v] = new (std::nothrow) float[bufferLength]();
        if (buffer[v] == nullptr)
            return releaseBuffers(), 1;
        port[v] = SignalPort::signal(buffer[v] + historyLength, historyLength, blockLength, 1);
        stage[v] = EG_IDLE;
        level[v] = 0.0;
        wroteBlock[v] = lastGate[v] = keyDown[v] = holdFlag[v] = 0;
        sustainParam[v] = 0.0f;
        attackRate[v] = decayRate[v] = releaseRate[v] = 1.0f;
        attackTime[v] = decayTime[v] = 1.0f;
        attackRateBase[v] = decayRateBase[v] = shortReleaseRate[v] = 1.0f;
        sustain[v] = levelScale[v] = peakScale[v] = 1.0f;
        gatePort[v] = nullptr;
        for (int32_t m = 0; m < 4; ++m)
        {
            modCount[m][v] = 0;
            modPort[m][v].clear();
        }
    }
    sampleRate = rate;
    samplesPerMs = rate * 0.001f;
    // A rate of 0 leaves samplePeriod at 0 instead of dividing by it.
    samplePeriod = rate > 0.0f ? 1.0f / rate : 0.0f;
    return 0;
}

// Converts milliseconds to a sample count and passes it to onePoleRate, which gives the per-sample
// coefficient a segment steps with.
float CEnvelope::rateOf(double ms) const { return onePoleRate(ms * static_cast<double>(samplesPerMs)); }

void CEnvelope::computeBaseRates(int32_t v)
{
    // The attack never runs shorter than 0.3 ms. From 3.5 ms up, the short release is a tenth of
    // the decay clamped to 3.5..50 ms, so a 200 ms decay gives 20 ms and a 1000 ms decay gives 50
    // ms. Below 3.5 ms, the decay and the short release both run at 3.5 ms.
    attackRateBase[v] = rateOf(std::max(static_cast<double>(attackTime[v]), kMinAttackMs));
    if (decayTime[v] >= kMinDecayMs)
    {
        decayRateBase[v] = rateOf(decayTime[v]);
        shortReleaseRate[v] = rateOf(std::clamp(0.1f * decayTime[v], kMinDecayMs, kMaxShortReleaseMs));
    }
    else
        decayRateBase[v] = shortReleaseRate[v] = rateOf(kMinDecayMs);
}

void CEnvelope::setSampleRate(float rate)
{
    // Zero, negative and NaN rates are ignored. All kMaxVoices voices are recomputed, because
    // processBlock can run voices above the voice count while they still sound.
    if (!(rate > 0.0f))
        return;
    sampleRate = rate;
    samplesPerMs = rate * 0.001f;
    samplePeriod = 1.0f / rate;
    for (int32_t v = 0; v < kMaxVoices; ++v)
        computeBaseRates(v);
    sustainSmoothing = rateOf(3.5);
}

int32_t CEnvelope::params(ModuleMessage& message, Code code)
{
    switch (code)
    {
    case kVoiceCount: voiceCount = std::clamp(message.count, 1, kMaxVoices); break;
    case kResetVoice:
    {
        // With lastGate at 0, the next high gate counts as an edge and restarts the voice through
        // EG_START.
        const int32_t v = clampVoice(message.voice);
        stage[v] = EG_IDLE;
        lastGate[v] = 0;
        break;
    }
    case kStageValues:
    {
        const int32_t v = clampVoice(message.voice);
        // Non-finite values become 0, which computeBaseRates then raises to its minimum times.
        sustainParam[v] = finiteOr(message.values[5], 0.0f);
        attackTime[v] = finiteOr(message.values[0], 0.0f);
        decayTime[v] = finiteOr(message.values[1], 0.0f);
        holdFlag[v] = message.values[2] < 0.0f ? 1 : 0;
        computeBaseRates(v);
        break;
    }
    default: break;
    }
    return 0;
}

// While nothing consumes the output the stages are not advanced, so EG_IDLE is reported instead of
// the stored stage.
int32_t CEnvelope::getStage(int32_t voice) const { return active != 0 ? stage[clampVoice(voice)] : EG_IDLE; }

void CEnvelope::setReleaseSwitch(int32_t on)
{
    // Changing the release mode lifts every key. On its next block, finishVoice sends each voice
    // not held by the pedal or its hold flag into release.
    if (on != releaseSwitch)
        std::fill(keyDown, keyDown + kMaxVoices, 0);
    releaseSwitch = on;
}

SignalPort* CEnvelope::outputPort(int32_t voice)
{
    // needsClear makes the first block after the last consumer leaves zero every buffer and idle
    // every voice.
    ++consumerCount;
    active = 1;
    needsClear = 1;
    return &port[clampVoice(voice)];
}

void CEnvelope::releaseOutput()
{
    // The count never drops below 0, so a release with no matching outputPort call only
    // deactivates.
    if (--consumerCount <= 0)
    {
        consumerCount = 0;
        active = 0;
    }
}

int32_t CEnvelope::connectGate(int32_t kind, SignalPort* p, int32_t voice)
{
    // Only the gate kind is stored, and 0 is returned for every kind.
    if (kind == kGate)
        gatePort[clampVoice(voice)] = p;
    return 0;
}

void CEnvelope::disconnectGate(int32_t kind, int32_t voice)
{
    if (kind == kGate)
        gatePort[clampVoice(voice)] = nullptr;
}

int32_t CEnvelope::connectModulation(int32_t kind, SignalPort* p, int32_t voice, int32_t sourceId)
{
    const int32_t m = modIndex(kind);
    if (m < 0)
        return 1;
    const int32_t v = clampVoice(voice);
    // modCount counts successful attachments per input so startVoice can skip summing an empty
    // input. A failed attach leaves the count unchanged.
    if (modPort[m][v].attach(p, sourceId) != 0)
        return 1;
    ++modCount[m][v];
    return 0;
}

void CEnvelope::disconnectModulation(int32_t kind, int32_t voice, int32_t sourceId)
{
    const int32_t m = modIndex(kind);
    if (m < 0)
        return;
    const int32_t v = clampVoice(voice);
    modCount[m][v] = std::max(modCount[m][v] - modPort[m][v].detach(sourceId), 0);
}

void CEnvelope::releaseBuffers()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        delete[] buffer[v];
        buffer[v] = nullptr;
        port[v].data = nullptr;
    }
}

float CEnvelope::modulationSum(int32_t input, int32_t v) const
{
    // A non-finite sum counts as no modulation, so one bad source cannot corrupt a voice's rates.
    const float sum = modPort[input][v].sum();
    return std::isfinite(sum) ? sum : 0.0f;
}

void CEnvelope::moveHistory(int32_t v)
{
    float* b = buffer[v];
    keepHistory(b, blockLength, historyLength);
    // After keepHistory, a newest history sample with magnitude below 1e-20 is set to 0.
    if (historyLength > 0 && std::fabs(b[historyLength - 1]) < 1e-20f)
        b[historyLength - 1] = 0.0f;
}

void CEnvelope::processBlock()
{
    // buffer[0] is null before a successful init and after releaseBuffers; nothing runs then.
    if (buffer[0] == nullptr)
        return;
    if (active == 0)
    {
        // Only the first inactive block after an outputPort call zeroes buffers and idles voices.
        // Later inactive blocks do nothing.
        if (needsClear != 0)
        {
            needsClear = 0;
            for (int32_t v = 0; v < kMaxVoices; ++v)
            {
                std::fill(buffer[v], buffer[v] + bufferLength, 0.0f);
                stage[v] = EG_IDLE;
            }
        }
        return;
    }
    int32_t sounding = 0;
    // sounding is one past the highest voice that is neither finished nor idle. A voice above a
    // lowered voice count therefore runs on until it finishes.
    for (int32_t v = 0; v < kMaxVoices; ++v)
        if (stage[v] != EG_FINISHED && stage[v] != EG_IDLE)
            sounding = v + 1;
    const int32_t count = std::max(sounding, voiceCount);
    // Voices whose contour moves sample by sample are gathered by kind and run
    // side by side, so their one-pole recursions overlap.
    int32_t byKind[Contour::kKinds][kMaxVoices];
    int32_t kindCount[Contour::kKinds] = {};
    for (int32_t v = 0; v < count; ++v)
    {
        Contour& c = contours[v];
        if (startVoice(v, c))
            byKind[c.kind][kindCount[c.kind]++] = v;
    }
    // Each kind runs in chunks of kContourLanes. For example, 11 attack voices run as one call of
    // 8 lanes and one call of 3.
    for (int32_t kind = 0; kind < Contour::kKinds; ++kind)
        for (int32_t first = 0; first < kindCount[kind]; first += kContourLanes)
        {
            Contour* lanes[kContourLanes];
            const int32_t lanesUsed = std::min(kContourLanes, kindCount[kind] - first);
            for (int32_t l = 0; l < lanesUsed; ++l)
                lanes[l] = &contours[byKind[kind][first + l]];
            runContours(kind, lanes, lanesUsed);
        }
    // Only the stepped voices are finished here. Voices whose block startVoice wrote were finished
    // there or need no stage change.
    for (int32_t kind = 0; kind < Contour::kKinds; ++kind)
        for (int32_t i = 0; i < kindCount[kind]; ++i)
        {
            const int32_t v = byKind[kind][i];
            finishVoice(v, contours[v]);
        }
}

namespace {
// One sample of a contour of the given kind (the arithmetic of each stage as
// it has always been: level += (target - level) x rate in double precision).
template <int32_t kKind>
__attribute__((always_inline)) inline void contourStep(CEnvelope::Contour& c)
{
    using Contour = CEnvelope::Contour;
    // Sustain has no limit; it only glides. When holding at 0 it sets levels below 1e-38 to
    // exactly 0.
    if (kKind == Contour::kSustain)
    {
        c.x += (c.target - c.x) * c.rate;
        if (c.flushToZero && std::fabs(c.x) < 1e-38)
            c.x = 0.0;
        return;
    }
    // A decay or release that has landed holds its landing value for the rest of the block.
    if (c.done)
        return;
    c.x += (c.target - c.x) * c.rate;
    if (kKind == Contour::kAttack)
    {
        // Pinned to the peak whenever within the threshold of it; the first
        // time, the rest of the block runs on with the decay's rate and target.
        if (c.x > c.limit)
        {
            c.x = c.landing;
            c.rate = c.nextRate;
            c.target = c.nextTarget;
            c.crossed = true;
        }
    }
    else if (c.x < c.limit)
    {
        // Decay and release land once they fall below their limit. With a sustain floor of 0.5,
        // the decay lands on 0.5 after dropping below 0.501. A release lands on 0 below 0.001.
        c.x = c.landing;
        c.done = true;
        c.crossed = true;
    }
}

// Two lanes' levels in one register: each lane's arithmetic is its own,
// element by element, as in the scalar step.
using LanePair = vec::Doubles2;
using LaneMask = vec::Mask<LanePair>;
using LaneFloats = vec::Floats2;

// Steps N contours through n samples on local copies, which are written back at the end.
template <int32_t kKind, int32_t N>
void runLanes(CEnvelope::Contour* const* lanes, int32_t n)
{
    using Contour = CEnvelope::Contour;
    CEnvelope::Contour c[N];
    for (int32_t l = 0; l < N; ++l)
        c[l] = *lanes[l];
    // While no lane reaches its limit (or, holding at zero sustain, flushes),
    // every lane only takes its step, two lanes to a register. The sample
    // where any lane would turn, and the rest of the block, take the step
    // with its tests.
    bool plain = true;
    // If any lane is already done or flushing, it needs the tested step from the first sample, so
    // the whole group takes the scalar path.
    for (int32_t l = 0; l < N; ++l)
        plain = plain && !c[l].done && !c[l].flushToZero;
    int32_t i = 0;
    if (plain)
    {
        // N lanes fill (N+1)/2 registers; for odd N, the second element of the last register is
        // padding.
        constexpr int32_t kPairs = (N + 1) / 2;
        // A padding lane rests at 0 and never turns.
        constexpr double kNever = kKind == Contour::kAttack ? 1e300 : -1e300;
        LanePair x[kPairs];
        LanePair target[kPairs];
        LanePair rate[kPairs];
        LanePair limit[kPairs];
        for (int32_t p = 0; p < kPairs; ++p)
            for (int32_t e = 0; e < 2; ++e)
            {
                const int32_t l = 2 * p + e;
                x[p][e] = l < N ? c[l].x : 0.0;
                target[p][e] = l < N ? c[l].target : 0.0;
                rate[p][e] = l < N ? c[l].rate : 0.0;
                limit[p][e] = l < N ? c[l].limit : kNever;
            }
        for (; i < n; ++i)
        {
            LanePair next[kPairs];
            LaneMask turns{};
            for (int32_t p = 0; p < kPairs; ++p)
            {
                next[p] = x[p] + (target[p] - x[p]) * rate[p];
                if (kKind == Contour::kAttack)
                    turns |= next[p] > limit[p];
                else if (kKind != Contour::kSustain)
                    turns |= next[p] < limit[p];
            }
            // A turn is detected before anything is committed. That sample is then redone by the
            // scalar loop below, starting from the previous sample's levels, and the scalar step
            // applies the landing. A non-flushing sustain group never turns and stays here for the
            // whole block.
            if (vec::anyLaneSet(turns))
                break;
            for (int32_t p = 0; p < kPairs; ++p)
            {
                x[p] = next[p];
                // Levels stay in double precision; only the written samples are narrowed to float.
                const LaneFloats f = __builtin_convertvector(next[p], LaneFloats);
                c[2 * p].out[i] = f[0];
                if (2 * p + 1 < N)
                    c[2 * p + 1].out[i] = f[1];
            }
        }
        for (int32_t l = 0; l < N; ++l)
            c[l].x = x[l / 2][l % 2];
    }
    // Finishes the block from i, which is still 0 if the fast path was skipped.
    for (; i < n; ++i)
        for (int32_t l = 0; l < N; ++l)
        {
            contourStep<kKind>(c[l]);
            c[l].out[i] = static_cast<float>(c[l].x);
        }
    for (int32_t l = 0; l < N; ++l)
        *lanes[l] = c[l];
}

template <int32_t kKind>
void runKind(CEnvelope::Contour* const* lanes, int32_t count, int32_t n)
{
    // count is at most kContourLanes, so the default case handles exactly 8 lanes.
    switch (count)
    {
    case 1: runLanes<kKind, 1>(lanes, n); break;
    case 2: runLanes<kKind, 2>(lanes, n); break;
    case 3: runLanes<kKind, 3>(lanes, n); break;
    case 4: runLanes<kKind, 4>(lanes, n); break;
    case 5: runLanes<kKind, 5>(lanes, n); break;
    case 6: runLanes<kKind, 6>(lanes, n); break;
    case 7: runLanes<kKind, 7>(lanes, n); break;
    default: runLanes<kKind, 8>(lanes, n); break;
    }
}
} // namespace

// Turns the runtime kind into the template argument; an unknown kind runs as a release.
void CEnvelope::runContours(int32_t kind, Contour* const* lanes, int32_t count)
{
    static_assert(kContourLanes == 8, "runKind dispatches up to eight lanes");
    const int32_t n = blockLength;
    switch (kind)
    {
    case Contour::kAttack: runKind<Contour::kAttack>(lanes, count, n); break;
    case Contour::kDecay: runKind<Contour::kDecay>(lanes, count, n); break;
    case Contour::kSustain: runKind<Contour::kSustain>(lanes, count, n); break;
    default: runKind<Contour::kRelease>(lanes, count, n); break;
    }
}

bool CEnvelope::startVoice(int32_t v, Contour& c)
{
    // Gate.
    const SignalPort* gp = gatePort[v];
    // The gate is read only from a port of gate kind that has a gate record.
    if (gp != nullptr && gp->kind == SignalPort::kGate && gp->gate != nullptr)
    {
        const int32_t g = gp->gate->gate != 0 ? 1 : 0;
        const int32_t r = gp->gate->retrigger;
        // Only an edge or a retrigger acts on the stage. A gate-on starts a resting voice through
        // EG_START and restarts any other voice in attack from its current level. The peak is
        // lifted by 0.45 of that level, so a retrigger at level 0.5 aims at 1.225 times the scale.
        if (g != lastGate[v] || r == 1)
        {
            if (g == 1)
            {
                stage[v] = stage[v] == EG_IDLE ? EG_START : EG_ATTACK;
                keyDown[v] = 1;
                peakScale[v] = static_cast<float>(1.0 + 0.45 * level[v]);
            }
            else if (stage[v] != EG_IDLE)
                keyDown[v] = 0;
        }
        lastGate[v] = g;
    }

    // Modulation, once per block.
    const float sustainMod = modCount[kSustainInput][v] > 0 ? modulationSum(kSustainInput, v) : 0.0f;
    // Sustain is scaled by 1 + modulation, so 0.6 with +0.5 gives 0.9.
    sustain[v] = sustainMod != 0.0f ? sustainParam[v] * (1.0f + sustainMod) : sustainParam[v];
    const float attackMod = modCount[kAttackInput][v] > 0 ? modulationSum(kAttackInput, v) : 0.0f;
    // Attack modulation adds 1000 ms per unit, floored at 0.3 ms. Decay modulation adds 5000 ms
    // per unit, floored at 1 ms. The release then takes the decay rate or the short rate,
    // depending on releaseSwitch.
    attackRate[v] = attackMod != 0.0f
                        ? rateOf(std::max(static_cast<double>(attackTime[v] + 1000.0f * attackMod), kMinAttackMs))
                        : attackRateBase[v];
    const float decayMod = modCount[kDecayInput][v] > 0 ? modulationSum(kDecayInput, v) : 0.0f;
    if (decayMod != 0.0f)
    {
        const float t = decayTime[v] + 5000.0f * decayMod;
        decayRate[v] = rateOf(t >= 1.0f ? t : 1.0f);
    }
    else
        decayRate[v] = decayRateBase[v];
    const float levelMod = modCount[kLevelInput][v] > 0 ? modulationSum(kLevelInput, v) : 0.0f;
    // Level modulation scales by 1 + 4 × sum, kept within 0.1..4. A sum of -0.5 gives -1, which is
    // clamped to 0.1.
    levelScale[v] = levelMod != 0.0f ? std::clamp(1.0f + 4.0f * levelMod, 0.1f, 4.0f) : 1.0f;
    releaseRate[v] = releaseSwitch == 1 ? decayRate[v] : shortReleaseRate[v];

    float* out = buffer[v] + historyLength;
    const float peak = levelScale[v] * peakScale[v];
    double x = level[v];
    const int32_t n = blockLength;

    if (stage[v] == EG_START)
    {
        // A starting voice at level 0 writes its first block as silence and begins its attack on
        // the next block. With a level left over from before, the attack begins in this block.
        moveHistory(v);
        stage[v] = EG_ATTACK;
        if (x == 0.0)
        {
            std::fill(out, out + n, 0.0f);
            wroteBlock[v] = 1;
            return false;
        }
    }
    else if (stage[v] == EG_ATTACK || stage[v] == EG_DECAY || stage[v] == EG_RELEASE)
        moveHistory(v);

    // Every field is reset so flags and next values from the previous block do not carry over.
    c = Contour{};
    c.out = out;
    switch (stage[v])
    {
    case EG_ATTACK:
        c.kind = Contour::kAttack;
        c.x = x;
        // For example, scale 1, level 0 at gate-on, sustain 0.5 and envelope 1 give target 1.5,
        // limit 0.999 and landing 1. The decay target taken over at the peak is then 0.5 - 0.2 =
        // 0.3.
        c.target = static_cast<float>(peak * overshoot);
        c.rate = attackRate[v];
        c.limit = static_cast<double>(peak - threshold);
        c.landing = peak;
        c.nextRate = decayRate[v];
        c.nextTarget = levelScale[v] * sustain[v] - peakScale[v] * undershoot;
        return true;
    case EG_DECAY:
    {
        c.kind = Contour::kDecay;
        c.x = std::fabs(x) < 1e-38 ? 0.0 : x;
        const float floorLevel = sustain[v] * levelScale[v];
        // The decay aims below its floor so the one-pole step actually crosses the limit. With
        // floor 0.5 and lift 1, the target is 0.3 and the limit 0.501.
        c.target = floorLevel - peakScale[v] * undershoot;
        c.rate = decayRate[v];
        c.limit = static_cast<double>(floorLevel + threshold);
        c.landing = floorLevel;
        return true;
    }
    case EG_SUSTAIN:
    {
        // The sustain glides toward sustain[v] without the level scale, at the sustainSmoothing
        // rate.
        const float sustainLevel = sustain[v];
        const double held = sustainLevel;
        const float smoothing = sustainSmoothing;
        const bool flushes = sustainLevel == 0.0f && std::fabs(x) < 1e-38;
        // A sustain at 0 with a tiny level still takes the stepped path, so it gets flushed to 0.
        if (x + (held - x) * smoothing == x && !flushes)
        {
            // Settled (on the level, or a rounding step short of it): every
            // step would leave it unchanged.
            std::fill(out, out + n, static_cast<float>(x));
            c.x = x;
            finishVoice(v, c);
            return false;
        }
        c.kind = Contour::kSustain;
        c.x = x;
        c.target = held;
        c.rate = smoothing;
        c.flushToZero = sustainLevel == 0.0f;
        return true;
    }
    case EG_RELEASE:
        c.kind = Contour::kRelease;
        c.x = std::fabs(x) < 1e-38 ? 0.0 : x;
        // The release aims 0.2 × the peak lift below 0 and lands on 0 once it is under the
        // threshold.
        c.target = -peakScale[v] * undershoot;
        c.rate = releaseRate[v];
        c.limit = static_cast<double>(threshold);
        c.landing = 0.0;
        return true;
    case EG_FINISHED:
        // Nothing is written; the level is kept as it is.
        c.x = x;
        finishVoice(v, c);
        return false;
    case EG_IDLE:
    default:
        // The first idle block after a written one zeroes the whole buffer, history included, and
        // the level. Later idle blocks write nothing.
        if (wroteBlock[v] != 0)
        {
            std::fill(buffer[v], buffer[v] + bufferLength, 0.0f);
            x = 0.0;
            wroteBlock[v] = 0;
        }
        level[v] = x;
        return false;
    }
}

void CEnvelope::finishVoice(int32_t v, const Contour& c)
{
    double x = c.x;
    // A crossing advances the stage by one step per block at most.
    if (c.crossed)
    {
        // The attack reached its peak and went on decaying; the decay reached
        // the sustain level; the release came to rest.
        if (stage[v] == EG_ATTACK)
            stage[v] = EG_DECAY;
        else if (stage[v] == EG_DECAY)
            stage[v] = EG_SUSTAIN;
        else if (stage[v] == EG_RELEASE)
            stage[v] = EG_FINISHED;
    }
    // A contour driven by non-finite modulation restarts from rest instead of poisoning the voice.
    if (!std::isfinite(x))
    {
        x = 0.0;
        std::fill(c.out, c.out + blockLength, 0.0f);
    }
    level[v] = x;
    wroteBlock[v] = 1;
    const int32_t s = stage[v];
    // Release starts only when the key is up, the pedal hold is off and the voice's hold flag is
    // clear. This is checked every block, so lifting the pedal releases voices whose keys are
    // already up on the next block.
    if ((s == EG_ATTACK || s == EG_DECAY || s == EG_SUSTAIN) && hold == 0 && keyDown[v] == 0 && holdFlag[v] == 0)
        stage[v] = EG_RELEASE;
}

bool CEnvelope::repairVoice(int32_t v)
{
    // The level's peak is its scale (at most 4) times the overshoot of the
    // attack and the velocity's lift: never near this.
    constexpr double kLevelBound = 64.0;
    if (buffer[v] == nullptr)
        return false;
    // When the level or any sample fails the bound, the level and the whole buffer are zeroed. The
    // stage is left as it is.
    if (withinBound(level[v], kLevelBound) && allWithinBound(buffer[v], bufferLength, static_cast<float>(kLevelBound)))
        return false;
    level[v] = 0.0;
    std::fill(buffer[v], buffer[v] + bufferLength, 0.0f);
    return true;
}
