/*
 * Runs a four-stage ladder filter with arctangent-shaped feedback for each voice. Voices are
 * processed in groups of kGroup lanes, and their state is packed into two-lane double vectors.
 * init sizes the history and block buffers from the message geometry, allocates shared scratch
 * stores and per-voice output buffers, and builds a semitone ratio table when the message supplies
 * none of the right size. On each block, process collects the voices that are active (or all
 * voices in free-run) and have an audio input. renderGroup then prepares each lane's cutoff
 * modulation, emphasis, noise and coefficients, after which the vector loop writes the outputs and
 * saves the ladder state. Rendering happens only while some consumer holds a port from sourcePort.
 */
#include "engine/CLadderFilter.h"

#include "engine/FastAtan.h"
#include "engine/FiniteOr.h"
#include "engine/LogisticMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace
{
// The semitone table spans -120..+120 semitones, with entry kSemitoneCentre at a ratio of 1.
constexpr int32_t kSemitoneSize = 241;
constexpr int32_t kSemitoneCentre = 120;
// Each lane's modulation buffer keeps this many samples before sample zero, reachable as m[-1] and
// m[-2].
constexpr int32_t kModHistory = 2;
constexpr float kMinCutoff = 10.0f;
// Caps emphasis both when it is set through params and after slot modulation is added.
constexpr float kMaxEmphasis = 4.0f;
// Semitones per unit of the envelope input at full contour, and of the cutoff slots.
constexpr float kContourRange = 108.0f;
// Largest cutoff modulation handled (semitones); beyond it the table's ends apply.
constexpr float kModLimit = 240.0f;

} // namespace

CLadderFilter::CLadderFilter() = default;

// delete[] on the null pointers of an uninitialised object does nothing.
CLadderFilter::~CLadderFilter() { freeBuffers(); }

// Frees any earlier buffers first, so calling init again does not leak. After any failed
// allocation it frees everything and returns 1, which leaves process doing nothing.
int32_t CLadderFilter::init(ModuleMessage& message, int32_t, float rate)
{
    freeBuffers();
    voiceCount = kMaxVoices;
    const ModuleGeometry geometry = ModuleGeometry::of(message);
    blockLength = geometry.blockLength;
    // History is at least two samples, so the modulation code can always write m[-2].
    historyLength = std::max(geometry.historyLength, kModHistory);
    bufferLength = historyLength + blockLength;
    // Used to spread a jump in cutoff modulation evenly over one block.
    inverseBlockLength = 1.0f / static_cast<float>(blockLength);
    // A non-positive rate falls back to 44100 Hz.
    setSampleRate(rate > 0.0f ? rate : 44100.0f);
    tables = &LadderTables::standard();

    // modStore has one history-plus-block slice per lane. coefStore holds five interleaved arrays
    // (e, k, g, h, u), each kGroup * blockLength long.
    modStore = new (std::nothrow) float[static_cast<size_t>(kGroup) * bufferLength]();
    noiseStore = new (std::nothrow) double[static_cast<size_t>(kGroup) * blockLength]();
    coefStore = new (std::nothrow) double[static_cast<size_t>(5 * kGroup) * blockLength]();
    sumStore = new (std::nothrow) double[static_cast<size_t>(kGroup) * blockLength]();
    if (modStore == nullptr || noiseStore == nullptr || coefStore == nullptr || sumStore == nullptr)
        return freeBuffers(), 1;
    for (int32_t lane = 0; lane < kGroup; ++lane)
        laneMod[lane] = modStore + static_cast<size_t>(lane) * bufferLength + kModHistory;
    semitoneTable = message.semitoneTable;
    // A supplied table is used only if it has exactly 241 entries. Otherwise entry i is 2^((i -
    // 120) / 12), so i 132 gives 2.0 and i 108 gives 0.5.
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
        // The port's data begins after the history region, so negative indices reach earlier
        // samples.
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
    // With no consumer yet, process skips rendering until sourcePort is called.
    hasConsumer = clearRequest = consumerCount = 0;
    // Seeds both chaotic maps at 0.1. A drift rate of 2e-6 makes the drift walk follow its map
    // very slowly.
    noiseValue = 0.1;
    driftValue = 0.1;
    driftWalk = 0.0f;
    driftDepth = 1.0f;
    driftRate = 2e-6f;
    return 0;
}

