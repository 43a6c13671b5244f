#include "engine/modules/mixing/CAmplifier.h"

#include "engine/modules/dsp/FiniteOr.h"

#include "engine/modules/dsp/OnePole.h"
#include "engine/modules/dsp/SampleLoops.h"
#include "engine/modules/dsp/Vectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

constexpr float kAmLimit = 1.1f;
// Soft clipping runs at a quarter of the level and is scaled back afterwards.
constexpr float kClipHeadroom = 4.0f;
} // namespace

CAmplifier::CAmplifier() = default;

CAmplifier::~CAmplifier() { freeBuffers(); }

int32_t CAmplifier::init(ModuleMessage& message, Code code, float rate)
{
    freeBuffers();
    const ModuleGeometry geometry = code == kSizesFromMessage ? ModuleGeometry::of(message) : ModuleGeometry{};
    voiceCount = geometry.voiceCount;
    blockLength = geometry.blockLength;
    historyLength = geometry.historyLength;
    bufferLength = historyLength + blockLength;
    gain = new (std::nothrow) float[static_cast<size_t>(kGroupLanes) * blockLength]();
    clipRows = new (std::nothrow) float[static_cast<size_t>(kGroupLanes) * (blockLength + SoftClipper::kRowsSpare)]();
    if (gain == nullptr || clipRows == nullptr)
        return freeBuffers(), 1;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        bufferA[v] = new (std::nothrow) float[bufferLength]();
        bufferB[v] = new (std::nothrow) float[bufferLength]();
        if (bufferA[v] == nullptr || bufferB[v] == nullptr)
            return freeBuffers(), 1;
        outputA[v] = SignalPort::signal(bufferA[v] + historyLength, historyLength, blockLength, 0);
        outputB[v] = outputA[v];
        outputB[v].data = bufferB[v] + historyLength;
        input[v] = envelopeInput[v] = nullptr;
        amInput[v].clear();
        voiceState[v] = VOICE_IDLE;
        amState[v] = dcState[v] = lastA[v] = stateB[v] = 0.0f;
    }
    if (clipper.init(rate) != 0)
        return freeBuffers(), 1;
    volume = volumeTarget = 1.0f;
    softClip = 0;
    hasConsumer = clearRequest = inputCount = consumerCount = 0;
    setSampleRate(rate);
    // Fixed at the initialisation rate: DC blocker near 14.7 Hz, output B near 127 Hz.
    dcCoef = static_cast<float>(std::pow(10.0, -40.0 / rate));
    dcInputCoef = 1.0f - dcCoef;
    lowPassK1 = 1.0f - rate * 2.0f * 0.00125f;
    lowPassK2 = 1.0f / (2.0f - lowPassK1);
    return 0;
}

void CAmplifier::setSampleRate(float rate)
{
    if (!(rate > 0.0f))
        return;
    sampleRate = rate;
    amRate = onePoleRate(0.005 * rate);
    volumeRate = static_cast<float>(1.0 - std::exp(-static_cast<double>(blockLength) / (0.005 * rate)));
}

int32_t CAmplifier::params(ModuleMessage& message, Code code)
{
    const int32_t v = clampVoice(message.voice);
    switch (code)
    {
    case kVoiceCount: voiceCount = std::clamp(message.count, 1, kMaxVoices); break;
    case kVoiceState:
        if (voiceState[v] == VOICE_ACTIVE && message.state == VOICE_IDLE && bufferA[v] != nullptr)
        {
            std::fill(bufferA[v], bufferA[v] + bufferLength, 0.0f);
            std::fill(bufferB[v], bufferB[v] + bufferLength, 0.0f);
        }
        voiceState[v] = message.state;
        break;
    case kVolume: volumeTarget = std::isfinite(message.value) ? 0.5f * message.value : 0.0f; break;
    case kUnusedPair:
        unusedPair[0][v] = message.values[0];
        unusedPair[1][v] = message.values[1];
        break;
    case kUnusedValue: unusedValue = message.value; break;
    case kSoftClip: softClip = message.flag; break;
    default: break;
    }
    return 0;
}

int32_t CAmplifier::attachInput(int32_t code, SignalPort* port, int32_t voice, int32_t key)
{
    const int32_t v = clampVoice(voice);
    switch (code)
    {
    case kInputAudio:
        if (input[v] == nullptr)
            ++inputCount;
        input[v] = port;
        if (consumerCount > 0)
            hasConsumer = clearRequest = 1;
        return 0;
    case kInputEnvelope: envelopeInput[v] = port; return 0;
    case kInputAm: return amInput[v].attach(port, key);
    default: return 1;
    }
}

