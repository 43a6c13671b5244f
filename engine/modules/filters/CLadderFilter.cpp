#include "engine/modules/filters/CLadderFilter.h"

#include "engine/modules/dsp/FastAtan.h"
#include "engine/modules/dsp/FiniteOr.h"
#include "engine/modules/dsp/LogisticMap.h"
#include "engine/modules/dsp/SampleLoops.h"
#include "engine/modules/dsp/Vectors.h"
#include "engine/modules/filters/LadderLookup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {
constexpr int32_t kSemitoneSize = 241;
constexpr int32_t kSemitoneCentre = 120;
constexpr int32_t kModHistory = 2;
constexpr float kMinCutoff = 10.0f;
constexpr float kMaxEmphasis = 4.0f;
// Semitones per unit of the envelope input at full contour, and of the cutoff slots.
constexpr float kContourRange = 108.0f;
// Largest cutoff modulation handled (semitones); beyond it the table's ends apply.
constexpr float kModLimit = 240.0f;

// Values of the injection-noise map drawn alongside the ladder loop: perSample
// per sample, written in drawing order; value is the map's state before and after.
struct NoiseDraw
{
    double value;
    double rate;
    int32_t perSample;
    double* out;
};

// What the ladder loop reads and writes for a block besides its state: the
// groups' coefficient stores (kCoefPlanes planes each) and lane flags (used,
// then resonant, kGroup each), the output sums, the oversampled rate x 2 and
// whether any lane is resonant.
struct LadderBlock
{
    const double* coef;
    const double* flags;
    double* sums;
    int32_t n;
    double eightRate;
    bool resonant;
};

} // namespace

CLadderFilter::CLadderFilter() = default;

CLadderFilter::~CLadderFilter() { freeBuffers(); }

int32_t CLadderFilter::init(ModuleMessage& message, Code, float rate)
{
    freeBuffers();
    VectorPath::active(); // settles the loops in use here, not on the audio thread
    voiceCount = kMaxVoices;
    const ModuleGeometry geometry = ModuleGeometry::of(message);
    blockLength = geometry.blockLength;
    historyLength = std::max(geometry.historyLength, kModHistory);
    bufferLength = historyLength + blockLength;
    inverseBlockLength = 1.0f / static_cast<float>(blockLength);
    setSampleRate(rate > 0.0f ? rate : 44100.0f);
    tables = &LadderTables::standard();

    modStore = new (std::nothrow) float[static_cast<size_t>(kGroup) * bufferLength]();
    noiseCapacity = kNoiseGroups * kGroup * blockLength;
    noiseQueue = new (std::nothrow) double[static_cast<size_t>(noiseCapacity)]();
    coefStore = new (std::nothrow) double[static_cast<size_t>(kCoefPlanes * kGroup * kStoredGroups) * blockLength]();
    sumStore = new (std::nothrow) double[static_cast<size_t>(kGroup * kStoredGroups) * blockLength]();
    if (modStore == nullptr || noiseQueue == nullptr || coefStore == nullptr || sumStore == nullptr)
        return freeBuffers(), 1;
    for (int32_t lane = 0; lane < kGroup; ++lane)
        laneMod[lane] = modStore + static_cast<size_t>(lane) * bufferLength + kModHistory;
    semitoneTable = message.semitoneTable;
    if (semitoneTable == nullptr || message.semitoneTableSize != kSemitoneSize)
    {
        ownedSemitone = new (std::nothrow) float[kSemitoneSize];
        if (ownedSemitone == nullptr)
            return freeBuffers(), 1;
        for (int32_t i = 0; i < kSemitoneSize; ++i)
            ownedSemitone[i] = static_cast<float>(std::pow(2.0, (i - kSemitoneCentre) / 12.0));
        semitoneTable = ownedSemitone;
    }
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        outputBuffer[v] = new (std::nothrow) float[bufferLength]();
        if (outputBuffer[v] == nullptr)
            return freeBuffers(), 1;
        outputPort[v] = SignalPort::signal(outputBuffer[v] + historyLength, historyLength, blockLength, 0);
        emphasis[v] = 1.0f;
        smoothCutoff[v] = 1000.0f;
        cutoffBase[v] = 1000.0f;
        voiceState[v] = previousState[v] = VOICE_IDLE;
        modInput[v] = envelopeInput[v] = audioInput[v] = nullptr;
        cutoffSlots[v].clear();
        emphasisSlots[v].clear();
        lastMod[v] = 0.0f;
        contourDepth[v] = modDepth[v] = 0.0f;
        resetLadder(v);
    }
    hasConsumer = clearRequest = consumerCount = 0;
    noiseValue = 0.1;
    noiseRead = noiseEnd = 0;
    driftValue = 0.1;
    driftWalk = 0.0f;
    driftDepth = 1.0f;
    driftRate = 2e-6f;
    return 0;
}

void CLadderFilter::setSampleRate(float rate)
{
    if (!(rate > 0.0f))
        return;
    sampleRate = rate;
    samplesPerMs = rate * 0.001f;
    samplePeriod = 1.0f / rate;
}