void CLadderFilter::setSampleRate(float rate)
{
    // Zero, negative and NaN rates are ignored, and the previous rate is kept.
    if (!(rate > 0.0f))
        return;
    sampleRate = rate;
    samplesPerMs = rate * 0.001f;
    samplePeriod = 1.0f / rate;
}

void CLadderFilter::setTables(const LadderTables* replacement)
{
    // Passing null restores the standard tables.
    tables = replacement != nullptr ? replacement : &LadderTables::standard();
}

int32_t CLadderFilter::params(ModuleMessage& message, int32_t code)
{
    // An out-of-range voice in the message acts on the nearest valid voice.
    const int32_t v = clampVoice(message.voice);
    switch (code)
    {
    case 3:
        // A non-finite cutoff becomes 10 Hz, and any lower value is raised to 10 Hz. Emphasis is
        // capped at 4 here but not floored; gatherEmphasisModulation later turns negative values
        // into 0.
        cutoffBase[v] = std::max(finiteOr(message.cutoff, kMinCutoff), kMinCutoff);
        emphasis[v] = std::min(finiteOr(message.emphasis, 0.0f), kMaxEmphasis);
        break;
    case 4:
        // Moving from active to idle zeroes the whole buffer, history included, so consumers see
        // silence rather than the last block.
        if (voiceState[v] == VOICE_ACTIVE && message.state == VOICE_IDLE && outputBuffer[v] != nullptr)
            std::fill(outputBuffer[v], outputBuffer[v] + bufferLength, 0.0f);
        voiceState[v] = message.state;
        break;
    // A value of 1 gives 108 semitones of cutoff per unit of envelope.
    case 6: contourDepth[v] = kContourRange * finiteOr(message.value, 0.0f); break;
    // A value of 1 gives -60 semitones per unit of the mod input, so a positive mod signal lowers
    // the cutoff.
    case 7: modDepth[v] = -60.0f * finiteOr(message.value, 0.0f); break;
    // process walks only the first voiceCount voices.
    case 8: voiceCount = std::clamp(message.count, 1, kMaxVoices); break;
    // In free-run, every voice with an audio input is rendered, whatever its state.
    case 9: freeRun = 1; break;
    case 10: freeRun = 0; break;
    case 11:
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
    // Cutoff and emphasis accept several keyed sources through their slot sets. The mod, envelope
    // and audio inputs each hold one port, and a new port replaces the old one.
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

// Each call adds one consumer. Setting clearRequest means that once the last consumer has
// released, the next process call zeroes every output buffer once.
SignalPort* CLadderFilter::sourcePort(int32_t voice)
{
    ++consumerCount;
    hasConsumer = 1;
    clearRequest = 1;
    return &outputPort[clampVoice(voice)];
}

void CLadderFilter::releasePort(int32_t)
{
    // The count is floored at zero, so extra releases cannot drive it negative.
    if (--consumerCount <= 0)
    {
        consumerCount = 0;
        hasConsumer = 0;
    }
}

// Every pointer is nulled, so this can run twice (once on an init failure, then in the
// destructor), and process sees modStore as null and returns. A borrowed semitone table is only
// forgotten; it is not deleted.
void CLadderFilter::freeBuffers()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        delete[] outputBuffer[v];
        outputBuffer[v] = nullptr;
        outputPort[v].data = nullptr;
    }
    delete[] modStore;
    delete[] noiseStore;
    delete[] coefStore;
    delete[] sumStore;
    modStore = nullptr;
    noiseStore = nullptr;
    coefStore = sumStore = nullptr;
    for (float*& lane : laneMod)
        lane = nullptr;
    delete[] ownedSemitone;
    ownedSemitone = nullptr;
    semitoneTable = nullptr;
}