void CAmplifier::detachInput(int32_t code, int32_t voice, int32_t key)
{
    const int32_t v = clampVoice(voice);
    switch (code)
    {
    case kInputAudio:
        if (input[v] != nullptr)
        {
            input[v] = nullptr;
            if (--inputCount <= 0)
            {
                inputCount = 0;
                hasConsumer = 0;
            }
        }
        break;
    case kInputAm: amInput[v].detach(key); break;
    case kInputEnvelope: envelopeInput[v] = nullptr; break;
    default: break;
    }
}

SignalPort* CAmplifier::sourcePort(int32_t type, int32_t voice)
{
    const int32_t v = clampVoice(voice);
    SignalPort* port = type == kPortA ? &outputA[v] : type == kPortB ? &outputB[v] : nullptr;
    if (inputCount > 0)
        hasConsumer = clearRequest = 1;
    ++consumerCount;
    return port;
}

void CAmplifier::releasePort(int32_t, int32_t)
{
    if (--consumerCount <= 0)
    {
        consumerCount = 0;
        hasConsumer = 0;
    }
}

bool CAmplifier::repairVoice(int32_t v)
{
    // The modulation factor is limited, the input a few units at most: the
    // states never come near this.
    constexpr float kStateBound = 1e4f;
    if (bufferA[v] == nullptr || bufferB[v] == nullptr)
        return false;
    const bool sound = withinBound(amState[v], kStateBound) && withinBound(dcState[v], kStateBound)
                       && withinBound(lastA[v], kStateBound) && withinBound(stateB[v], kStateBound)
                       && allWithinBound(bufferA[v], bufferLength, kStateBound)
                       && allWithinBound(bufferB[v], bufferLength, kStateBound);
    if (sound)
        return false;
    silenceVoice(v, true);
    amState[v] = 0.0f;
    return true;
}

void CAmplifier::silenceVoice(int32_t v, bool wholeBuffers)
{
    if (wholeBuffers)
    {
        std::fill(bufferA[v], bufferA[v] + bufferLength, 0.0f);
        std::fill(bufferB[v], bufferB[v] + bufferLength, 0.0f);
    }
    if (softClip != 0)
        clipper.resetVoice(v);
    dcState[v] = lastA[v] = stateB[v] = 0.0f;
}

// An AM input attached but summing to exactly 0 sits at the bottom of the linear
// AM curve (gain 1 + 20^-3) so the gain stays continuous as the source crosses 0;
// only a voice without AM input runs at the neutral factor 1.
namespace {
// The envelope's gain (0..1, NaN read as 0) times the modulation's factor,
// in one pass; without an envelope the factor alone. Returns the smoothing
// state.
template <bool kEnvelope>
float scaledGains(const float* __restrict contour, float* __restrict g, int32_t n, float state, float c, float rate)
{
    const auto envelopeGain = [contour](int32_t i) {
        if (!kEnvelope)
            return 1.0f;
        const float e = contour[i];
        const float top = e < 1.0f ? e : 1.0f;
        return e > 0.0f ? top : 0.0f;
    };
    if (state - (state - c) * rate == state)
    {
        // Settled (on the target, or a rounding step short of it): every
        // smoothing step would leave the state as it is.
        const float factor = state + 1.0f;
        for (int32_t i = 0; i < n; ++i)
        {
            const float scaled = factor * envelopeGain(i);
            g[i] = scaled > 0.0f ? scaled : 0.0f;
        }
        return state;
    }
    for (int32_t i = 0; i < n; ++i)
    {
        state -= (state - c) * rate;
        const float scaled = (state + 1.0f) * envelopeGain(i);
        g[i] = scaled > 0.0f ? scaled : 0.0f;
    }
    return state;
}
} // namespace

void CAmplifier::computeGain(int32_t v, float* g)
{
    float c = 1.0f;
    if (amInput[v].any())
    {
        float sum = amInput[v].sum();
        if (std::isnan(sum))
            sum = 0.0f;
        sum = std::clamp(sum, -kAmLimit, kAmLimit);
        const float bottom = std::pow(20.0f, -3.0f);
        c = (std::pow(20.0f, 0.5f) - bottom) * sum + bottom;
    }
    float state = amState[v];
    if (!std::isfinite(state))
        state = 0.0f;
    const SignalPort* env = envelopeInput[v];
    if (env != nullptr && env->data != nullptr)
        amState[v] = scaledGains<true>(env->data, g, blockLength, state, c, amRate);
    else
        amState[v] = scaledGains<false>(nullptr, g, blockLength, state, c, amRate);
}