void CLadderFilter::setTables(const LadderTables* replacement)
{
    tables = replacement != nullptr ? replacement : &LadderTables::standard();
}

int32_t CLadderFilter::params(ModuleMessage& message, Code code)
{
    const int32_t v = clampVoice(message.voice);
    switch (code)
    {
    case kCutoffEmphasis:
        cutoffBase[v] = std::max(finiteOr(message.cutoff, kMinCutoff), kMinCutoff);
        emphasis[v] = std::min(finiteOr(message.emphasis, 0.0f), kMaxEmphasis);
        break;
    case kVoiceState:
        if (voiceState[v] == VOICE_ACTIVE && message.state == VOICE_IDLE && outputBuffer[v] != nullptr)
            std::fill(outputBuffer[v], outputBuffer[v] + bufferLength, 0.0f);
        voiceState[v] = message.state;
        break;
    case kContour: contourDepth[v] = kContourRange * finiteOr(message.value, 0.0f); break;
    case kWheelDepth: modDepth[v] = -60.0f * finiteOr(message.value, 0.0f); break;
    case kVoiceCount: voiceCount = std::clamp(message.count, 1, kMaxVoices); break;
    case kFreeRunOn: freeRun = 1; break;
    case kFreeRunOff: freeRun = 0; break;
    case kDrift:
        driftDepth = finiteOr(message.driftDepth, 0.0f);
        driftRate = finiteOr(message.driftRate, 0.0f);
        break;
    default: break;
    }
    return 0;
}

int32_t CLadderFilter::attachInput(int32_t code, SignalPort* port, int32_t voice, int32_t key)
{
    const int32_t v = clampVoice(voice);
    switch (code)
    {
    case kInputMod: modInput[v] = port; return 0;
    case kInputEnvelope: envelopeInput[v] = port; return 0;
    case kInputAudio: audioInput[v] = port; return 0;
    case kInputCutoff: return cutoffSlots[v].attach(port, key);
    case kInputEmphasis: return emphasisSlots[v].attach(port, key);
    default: return 1;
    }
}

int32_t CLadderFilter::attachAudioInput(SignalPort* port, int32_t voice)
{
    audioInput[clampVoice(voice)] = port;
    return 0;
}

void CLadderFilter::detachInput(int32_t code, int32_t voice, int32_t key)
{
    const int32_t v = clampVoice(voice);
    switch (code)
    {
    case kInputMod: modInput[v] = nullptr; break;
    case kInputEnvelope: envelopeInput[v] = nullptr; break;
    case kInputAudio: audioInput[v] = nullptr; break;
    case kInputCutoff: cutoffSlots[v].detach(key); break;
    case kInputEmphasis: emphasisSlots[v].detach(key); break;
    default: break;
    }
}

SignalPort* CLadderFilter::sourcePort(int32_t voice)
{
    ++consumerCount;
    hasConsumer = 1;
    clearRequest = 1;
    return &outputPort[clampVoice(voice)];
}

void CLadderFilter::releasePort(int32_t)
{
    if (--consumerCount <= 0)
    {
        consumerCount = 0;
        hasConsumer = 0;
    }
}

void CLadderFilter::freeBuffers()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        delete[] outputBuffer[v];
        outputBuffer[v] = nullptr;
        outputPort[v].data = nullptr;
    }
    delete[] modStore;
    delete[] noiseQueue;
    delete[] coefStore;
    delete[] sumStore;
    modStore = nullptr;
    noiseQueue = nullptr;
    noiseRead = noiseEnd = 0;
    coefStore = sumStore = nullptr;
    for (float*& lane : laneMod)
        lane = nullptr;
    delete[] ownedSemitone;
    ownedSemitone = nullptr;
    semitoneTable = nullptr;
}

bool CLadderFilter::repairVoice(int32_t v)
{
    // The mixer limits what reaches the ladder to a few units and the
    // arctangent bounds its feedback: its stages never come near this.
    constexpr double kStateBound = 1e4;
    bool sound = withinBound(inputHistory1[v], kStateBound) && withinBound(inputHistory2[v], kStateBound)
                 && std::isfinite(smoothCutoff[v]) && std::isfinite(lastMod[v]);
    for (int32_t s = 0; s < 4; ++s)
        sound = sound && withinBound(stageIn[s][v], kStateBound) && withinBound(stageOut[s][v], kStateBound);
    if (outputBuffer[v] != nullptr)
        sound = sound && allWithinBound(outputBuffer[v], bufferLength, static_cast<float>(kStateBound));
    if (sound)
        return false;
    resetLadder(v);
    lastMod[v] = 0.0f;
    smoothCutoff[v] = cutoffBase[v];
    if (outputBuffer[v] != nullptr)
        std::fill(outputBuffer[v], outputBuffer[v] + bufferLength, 0.0f);
    return true;
}

void CLadderFilter::resetLadder(int32_t v)
{
    for (int32_t s = 0; s < 4; ++s)
        stageIn[s][v] = stageOut[s][v] = 0.0;
    inputHistory1[v] = inputHistory2[v] = 0.0;
}