// Zeroes the four stage inputs and outputs and the two input history values of one voice.
void CLadderFilter::resetLadder(int32_t v)
{
    for (int32_t s = 0; s < 4; ++s)
        stageIn[s][v] = stageOut[s][v] = 0.0;
    inputHistory1[v] = inputHistory2[v] = 0.0;
}

// m is in semitones. Values beyond ±120 return the end entries, and values inside are linearly
// interpolated. For example, m 12.5 gives i 12 and f 0.5, the mean of 2.0 and 2.1189, which is
// 2.0595. m -0.5 truncates to i 0 with f -0.5, giving 1.5 - 0.5 * 1.0595 = 0.9703.
float CLadderFilter::semitoneRatio(float m) const
{
    const float* t = semitoneTable + kSemitoneCentre;
    if (m > 120.0f)
        return t[120];
    if (m < -120.0f)
        return t[-120];
    const int32_t i = std::clamp(static_cast<int32_t>(m), -120, 119);
    // Negative fractions extrapolate from the pair above.
    const float f = m - static_cast<float>(i);
    return (1.0f - f) * t[i] + f * t[i + 1];
}

void CLadderFilter::gatherCutoffModulation(int32_t v, float* m)
{
    const int32_t n = blockLength;
    modConstant = 1;
    const SignalPort* env = envelopeInput[v];
    if (env != nullptr && env->data != nullptr)
    {
        const float depth = contourDepth[v];
        const int32_t back = std::min(kModHistory, env->historyLength);
        for (int32_t i = -back; i < n; ++i)
            m[i] = env->data[i] * depth;
        // History the envelope cannot supply is filled with its oldest available sample.
        for (int32_t i = -kModHistory; i < -back; ++i)
            m[i] = m[-back];
        if (std::fabs(lastMod[v] - m[0]) > 0.5f)
            modConstant = 0;
        for (int32_t i = 1; i < n && modConstant != 0; ++i)
            if (std::fabs(m[i] - m[i - 1]) > 0.5f)
                modConstant = 0;
    }
    else
        std::fill(m - kModHistory, m + n, 0.0f);

    // The cutoff slots add a constant offset at 108 semitones per unit. A control-rate mod input
    // adds only its first sample to that offset, while an audio-rate one is added per sample and
    // clears modConstant.
    float offset = cutoffSlots[v].sum() * kContourRange;
    const SignalPort* mod = modInput[v];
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
    // Non-finite sums become 0, and the result is clamped to ±240 semitones.
    for (int32_t i = -kModHistory; i < n; ++i)
        m[i] = std::clamp(finiteOr(m[i] + offset, 0.0f), -kModLimit, kModLimit);
    // When the modulation moved smoothly but its start jumped from the last block, the block is
    // replaced by a ramp. With lastMod 0, m[0] 12 and n 64, the step is 0.1875, and m runs 0.1875
    // … 12.0 with history held at 0.
    if (modConstant != 0 && std::fabs(lastMod[v] - m[0]) > 0.5f)
    {
        const float from = std::isfinite(lastMod[v]) ? lastMod[v] : 0.0f;
        const float step = (m[0] - from) * inverseBlockLength;
        for (int32_t i = 0; i < n; ++i)
            m[i] = from + static_cast<float>(i + 1) * step;
        m[-1] = m[-2] = from;
    }
    // Kept for the next block's jump check.
    lastMod[v] = m[n - 1];
}