void CAmplifier::process()
{
    if (gain == nullptr || bufferA[0] == nullptr)
        return;
    if (hasConsumer == 0)
    {
        if (clearRequest != 0)
        {
            clearRequest = 0;
            for (int32_t v = 0; v < kMaxVoices; ++v)
                silenceVoice(v, true);
        }
        return;
    }
    volume -= (volume - volumeTarget) * volumeRate;
    if (volume < 1e-8f)
        volume = 0.0f;
    const int32_t n = blockLength;
    // The voices run eight at a time through the vector loops; with soft
    // clipping the clipper takes the group's blocks between them.
    const bool clip = softClip != 0;
    int32_t lanes[kGroupLanes];
    int32_t count = 0;
    for (int32_t v = 0; v < voiceCount; ++v)
    {
        if (voiceState[v] != VOICE_ACTIVE)
        {
            if (dcState[v] != 0.0f)
                silenceVoice(v, true);
            continue;
        }
        float* a = bufferA[v];
        float* b = bufferB[v];
        keepHistory(a, n, historyLength);
        keepHistory(b, n, historyLength);
        const SignalPort* in = input[v];
        if (in == nullptr || in->data == nullptr)
        {
            computeGain(v, gain); // the modulation smoothing runs on
            std::fill(a + historyLength, a + historyLength + n, 0.0f);
            silenceVoice(v, false);
            continue;
        }
        lanes[count++] = v;
        if (count == kGroupLanes)
        {
            if (clip)
                renderGroup<kGroupLanes, true>(lanes);
            else
                renderGroup<kGroupLanes, false>(lanes);
            count = 0;
        }
    }
    if (clip)
        renderRest<true>(lanes, count);
    else
        renderRest<false>(lanes, count);
}

template <bool kClip>
void CAmplifier::renderRest(const int32_t* voices, int32_t count)
{
    switch (count)
    {
    case 1: renderGroup<1, kClip>(voices); break;
    case 2: renderGroup<2, kClip>(voices); break;
    case 3: renderGroup<3, kClip>(voices); break;
    case 4: renderGroup<4, kClip>(voices); break;
    case 5: renderGroup<5, kClip>(voices); break;
    case 6: renderGroup<6, kClip>(voices); break;
    case 7: renderGroup<7, kClip>(voices); break;
    default: break;
    }
}

namespace {
// The vectors of the voices' loops: four voices to a register, which every
// processor has.
using Lanes = vec::Floats4;
constexpr int32_t kWidth = vec::kLaneCount<Lanes>;

// Lane l of x from sample i of block first + l (0 beyond the N blocks).
template <int32_t N, typename V>
__attribute__((always_inline)) inline void gatherLanes(V& x, const float* const* blocks, int32_t first, int32_t i)
{
    vec::lanesFrom(x, [&](int32_t l) { return first + l < N ? blocks[first + l][i] : 0.0f; });
}

// Lane l of x into sample i of block first + l, for the blocks there are.
template <int32_t N, typename V>
__attribute__((always_inline)) inline void scatterLanes(const V& x, float* const* blocks, int32_t first, int32_t i)
{
    for (int32_t l = 0; l < vec::kLaneCount<V>; ++l)
        if (first + l < N)
            blocks[first + l][i] = x[l];
}

// Samples i .. i + W - 1 of W lanes' blocks (W the lanes of V), turned so that
// column k holds sample i + k of every lane: W loads and a transpose rather
// than W x W single loads.
template <int32_t N, typename V>
__attribute__((always_inline)) inline void loadColumns(V (&column)[vec::kLaneCount<V>], const float* const* blocks,
                                                       int32_t first, int32_t i)
{
    for (int32_t l = 0; l < vec::kLaneCount<V>; ++l)
    {
        column[l] = V{};
        if (first + l < N)
            vec::load(column[l], blocks[first + l] + i);
    }
    vec::transpose(column);
}

// The reverse: the columns turned back and stored into the lanes' blocks.
template <int32_t N, typename V>
__attribute__((always_inline)) inline void storeColumns(const V (&column)[vec::kLaneCount<V>], float* const* blocks,
                                                        int32_t first, int32_t i)
{
    V rows[vec::kLaneCount<V>];
    for (int32_t l = 0; l < vec::kLaneCount<V>; ++l)
        rows[l] = column[l];
    vec::transpose(rows);
    for (int32_t l = 0; l < vec::kLaneCount<V>; ++l)
        if (first + l < N)
            vec::store(blocks[first + l] + i, rows[l]);
}
} // namespace