namespace {
// A cutoff modulation plus its offset as the ladder takes it: infinities and
// NaN read as 0, the sum limited to kModLimit either way.
inline float limitedModulation(float contour, float offset)
{
    const float x = contour + offset;
    const float finite = x - x == 0.0f ? x : 0.0f;
    return std::clamp(finite, -kModLimit, kModLimit);
}

// m[1 .. n) from the envelope's contour e x depth plus offset; returns 1 when
// the contour jumps by more than half a semitone between samples there.
// Flags in ints rather than bools, so the loop vectorises.
__attribute__((always_inline)) inline int32_t contourRunInline(const float* __restrict e, float depth, float offset,
                                                               float* __restrict m, int32_t n)
{
    int32_t jumps = 0;
    for (int32_t i = 1; i < n; ++i)
    {
        const float contour = e[i] * depth;
        jumps |= std::fabs(contour - e[i - 1] * depth) > 0.5f ? 1 : 0;
        m[i] = limitedModulation(contour, offset);
    }
    return jumps;
}

int32_t contourRun(const float* e, float depth, float offset, float* m, int32_t n)
{
    return contourRunInline(e, depth, offset, m, n);
}

// Eight samples per vector (without fused multiply-adds, which would round
// the sum differently).
TARN_TARGET_WIDE_UNFUSED int32_t contourRunWide(const float* e, float depth, float offset, float* m, int32_t n)
{
    return contourRunInline(e, depth, offset, m, n);
}
} // namespace

void CLadderFilter::gatherCutoffModulation(int32_t v, float* m)
{
    const int32_t n = blockLength;
    modConstant = 1;
    const SignalPort* env = envelopeInput[v];
    const SignalPort* mod = modInput[v];
    if (env != nullptr && env->data != nullptr && (mod == nullptr || mod->data == nullptr || mod->controlRate != 0))
    {
        // The usual voice, with no audio-rate modulation: the contour, the
        // offset and the limits in one pass, the jumps taken on the contour
        // alone as below.
        float offset = cutoffSlots[v].sum() * kContourRange;
        if (mod != nullptr && mod->data != nullptr)
            offset += modDepth[v] * mod->data[0];
        const float* e = env->data;
        const float depth = contourDepth[v];
        const int32_t back = std::min(kModHistory, env->historyLength);
        for (int32_t i = -back; i < 1; ++i)
            m[i] = limitedModulation(e[i] * depth, offset);
        int32_t jumps = std::fabs(lastMod[v] - e[0] * depth) > 0.5f ? 1 : 0;
        jumps |= vec::onPath(contourRun, contourRunWide, contourRunWide, e, depth, offset, m, n);
        for (int32_t i = -kModHistory; i < -back; ++i)
            m[i] = m[-back];
        if (jumps != 0)
            modConstant = 0;
        rampFromLast(v, m);
        return;
    }
    if (env != nullptr && env->data != nullptr)
    {
        const float depth = contourDepth[v];
        const int32_t back = std::min(kModHistory, env->historyLength);
        for (int32_t i = -back; i < n; ++i)
            m[i] = env->data[i] * depth;
        for (int32_t i = -kModHistory; i < -back; ++i)
            m[i] = m[-back];
        // A jump of more than half a semitone anywhere makes the modulation
        // audio-rate. Flags in ints rather than bools, so the loop vectorises.
        int32_t jumps = std::fabs(lastMod[v] - m[0]) > 0.5f ? 1 : 0;
        for (int32_t i = 1; i < n; ++i)
            jumps |= std::fabs(m[i] - m[i - 1]) > 0.5f ? 1 : 0;
        if (jumps != 0)
            modConstant = 0;
    }
    else
        std::fill(m - kModHistory, m + n, 0.0f);

    float offset = cutoffSlots[v].sum() * kContourRange;
    if (mod != nullptr && mod->data != nullptr)
    {
        if (mod->controlRate != 0)
            offset += modDepth[v] * mod->data[0];
        else
        {
            modConstant = 0;
            const int32_t back = std::min(kModHistory, mod->historyLength);
            for (int32_t i = -back; i < n; ++i)
                m[i] += mod->data[i] * modDepth[v];
        }
    }
    for (int32_t i = -kModHistory; i < n; ++i)
        m[i] = limitedModulation(m[i], offset);
    rampFromLast(v, m);
}

void CLadderFilter::rampFromLast(int32_t v, float* m)
{
    const int32_t n = blockLength;
    if (modConstant != 0 && std::fabs(lastMod[v] - m[0]) > 0.5f)
    {
        const float from = std::isfinite(lastMod[v]) ? lastMod[v] : 0.0f;
        const float step = (m[0] - from) * inverseBlockLength;
        for (int32_t i = 0; i < n; ++i)
            m[i] = from + static_cast<float>(i + 1) * step;
        m[-1] = m[-2] = from;
    }
    lastMod[v] = m[n - 1];
}