// Slot modulation adds 4 per unit to the base emphasis. Below the cap, noise grows as 5e-5 r^4 and
// leak as 0.00125 r; r 2 gives noise 8e-4 and leak 0.0025. At r 4 these reach 0.0128 and 0.005,
// which equal the capped values.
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
    // The drift map advances once per rendered voice per block, so all voices share one drift
    // walk.
    driftValue = logisticStep(driftValue, driftMapRate);
    driftWalk -= (driftWalk - static_cast<float>(1.0 - 2.0 * driftValue)) * driftRate;
    // Each block moves 90% of the way to the drifted base; with smoothCutoff 1000 and a target of
    // 2000, it becomes 1900.
    smoothCutoff[v] -= (smoothCutoff[v] - (driftWalk * driftDepth + 1.0f) * cutoffBase[v]) * 0.9f;
    if (!std::isfinite(smoothCutoff[v]))
        smoothCutoff[v] = cutoffBase[v];

    float* buffer = outputBuffer[v];
    // Moves the last historyLength output samples to the front before the new block is written
    // after them. memmove is used because the ranges overlap when the history is longer than the
    // block.
    std::memmove(buffer, buffer + blockLength, sizeof(float) * static_cast<size_t>(historyLength));
    gatherCutoffModulation(v, laneMod[lane]);
    laneEmphasis[lane] = gatherEmphasisModulation(v);
    laneNoiseAmount[lane] = noiseAmount;
    laneLeak[lane] = modLeak;
    // The shared noise map is drawn voice after voice, a block at a time.
    double* noise = noiseStore + static_cast<size_t>(lane) * blockLength;
    // The noise map advances only for lanes with nonzero emphasis, so its sequence depends on
    // which voices use emphasis.
    if (laneEmphasis[lane] != 0.0f)
        for (int32_t i = 0; i < blockLength; ++i)
        {
            noiseValue = logisticStep(noiseValue, noiseRate);
            noise[i] = (2.0 * noiseValue - 1.0) * noiseAmount;
        }
    else
        std::fill(noise, noise + blockLength, 0.0);
}

void CLadderFilter::prepareCoefficients(const int32_t* voices, int32_t count)
{
    // Per sample and lane: input gain e, feedback k, stage pole g and stage gain
    // h = 1 / (2 - g), and the ladder input u. Laid out sample after sample with
    // the lanes side by side, ready for the ladder loop to load as vectors.
    const LadderTables& t = *tables;
    const double eightRate = 8.0 * static_cast<double>(sampleRate);
    const int32_t n = blockLength;
    // Sample i of lane j sits at i * kGroup + j in each array.
    for (int32_t lane = 0; lane < kGroup; ++lane)
    {
        double* __restrict e = coefStore + lane;
        double* __restrict k = e + kGroup * n;
        double* __restrict g = k + kGroup * n;
        double* __restrict h = g + kGroup * n;
        double* __restrict u = h + kGroup * n;
        if (lane >= count)
        {
            // Unused lanes run on silence with zero coefficients and are never stored.
            for (int32_t i = 0; i < n; ++i)
                e[i * kGroup] = k[i * kGroup] = g[i * kGroup] = h[i * kGroup] = u[i * kGroup] = 0.0;
            continue;
        }
        const float* __restrict m = laneMod[lane];
        // process only groups voices whose audio input and its data are non-null.
        const float* __restrict x = audioInput[voices[lane]]->data;
        const double* __restrict noise = noiseStore + static_cast<size_t>(lane) * n;
        const float r = laneEmphasis[lane];
        const float cutoff = smoothCutoff[voices[lane]];
        const double leak = laneLeak[lane];
        double ce = 0.0, ck = 0.0, cg = 0.0, ch = 0.0;
        // NaN compares unequal to every value, so the first sample always computes coefficients.
        float lastM = std::numeric_limits<float>::quiet_NaN();
        for (int32_t i = 0; i < n; ++i)
        {
            // Coefficients are recomputed only when the cutoff modulation moves.
            if (!(m[i] == lastM))
            {
                lastM = m[i];
                float cutoffHz, feedbackFactor, gainFactor;
                t.lookup(semitoneRatio(m[i]) * cutoff, r, cutoffHz, feedbackFactor, gainFactor);
                ce = gainFactor;
                // Feedback is divided by the input gain; zero emphasis means no feedback.
                ck = r != 0.0f ? feedbackFactor * r / ce : 0.0;
                const double omega = 2.0 * M_PI * cutoffHz;
                // For example, at 48000 Hz and a 1000 Hz cutoff, omega is 6283.2, g is 1 - 384000
                // / 6283.2 = -60.1 and h is 1 / 62.1 = 0.0161.
                cg = 1.0 - eightRate / omega;
                ch = 1.0 / (2.0 - cg);
            }
            e[i * kGroup] = ce;
            k[i * kGroup] = ck;
            g[i * kGroup] = cg;
            h[i * kGroup] = ch;
            // With emphasis, the ladder input also carries the noise and a leak of the cutoff
            // modulation.
            u[i * kGroup] = r != 0.0f ? noise[i] + x[i] + m[i] * leak : x[i];
        }
    }
}