// N voices, kWidth to a vector register, each lane's arithmetic that of its
// voice rendered alone. Without soft clipping the DC blocker, gain and volume
// and then output B's low-pass run in one loop. With it the first loop stops
// at output A, a quarter of the level, the clipper takes the blocks, and a
// second loop scales A back and runs the low-pass. A voice whose output A
// turns out non-finite is silenced afterwards: this block's outputs are
// zeroed and its filters restart.
template <int32_t N, bool kClip>
void CAmplifier::renderGroup(const int32_t* voices)
{
    using V = Lanes;
    using Bits = vec::Mask<V>;
    constexpr int32_t W = kWidth;
    const int32_t n = blockLength;
    if (n <= 0)
        return;
    constexpr int32_t kVectors = (N + W - 1) / W;
    const float* source[N];
    const float* voiceGain[N];
    float* outA[N];
    float* outB[N];
    alignas(sizeof(V)) float lane[kVectors * W];
    V f[kVectors];
    V prevA[kVectors];
    V prevB[kVectors];
    for (int32_t l = 0; l < N; ++l)
    {
        const int32_t v = voices[l];
        float* g = gain + static_cast<size_t>(l) * n;
        computeGain(v, g);
        voiceGain[l] = g;
        source[l] = input[v]->data;
        outA[l] = bufferA[v] + historyLength;
        outB[l] = bufferB[v] + historyLength;
    }
    auto load = [&](V& to, const float* values, int32_t p) {
        for (int32_t l = 0; l < W; ++l)
            lane[W * p + l] = W * p + l < N ? values[voices[W * p + l]] : 0.0f;
        vec::load(to, lane + W * p);
    };
    for (int32_t p = 0; p < kVectors; ++p)
    {
        load(f[p], dcState, p);
        load(prevA[p], lastA, p);
        load(prevB[p], stateB, p);
    }
    const float inputCoef = dcInputCoef;
    const float feedbackCoef = dcCoef;
    const float scale = kClip ? volume / kClipHeadroom : volume;
    const float k1 = lowPassK1;
    const float k2 = lowPassK2;
    constexpr int32_t kExponent = 0x7f800000;
    Bits nonFinite[kVectors];
    for (int32_t p = 0; p < kVectors; ++p)
        nonFinite[p] = Bits{};
    // The DC blocker, gain and volume: output A (a quarter of it with clipping).
    auto front = [&](int32_t p, const V& x, const V& g, V& a) {
        f[p] = x * inputCoef + f[p] * feedbackCoef;
        a = (x - f[p]) * g * scale;
    };
    // Output A's non-finite lanes are noted, and its low-pass B.
    auto back = [&](int32_t p, const V& a, V& b) {
        vec::orInto(nonFinite[p], ((Bits)a & kExponent) == kExponent);
        prevB[p] = (a + prevA[p] - k1 * prevB[p]) * k2;
        prevA[p] = a;
        b = prevB[p];
    };
    // W samples at a time through transposes, the last few one by one.
    // With a group of eight the clipper can take output A as rows of the
    // eight voices, as the vectors hold it, rather than as blocks: it then
    // goes into the voices' blocks only once, clipped and scaled back.
    const int32_t whole = n & ~(W - 1);
    auto render = [&](auto rowsTag) {
        constexpr bool kRows = decltype(rowsTag)::value;
        for (int32_t i = 0; i < whole; i += W)
            for (int32_t p = 0; p < kVectors; ++p)
            {
                V x[W], g[W], a[W];
                loadColumns<N>(x, source, W * p, i);
                loadColumns<N>(g, voiceGain, W * p, i);
                for (int32_t k = 0; k < W; ++k)
                    front(p, x[k], g[k], a[k]);
                if constexpr (kRows)
                    for (int32_t k = 0; k < W; ++k)
                        vec::store(clipRows + (i + k) * N + W * p, a[k]);
                else
                    storeColumns<N>(a, outA, W * p, i);
                if constexpr (!kClip)
                {
                    V b[W];
                    for (int32_t k = 0; k < W; ++k)
                        back(p, a[k], b[k]);
                    storeColumns<N>(b, outB, W * p, i);
                }
            }
        for (int32_t i = whole; i < n; ++i)
            for (int32_t p = 0; p < kVectors; ++p)
            {
                V x, g, a;
                gatherLanes<N>(x, source, W * p, i);
                gatherLanes<N>(g, voiceGain, W * p, i);
                front(p, x, g, a);
                if constexpr (kRows)
                    vec::store(clipRows + i * N + W * p, a);
                else
                    scatterLanes<N>(a, outA, W * p, i);
                if constexpr (!kClip)
                {
                    V b;
                    back(p, a, b);
                    scatterLanes<N>(b, outB, W * p, i);
                }
            }
        if constexpr (kClip)
        {
            if constexpr (kRows)
                clipper.processRows(clipRows, voices, n);
            else
                clipper.processBlocks(outA, voices, N, n);
            for (int32_t i = 0; i < whole; i += W)
                for (int32_t p = 0; p < kVectors; ++p)
                {
                    V a[W], b[W];
                    if constexpr (kRows)
                        for (int32_t k = 0; k < W; ++k)
                            vec::load(a[k], clipRows + (i + k) * N + W * p);
                    else
                        loadColumns<N>(a, outA, W * p, i);
                    for (int32_t k = 0; k < W; ++k)
                    {
                        a[k] = a[k] * kClipHeadroom;
                        back(p, a[k], b[k]);
                    }
                    storeColumns<N>(a, outA, W * p, i);
                    storeColumns<N>(b, outB, W * p, i);
                }
            for (int32_t i = whole; i < n; ++i)
                for (int32_t p = 0; p < kVectors; ++p)
                {
                    V a, b;
                    if constexpr (kRows)
                        vec::load(a, clipRows + i * N + W * p);
                    else
                        gatherLanes<N>(a, outA, W * p, i);
                    a = a * kClipHeadroom;
                    scatterLanes<N>(a, outA, W * p, i);
                    back(p, a, b);
                    scatterLanes<N>(b, outB, W * p, i);
                }
        }
    };
    constexpr bool kGroupOfEight = kClip && N == kGroupLanes;
    bool inRows = false;
    if constexpr (kGroupOfEight)
        inRows = clipper.takesRows(voices);
    if (inRows)
        render(std::bool_constant<kGroupOfEight>{});
    else
        render(std::false_type{});
    alignas(sizeof(V)) float dc[kVectors * W];
    alignas(sizeof(V)) float endA[kVectors * W];
    alignas(sizeof(V)) float endB[kVectors * W];
    alignas(sizeof(V)) int32_t bad[kVectors * W];
    for (int32_t p = 0; p < kVectors; ++p)
    {
        vec::store(dc + W * p, f[p]);
        vec::store(endA + W * p, prevA[p]);
        vec::store(endB + W * p, prevB[p]);
        vec::store(bad + W * p, nonFinite[p]);
    }
    for (int32_t l = 0; l < N; ++l)
    {
        const int32_t v = voices[l];
        float* out = outA[l];
        float state = dc[l];
        if (bad[l] != 0 || !std::isfinite(state))
        {
            std::fill(out, out + n, 0.0f);
            std::fill(outB[l], outB[l] + n, 0.0f);
            silenceVoice(v, false);
            state = 0.0f;
        }
        else
        {
            lastA[v] = endA[l];
            stateB[v] = endB[l];
        }
        dcState[v] = std::fabs(state) < 1e-37f ? 0.0f : state;
        if (std::fabs(out[0]) < 1e-37f)
            for (int32_t i = 0; i < n; ++i)
                if (std::fabs(out[i]) < 1e-37f)
                    out[i] = 0.0f;
    }
}

void CAmplifier::commitClipPages()
{
    if (softClip != 0)
        clipper.commitPages();
}

void CAmplifier::freeBuffers()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        delete[] bufferA[v];
        delete[] bufferB[v];
        bufferA[v] = bufferB[v] = nullptr;
        outputA[v].data = outputB[v].data = nullptr;
    }
    delete[] gain;
    delete[] clipRows;
    gain = clipRows = nullptr;
    clipper.freeBuffers();
}