float CLadderFilter::gatherEmphasisModulation(int32_t v)
{
    const float s = emphasisSlots[v].sum();
    float r = s != 0.0f ? emphasis[v] + 4.0f * s : emphasis[v];
    if (r > kMaxEmphasis)
    {
        r = kMaxEmphasis;
        noiseAmount = 0.0128;
        modLeak = 0.005;
    }
    else if (r > 0.0f)
    {
        modLeak = 0.00125 * r;
        noiseAmount = 5e-5 * static_cast<double>(r) * r * r * r;
    }
    else
    {
        r = 0.0f; // NaN lands here too
        noiseAmount = modLeak = 0.0;
    }
    return r;
}

void CLadderFilter::prepareVoice(int32_t v, int32_t lane)
{
    driftValue = logisticStep(driftValue, driftMapRate);
    driftWalk -= (driftWalk - static_cast<float>(1.0 - 2.0 * driftValue)) * driftRate;
    smoothCutoff[v] -= (smoothCutoff[v] - (driftWalk * driftDepth + 1.0f) * cutoffBase[v]) * 0.9f;
    if (!std::isfinite(smoothCutoff[v]))
        smoothCutoff[v] = cutoffBase[v];

    float* buffer = outputBuffer[v];
    keepHistory(buffer, blockLength, historyLength);
    gatherCutoffModulation(v, laneMod[lane]);
    laneEmphasis[lane] = gatherEmphasisModulation(v);
    laneNoiseAmount[lane] = noiseAmount;
    laneLeak[lane] = modLeak;
}

void CLadderFilter::makeNoiseRoom(int32_t count)
{
    if (noiseEnd + count <= noiseCapacity)
        return;
    const int32_t waiting = noiseEnd - noiseRead;
    std::memmove(noiseQueue, noiseQueue + noiseRead, sizeof(double) * static_cast<size_t>(waiting));
    noiseRead = 0;
    noiseEnd = waiting;
}

const double* CLadderFilter::takeNoise(int32_t count)
{
    const int32_t missing = count - (noiseEnd - noiseRead);
    if (missing > 0)
    {
        // Not drawn ahead (the first block, or more resonant voices than the
        // queue held): drawn now.
        makeNoiseRoom(missing);
        double value = noiseValue;
        for (int32_t i = 0; i < missing; ++i)
            noiseQueue[noiseEnd++] = value = logisticStep(value, noiseRate);
        noiseValue = value;
    }
    const double* values = noiseQueue + noiseRead;
    noiseRead += count;
    return values;
}

bool CLadderFilter::prepareCoefficients(const int32_t* voices, int32_t count, double* coef, double* flags)
{
    // Per sample and lane: the table factors (cutoff in Hz, feedback times
    // emphasis, input gain), then, with the injection noise, the ladder input
    // u. Laid out sample after sample with the lanes side by side, ready for
    // the ladder loop to load as vectors; it derives the coefficients.
    static_assert(kGroup == LadderLookup::kLanes, "one lookup lane per ladder lane");
    const LadderTables& t = *tables;
    const int32_t n = blockLength;
    const size_t plane = static_cast<size_t>(kGroup) * n;
    double* __restrict cutoffs = coef;
    double* __restrict feedbacks = cutoffs + plane;
    double* __restrict gains = feedbacks + plane;
    double* __restrict u = gains + plane;
    LadderLookup::Lane lanes[kGroup];
    double* used = flags;
    double* resonant = flags + kGroup;
    for (int32_t lane = 0; lane < kGroup; ++lane)
    {
        used[lane] = lane < count ? 1.0 : 0.0;
        resonant[lane] = lane < count && laneEmphasis[lane] != 0.0f ? 1.0 : 0.0;
        if (lane < count)
        {
            const float r = laneEmphasis[lane];
            lanes[lane] = {laneMod[lane], smoothCutoff[voices[lane]], r, t.rowsFor(r)};
            continue;
        }
        // Unused lanes run on silence with zero coefficients and are never stored.
        for (int32_t i = 0; i < n; ++i)
        {
            const size_t at = static_cast<size_t>(i) * kGroup + lane;
            cutoffs[at] = gains[at] = 1.0;
            feedbacks[at] = u[at] = 0.0;
        }
    }
    LadderLookup::run(t, semitoneTable + kSemitoneCentre, lanes, count, n, cutoffs, feedbacks, gains);
    bool anyResonant = false;
    for (int32_t lane = 0; lane < count; ++lane)
    {
        const float* __restrict m = laneMod[lane];
        const float* __restrict x = audioInput[voices[lane]]->data;
        if (resonant[lane] == 0.0)
        {
            for (int32_t i = 0; i < n; ++i)
                u[static_cast<size_t>(i) * kGroup + lane] = x[i];
            continue;
        }
        anyResonant = true;
        // The shared noise map is drawn voice after voice, a block at a time.
        const double* draws = takeNoise(n);
        const double amount = laneNoiseAmount[lane];
        const double leak = laneLeak[lane];
        for (int32_t i = 0; i < n; ++i)
            u[static_cast<size_t>(i) * kGroup + lane] = (2.0 * draws[i] - 1.0) * amount + x[i] + m[i] * leak;
    }
    return anyResonant;
}