void CLadderFilter::renderGroup(const int32_t* voices, int32_t count)
{
    for (int32_t lane = 0; lane < count; ++lane)
        prepareVoice(voices[lane], lane);
    prepareCoefficients(voices, count);

    // The group's lanes run as kChunks independent two-lane vectors, so the
    // feedback chains of several voices overlap in the pipeline.
    typedef double Pair __attribute__((vector_size(sizeof(double) * 2)));
    constexpr int32_t kChunks = kGroup / 2;
    // Lanes beyond count keep zero state and are never copied back.
    Pair in1[kChunks] = {}, in2[kChunks] = {}, in3[kChunks] = {}, in4[kChunks] = {};
    Pair y1[kChunks] = {}, y2[kChunks] = {}, y3[kChunks] = {}, y4[kChunks] = {};
    Pair p1[kChunks] = {}, p2[kChunks] = {};
    // Lane j lives in vector j / 2, element j % 2.
    auto set = [](Pair* lanes, int32_t lane, double value) { lanes[lane / 2][lane % 2] = value; };
    auto get = [](const Pair* lanes, int32_t lane) { return lanes[lane / 2][lane % 2]; };
    for (int32_t lane = 0; lane < count; ++lane)
    {
        const int32_t v = voices[lane];
        set(in1, lane, stageIn[0][v]);
        set(in2, lane, stageIn[1][v]);
        set(in3, lane, stageIn[2][v]);
        set(in4, lane, stageIn[3][v]);
        set(y1, lane, stageOut[0][v]);
        set(y2, lane, stageOut[1][v]);
        set(y3, lane, stageOut[2][v]);
        set(y4, lane, stageOut[3][v]);
        set(p1, lane, inputHistory1[v]);
        set(p2, lane, inputHistory2[v]);
    }

    const int32_t n = blockLength;
    const double* const coefE = coefStore;
    const double* const coefK = coefE + kGroup * n;
    const double* const coefG = coefK + kGroup * n;
    const double* const coefH = coefG + kGroup * n;
    const double* const input = coefH + kGroup * n;
    double* const sums = sumStore;
    // memcpy loads a pair without needing vector alignment of the store.
    auto load = [](const double* at) {
        Pair x;
        std::memcpy(&x, at, sizeof(Pair));
        return x;
    };
    for (int32_t i = 0; i < n; ++i)
    {
        for (int32_t c = 0; c < kChunks; ++c)
        {
            const size_t at = static_cast<size_t>(i) * kGroup + 2 * c;
            const Pair e = load(coefE + at), k = load(coefK + at), g = load(coefG + at), h = load(coefH + at);
            const Pair u = load(input + at);
            const Pair h2 = h * h, h3 = h2 * h, h4 = h2 * h2;
            // Each sample is split into four sub-steps. Their inputs are fixed mixes of the two
            // previous inputs and the current one, the last sub-step takes the current input
            // alone, and all are scaled by e.
            const Pair sub[4] = {(0.875 * p1[c] + 0.28125 * p2[c] - 0.03125 * u) * e,
                                 (1.5 * p1[c] + 0.125 * p2[c] - 0.125 * u) * e,
                                 (2.375 * p1[c] + 0.03125 * p2[c] - 0.25125 * u) * e, u * e};
            // The input history is shifted only after all four sub-step inputs have used it.
            p2[c] = p1[c];
            p1[c] = u;
            Pair sum = {};
            for (const Pair& s : sub)
            {
                // Each stage is y' = (x + in - g y) h: the parts from the previous
                // state are summed first, so only the last stage's output, its
                // arctangent and one multiply-add lie on the feedback path.
                const Pair a1 = (in1[c] - g * y1[c]) * h;
                const Pair a2 = (in2[c] - g * y2[c]) * h;
                const Pair a3 = (in3[c] - g * y3[c]) * h;
                const Pair a4 = (in4[c] - g * y4[c]) * h;
                const Pair rest = ((a1 * h + a2) * h + a3) * h + a4;
                const Pair x = s - fastAtanLanes(y4[c]) * k;
                y4[c] = x * h4 + rest;
                y1[c] = x * h + a1;
                y2[c] = x * h2 + a1 * h + a2;
                y3[c] = x * h3 + (a1 * h + a2) * h + a3;
                in1[c] = x;
                in2[c] = y1[c];
                in3[c] = y2[c];
                in4[c] = y3[c];
                // The four sub-step outputs are summed; the sum is halved when stored.
                sum += y4[c];
            }
            std::memcpy(sums + at, &sum, sizeof(Pair));
        }
    }

    // Stored stage outputs that are tiny but nonzero become zero.
    auto flush = [](double s) { return std::fabs(s) < 1e-38 ? 0.0 : s; };
    for (int32_t lane = 0; lane < count; ++lane)
    {
        const int32_t v = voices[lane];
        float* out = outputBuffer[v] + historyLength;
        if (!(std::isfinite(get(y1, lane)) && std::isfinite(get(y2, lane)) && std::isfinite(get(y3, lane)) &&
              std::isfinite(get(y4, lane)) && std::isfinite(get(p1, lane)) && std::isfinite(get(p2, lane))))
        {
            // A non-finite input or cutoff would poison the ladder for good: restart it silent.
            std::fill(out, out + n, 0.0f);
            resetLadder(v);
            lastMod[v] = 0.0f;
            continue;
        }
        for (int32_t i = 0; i < n; ++i)
        {
            const float o = static_cast<float>(0.5 * sums[static_cast<size_t>(i) * kGroup + lane]);
            // Outputs below 1e-37 in magnitude are written as zero.
            out[i] = std::fabs(o) < 1e-37f ? 0.0f : o;
        }
        stageIn[0][v] = get(in1, lane);
        stageIn[1][v] = get(in2, lane);
        stageIn[2][v] = get(in3, lane);
        stageIn[3][v] = get(in4, lane);
        stageOut[0][v] = flush(get(y1, lane));
        stageOut[1][v] = flush(get(y2, lane));
        stageOut[2][v] = flush(get(y3, lane));
        stageOut[3][v] = flush(get(y4, lane));
        inputHistory1[v] = get(p1, lane);
        inputHistory2[v] = get(p2, lane);
    }
}

// Does nothing if init failed or has not run.
void CLadderFilter::process()
{
    if (modStore == nullptr || outputBuffer[0] == nullptr)
        return;
    // Without a consumer nothing is rendered, and a pending clear request zeroes all buffers
    // exactly once.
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
    int32_t group[kGroup];
    int32_t count = 0;
    // Voices fill groups of kGroup lanes, each rendered as soon as it is full; a partial group is
    // rendered after the loop.
    for (int32_t v = 0; v < voiceCount; ++v)
    {
        if (freeRun != 0 || voiceState[v] == VOICE_ACTIVE)
        {
            if (audioInput[v] != nullptr && audioInput[v]->data != nullptr)
            {
                group[count++] = v;
                if (count == kGroup)
                {
                    renderGroup(group, count);
                    count = 0;
                }
            }
            previousState[v] = VOICE_ACTIVE;
        }
        else
        {
            // A voice that has just stopped rendering has its buffer zeroed once, on the block it
            // goes idle.
            if (previousState[v] == VOICE_ACTIVE)
                std::fill(outputBuffer[v], outputBuffer[v] + bufferLength, 0.0f);
            previousState[v] = VOICE_IDLE;
        }
    }
    if (count > 0)
        renderGroup(group, count);
}