namespace {
// Ladder state of a group: in1..in4, y1..y4 and the last two inputs, each
// kGroup lanes wide.
constexpr int32_t kStateRows = 10;
constexpr int32_t kLanes = CLadderFilter::kGroup;

// The four oversampled ladder steps of every sample of a block for all lanes
// of kGroups groups, as independent vectors of V (two, four or eight lanes) so
// the feedback chains of several voices overlap in the pipeline. Per group,
// coef holds the table factors (cutoff in Hz, feedback times emphasis, input
// gain) and the input, each n x kLanes, flags which lanes are used and which
// resonant (kLanes each), and sums receives the four last-stage outputs per
// sample (the groups' stores follow each other); state holds each row for the
// lanes of all groups side by side. Without feedback (no lane resonant, so k
// is 0 in every lane) the arctangent and the terms it feeds, which would
// only add zeros, are left out, and the stages run one after the other.
template <typename V, bool kFeedback, int32_t kGroups = 1>
__attribute__((always_inline)) inline void runLadder(double* state, const LadderBlock& block, NoiseDraw& noise)
{
    const double* coef = block.coef;
    double* sums = block.sums;
    const int32_t n = block.n;
    const double eightRate = block.eightRate;
    double value = noise.value;
    const double rate = noise.rate;
    const int32_t draws = noise.perSample;
    double* out = noise.out;
    constexpr int32_t width = sizeof(V) / sizeof(double);
    constexpr int32_t chunks = kGroups * kLanes / width;
    constexpr int32_t stateRow = kGroups * kLanes;
    const size_t plane = static_cast<size_t>(kLanes) * n;
    // The stage inputs after a sub-step are x and the first three outputs, so
    // the loop keeps x and the outputs; the input rows are written back from them.
    V x[chunks], y1[chunks], y2[chunks], y3[chunks], y4[chunks];
    V p1[chunks], p2[chunks], unused[chunks];
    V* rows[kStateRows] = {x, unused, unused, unused, y1, y2, y3, y4, p1, p2};
    for (int32_t r = 0; r < kStateRows; ++r)
        if (rows[r] != unused)
            for (int32_t c = 0; c < chunks; ++c)
                vec::load(rows[r][c], state + r * stateRow + c * width);
    // Where each chunk's lanes lie in its group's coefficient and sum stores.
    const double* chunkCoef[chunks];
    double* chunkSums[chunks];
    V used[chunks], resonant[chunks];
    for (int32_t c = 0; c < chunks; ++c)
    {
        const int32_t group = c * width / kLanes;
        const int32_t lane = c * width % kLanes;
        chunkCoef[c] = coef + static_cast<size_t>(group) * CLadderFilter::kCoefPlanes * plane + lane;
        chunkSums[c] = sums + static_cast<size_t>(group) * plane + lane;
        vec::load(used[c], block.flags + group * 2 * kLanes + lane);
        vec::load(resonant[c], block.flags + group * 2 * kLanes + kLanes + lane);
    }

    for (int32_t i = 0; i < n; ++i)
    {
        for (int32_t d = 0; d < draws; ++d)
            *out++ = value = logisticStep(value, rate);
        V k[chunks], g[chunks], h[chunks], h2[chunks], h3[chunks], h4[chunks], sum[chunks];
        V gh[chunks], hm[chunks], h2m[chunks], h3m[chunks], kh[chunks], kh2[chunks], kh3[chunks], kh4[chunks];
        V sub[4][chunks];
        for (int32_t c = 0; c < chunks; ++c)
        {
            const double* at = chunkCoef[c] + static_cast<size_t>(i) * kLanes;
            V cutoff, feedback, gain, u;
            vec::load(cutoff, at);
            vec::load(feedback, at + plane);
            vec::load(gain, at + 2 * plane);
            vec::load(u, at + 3 * plane);
            // The coefficients, derived here rather than in a pass of their
            // own so that the divisions run in the feedback chain's shadow:
            // input gain e, feedback k = feedback x emphasis / e (0 without
            // emphasis), stage pole g = 1 - 8 fs / (2 pi cutoff) and stage
            // gain h = 1 / (2 - g); 0 in unused lanes.
            const V zero = {};
            const V pole = 1.0 - eightRate / ((2.0 * M_PI) * cutoff);
            const V e = used[c] != 0.0 ? gain : zero;
            g[c] = used[c] != 0.0 ? pole : zero;
            h[c] = used[c] != 0.0 ? 1.0 / (2.0 - pole) : zero;
            if constexpr (kFeedback)
            {
                h2[c] = h[c] * h[c];
                h3[c] = h2[c] * h[c];
                h4[c] = h2[c] * h2[c];
                gh[c] = g[c] * h[c];
                const V m = 1.0 - gh[c];
                hm[c] = h[c] * m;
                h2m[c] = h2[c] * m;
                h3m[c] = h3[c] * m;
                k[c] = resonant[c] != 0.0 ? feedback / gain : zero;
                kh[c] = k[c] * h[c];
                kh2[c] = k[c] * h2[c];
                kh3[c] = k[c] * h3[c];
                kh4[c] = k[c] * h4[c];
            }
            sub[0][c] = (0.875 * p1[c] + 0.28125 * p2[c] - 0.03125 * u) * e;
            sub[1][c] = (1.5 * p1[c] + 0.125 * p2[c] - 0.125 * u) * e;
            sub[2][c] = (2.375 * p1[c] + 0.03125 * p2[c] - 0.25125 * u) * e;
            sub[3][c] = u * e;
            p2[c] = p1[c];
            p1[c] = u;
            sum[c] = V{};
        }
        // Sub-step by sub-step across the chunks, so the chunks' feedback
        // chains are in flight together.
#pragma GCC unroll 4
        for (int32_t step = 0; step < 4; ++step)
#pragma GCC unroll 4
            for (int32_t c = 0; c < chunks; ++c)
            {
                if constexpr (!kFeedback)
                {
                    // Each stage is y' = (x' + in - g y) h with in the
                    // stage's previous input. Without feedback x' = sub and
                    // nothing waits on a polynomial, so the stages one after
                    // the other take the fewest operations.
                    const V in1 = (sub[step][c] + x[c] - g[c] * y1[c]) * h[c];
                    const V in2 = (in1 + y1[c] - g[c] * y2[c]) * h[c];
                    const V in3 = (in2 + y2[c] - g[c] * y3[c]) * h[c];
                    const V out = (in3 + y3[c] - g[c] * y4[c]) * h[c];
                    x[c] = sub[step][c];
                    y1[c] = in1;
                    y2[c] = in2;
                    y3[c] = in3;
                    y4[c] = out;
                    sum[c] += out;
                }
                else
                {
                    // With feedback the cascade is written out over the
                    // stages' previous state, with m = 1 - g h:
                    //   y1' = h (x' + x) - g h y1
                    //   y2' = h^2 (x' + x) + h m y1 - g h y2
                    //   y3' = h^3 (x' + x) + h^2 m y1 + h m y2 - g h y3
                    //   y4' = h^4 (x' + x) + h^3 m y1 + h^2 m y2 + h m y3 - g h y4
                    // and x' = sub - k atan(y4) = sub - k base - k v p. Every new
                    // value is taken as its part without the polynomial p, formed
                    // while p is under way, less a multiple of v p: so between one
                    // sub-step's state and the next lie the polynomial and one or
                    // two multiplies, and the next sub-step's y4 part is ready
                    // before its polynomial. y4, whose polynomial comes next, takes
                    // (k h^4 v) p, one multiply-add after p.
                    V v, base, p;
                    fastAtanParts(y4[c], v, base, p);
                    const V q = (sub[step][c] + x[c]) - k[c] * base;
                    const V lead4 = (h4[c] * q + h3m[c] * y1[c]) + ((h2m[c] * y2[c] + hm[c] * y3[c]) - gh[c] * y4[c]);
                    const V lead3 = h3[c] * q + (h2m[c] * y1[c] + (hm[c] * y2[c] - gh[c] * y3[c]));
                    const V lead2 = h2[c] * q + (hm[c] * y1[c] - gh[c] * y2[c]);
                    const V lead1 = h[c] * q - gh[c] * y1[c];
                    const V y4New = lead4 - (kh4[c] * v) * p;
                    const V vp = v * p;
                    x[c] = (sub[step][c] - k[c] * base) - k[c] * vp;
                    y1[c] = lead1 - kh[c] * vp;
                    y2[c] = lead2 - kh2[c] * vp;
                    y3[c] = lead3 - kh3[c] * vp;
                    y4[c] = y4New;
                    sum[c] += y4New;
                }
            }
        for (int32_t c = 0; c < chunks; ++c)
            vec::store(chunkSums[c] + static_cast<size_t>(i) * kLanes, sum[c]);
    }
    V* written[kStateRows] = {x, y1, y2, y3, y1, y2, y3, y4, p1, p2};
    for (int32_t r = 0; r < kStateRows; ++r)
        for (int32_t c = 0; c < chunks; ++c)
            vec::store(state + r * stateRow + c * width, written[r][c]);
    noise.value = value;
}

// The loop with or without the feedback terms, as the block's lanes need.
template <typename V, int32_t kGroups = 1>
__attribute__((always_inline)) inline void runLadderFor(double* state, const LadderBlock& block, NoiseDraw& noise)
{
    if (block.resonant)
        runLadder<V, true, kGroups>(state, block, noise);
    else
        runLadder<V, false, kGroups>(state, block, noise);
}

void runLadderBaseline(double* state, const LadderBlock& block, NoiseDraw& noise)
{
    runLadderFor<vec::Doubles2>(state, block, noise);
}

// Four-lane vectors and fused multiply-adds where the processor has them.
TARN_TARGET_WIDE __attribute__((flatten)) void runLadderWide(double* state, const LadderBlock& block, NoiseDraw& noise)
{
    runLadderFor<vec::Doubles4>(state, block, noise);
}

// The same loop on AVX-512: all eight lanes in one vector, half the
// instructions of two four-lane chunks (the same arithmetic in every lane).
TARN_TARGET_AVX512 __attribute__((flatten)) void runLadderWideAvx512(double* state, const LadderBlock& block,
                                                                     NoiseDraw& noise)
{
    runLadderFor<vec::Doubles8>(state, block, noise);
}

// Two groups at once. The portable path renders its groups one by one
// (ladderPairs), so this build never runs; out of line, it leaves the calls
// of the wide ones as they were.
__attribute__((noinline, cold)) void runLadderPairBaseline(double* state, const LadderBlock& block, NoiseDraw& noise)
{
    runLadderFor<vec::Doubles2, 2>(state, block, noise);
}

// Two groups at once, two vectors each: four feedback chains in flight rather
// than two (some of the state then lives on the stack, which costs less than
// the chains' latency).
TARN_TARGET_WIDE __attribute__((flatten)) void runLadderPairWide(double* state, const LadderBlock& block,
                                                                 NoiseDraw& noise)
{
    runLadderFor<vec::Doubles4, 2>(state, block, noise);
}

// Two groups at once, one vector each, so their feedback chains overlap.
TARN_TARGET_AVX512 __attribute__((flatten)) void runLadderPairAvx512(double* state, const LadderBlock& block,
                                                                     NoiseDraw& noise)
{
    runLadderFor<vec::Doubles8, 2>(state, block, noise);
}

void ladderRun(double* state, const LadderBlock& block, NoiseDraw& noise)
{
    vec::onPath(runLadderBaseline, runLadderWide, runLadderWideAvx512, state, block, noise);
}

// Whether two groups run together (the wide builds).
bool ladderPairs() { return VectorPath::wide(); }

void ladderRunPair(double* state, const LadderBlock& block, NoiseDraw& noise)
{
    vec::onPath(runLadderPairBaseline, runLadderPairWide, runLadderPairAvx512, state, block, noise);
}
} // namespace

void CLadderFilter::loadState(const int32_t* voices, int32_t count, double* state, int32_t stride) const
{
    for (int32_t lane = 0; lane < count; ++lane)
    {
        const int32_t v = voices[lane];
        for (int32_t s = 0; s < 4; ++s)
        {
            state[s * stride + lane] = stageIn[s][v];
            state[(4 + s) * stride + lane] = stageOut[s][v];
        }
        state[8 * stride + lane] = inputHistory1[v];
        state[9 * stride + lane] = inputHistory2[v];
    }
    for (int32_t lane = count; lane < kGroup; ++lane)
        for (int32_t s = 0; s < kStateRows; ++s)
            state[s * stride + lane] = 0.0;
}

namespace {
using vec::Doubles4;
using vec::Floats4;
using Ints4 = vec::Mask<Floats4>;

// A ladder output sum as the float it gives: half the sum, flushed to 0
// below 1e-37; four at once, and one.
inline Floats4 outputOf(const Doubles4& sum)
{
    const Floats4 o = __builtin_convertvector(0.5 * sum, Floats4);
    const Floats4 magnitude = (Floats4)((Ints4)o & 0x7fffffff);
    return magnitude < 1e-37f ? Floats4{} : o;
}

inline float outputOf(double sum)
{
    const float o = static_cast<float>(0.5 * sum);
    return std::fabs(o) < 1e-37f ? 0.0f : o;
}

// The outputs of a group's sums (n x kGroup, sample after sample) written
// lane by lane to the lanes' buffers in to (null: not written): four samples
// of four lanes at a time converted and turned round in registers.
void writeLanes(const double* sums, int32_t n, float* const* to)
{
    constexpr int32_t kRow = CLadderFilter::kGroup;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (int32_t half = 0; half < kRow; half += 4)
        {
            Floats4 r[4];
            for (int32_t s = 0; s < 4; ++s)
            {
                Doubles4 d;
                vec::load(d, sums + static_cast<size_t>(i + s) * kRow + half);
                r[s] = outputOf(d);
            }
            vec::transpose(r);
            for (int32_t l = 0; l < 4; ++l)
                if (to[half + l] != nullptr)
                    vec::store(to[half + l] + i, r[l]);
        }
    for (; i < n; ++i)
        for (int32_t l = 0; l < kRow; ++l)
            if (to[l] != nullptr)
                to[l][i] = outputOf(sums[static_cast<size_t>(i) * kRow + l]);
}
} // namespace

void CLadderFilter::storeGroup(const int32_t* voices, int32_t count, const double* state, int32_t stride,
                               const double* sums)
{
    const int32_t n = blockLength;
    auto flush = [](double s) { return std::fabs(s) < 1e-38 ? 0.0 : s; };
    float* to[kGroup] = {};
    for (int32_t lane = 0; lane < count; ++lane)
    {
        const int32_t v = voices[lane];
        float* out = outputBuffer[v] + historyLength;
        bool finite = true;
        for (int32_t s = 4; s < kStateRows; ++s)
            finite = finite && std::isfinite(state[s * stride + lane]);
        if (!finite)
        {
            // A non-finite input or cutoff would poison the ladder for good: restart it silent.
            std::fill(out, out + n, 0.0f);
            resetLadder(v);
            lastMod[v] = 0.0f;
            continue;
        }
        to[lane] = out;
        for (int32_t s = 0; s < 4; ++s)
        {
            stageIn[s][v] = state[s * stride + lane];
            stageOut[s][v] = flush(state[(4 + s) * stride + lane]);
        }
        inputHistory1[v] = state[8 * stride + lane];
        inputHistory2[v] = state[9 * stride + lane];
    }
    writeLanes(sums, n, to);
}

int32_t CLadderFilter::noiseAhead(int32_t lanes)
{
    const int32_t perSample = std::min(lanes, (noiseCapacity - (noiseEnd - noiseRead)) / blockLength);
    makeNoiseRoom(perSample * blockLength);
    return perSample;
}

void CLadderFilter::renderGroup(const int32_t* voices, int32_t count)
{
    for (int32_t lane = 0; lane < count; ++lane)
        prepareVoice(voices[lane], lane);
    const bool resonant = prepareCoefficients(voices, count, coefStore, laneFlags[0]);

    double state[kStateRows * kGroup];
    loadState(voices, count, state, kGroup);
    // The next lanes' injection noise is drawn ahead during the ladder loop,
    // whose work hides the map's serial chain.
    NoiseDraw noise{noiseValue, noiseRate, noiseAhead(kGroup), noiseQueue + noiseEnd};
    ladderRun(state,
              {coefStore, laneFlags[0], sumStore, blockLength, 8.0 * static_cast<double>(sampleRate), resonant},
              noise);
    noiseValue = noise.value;
    noiseEnd += noise.perSample * blockLength;
    storeGroup(voices, count, state, kGroup, sumStore);
}

void CLadderFilter::renderPair(const int32_t* first, const int32_t* second, int32_t secondCount)
{
    // Each group is prepared as on its own, in voice order, so the shared maps
    // give every voice the values it would get group by group.
    const size_t coefSize = static_cast<size_t>(kCoefPlanes * kGroup) * blockLength;
    for (int32_t lane = 0; lane < kGroup; ++lane)
        prepareVoice(first[lane], lane);
    const bool firstResonant = prepareCoefficients(first, kGroup, coefStore, laneFlags[0]);
    for (int32_t lane = 0; lane < secondCount; ++lane)
        prepareVoice(second[lane], lane);
    const bool secondResonant = prepareCoefficients(second, secondCount, coefStore + coefSize, laneFlags[1]);

    constexpr int32_t stride = 2 * kGroup;
    double state[kStateRows * stride];
    loadState(first, kGroup, state, stride);
    loadState(second, secondCount, state + kGroup, stride);
    NoiseDraw noise{noiseValue, noiseRate, noiseAhead(2 * kGroup), noiseQueue + noiseEnd};
    ladderRunPair(state,
                  {coefStore,
                   laneFlags[0],
                   sumStore,
                   blockLength,
                   8.0 * static_cast<double>(sampleRate),
                   firstResonant || secondResonant},
                  noise);
    noiseValue = noise.value;
    noiseEnd += noise.perSample * blockLength;
    storeGroup(first, kGroup, state, stride, sumStore);
    storeGroup(second, secondCount, state + kGroup, stride, sumStore + static_cast<size_t>(kGroup) * blockLength);
}

void CLadderFilter::process()
{
    if (modStore == nullptr || outputBuffer[0] == nullptr)
        return;
    if (hasConsumer == 0)
    {
        if (clearRequest != 0)
        {
            clearRequest = 0;
            for (int32_t v = 0; v < kMaxVoices; ++v)
                std::fill(outputBuffer[v], outputBuffer[v] + bufferLength, 0.0f);
        }
        return;
    }
    // Full groups wait for the next one where two run together.
    const bool pairs = ladderPairs();
    int32_t groups[2][kGroup];
    int32_t full = 0;
    int32_t count = 0;
    for (int32_t v = 0; v < voiceCount; ++v)
    {
        if (freeRun != 0 || voiceState[v] == VOICE_ACTIVE)
        {
            if (audioInput[v] != nullptr && audioInput[v]->data != nullptr)
            {
                groups[full][count++] = v;
                if (count == kGroup)
                {
                    if (!pairs)
                        renderGroup(groups[0], count);
                    else if (full == 1)
                        renderPair(groups[0], groups[1], count);
                    full = pairs ? 1 - full : 0;
                    count = 0;
                }
            }
            previousState[v] = VOICE_ACTIVE;
        }
        else
        {
            if (previousState[v] == VOICE_ACTIVE)
                std::fill(outputBuffer[v], outputBuffer[v] + bufferLength, 0.0f);
            previousState[v] = VOICE_IDLE;
        }
    }
    // A full group left without a partner runs alone rather than beside an empty one.
    if (full == 1 && count > 0)
        renderPair(groups[0], groups[1], count);
    else if (full == 1)
        renderGroup(groups[0], kGroup);
    else if (count > 0)
        renderGroup(groups[0], count);
}
