/*
 * Per-voice amplifier stage: each active voice's audio input passes a DC-blocking high-pass, is
 * multiplied by a per-sample gain built from the envelope input and a smoothed
 * amplitude-modulation factor, is scaled by the smoothed master volume, is optionally soft-clipped
 * through the SoftClipper, and becomes output A, while output B is a first-order low-pass of A.
 * Each output lives in a per-voice buffer whose first historyLength samples carry the tail of the
 * previous block. Routing calls count audio inputs and consumers, and process computes only after
 * both an input and a consumer have arrived, stopping when either count falls to zero. After such
 * a stop, the next process zeroes every voice's buffers and filter states once. Nothing runs until
 * init has succeeded.
 */
#include "engine/modules/CAmplifier.h"

#include "engine/modules/OnePole.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{

constexpr float kAmLimit = 1.1f;
// Soft clipping runs at a quarter of the level and is scaled back afterwards.
constexpr float kClipHeadroom = 4.0f;
} // namespace

CAmplifier::CAmplifier() = default;

CAmplifier::~CAmplifier() { freeBuffers(); }

int32_t CAmplifier::init(ModuleMessage& message, int32_t code, float rate)
{
    freeBuffers();
    const ModuleGeometry geometry = code == 100 ? ModuleGeometry::of(message) : ModuleGeometry{};
    voiceCount = geometry.voiceCount;
    blockLength = geometry.blockLength;
    historyLength = geometry.historyLength;
    bufferLength = historyLength + blockLength;
    // One gain buffer serves all voices; computeGain refills it for each voice just before that
    // voice's loop reads it.
    gain = new (std::nothrow) float[blockLength]();
    if (gain == nullptr)
        return 1;
    // Buffers exist for every possible voice, not only voiceCount, so code 100 in params can raise
    // the voice count without allocating.
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        bufferA[v] = new (std::nothrow) float[bufferLength]();
        bufferB[v] = new (std::nothrow) float[bufferLength]();
        if (bufferA[v] == nullptr || bufferB[v] == nullptr)
            return freeBuffers(), 1;
        // Each port's data starts after the history region; outputB copies A's port settings and
        // only swaps its data to bufferB.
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
    // Example at 44100 Hz: lowPassK1 = 1 - 110.25 = -109.25 and lowPassK2 = 1/111.25, so y = (x +
    // x_prev + 109.25 y_prev) / 111.25, whose gain at DC is 2x / (111.25 - 109.25) = exactly 1.
    lowPassK1 = 1.0f - rate * 2.0f * 0.00125f;
    lowPassK2 = 1.0f / (2.0f - lowPassK1);
    return 0;
}

void CAmplifier::setSampleRate(float rate)
{
    // The negated test also rejects NaN; the previous rate and coefficients then stay.
    if (!(rate > 0.0f))
        return;
    sampleRate = rate;
    amRate = onePoleRate(0.005 * rate);
    // Volume moves once per block, so the 5 ms time constant is applied in blockLength steps: 64
    // samples at 48000 Hz give 1 - exp(-64/240) ≈ 0.234 per block.
    volumeRate = static_cast<float>(1.0 - std::exp(-static_cast<double>(blockLength) / (0.005 * rate)));
}

int32_t CAmplifier::params(ModuleMessage& message, int32_t code)
{
    // message.voice is clamped so every case indexes inside kMaxVoices.
    const int32_t v = clampVoice(message.voice);
    switch (code)
    {
    case 100: voiceCount = std::clamp(message.count, 1, kMaxVoices); break;
    case 101:
        // Only an active-to-idle change zeroes the buffers, so the ports stop showing the voice's
        // last block.
        if (voiceState[v] == VOICE_ACTIVE && message.state == VOICE_IDLE && bufferA[v] != nullptr)
        {
            std::fill(bufferA[v], bufferA[v] + bufferLength, 0.0f);
            std::fill(bufferB[v], bufferB[v] + bufferLength, 0.0f);
        }
        voiceState[v] = message.state;
        break;
    // The target is halved because, with no AM input, computeGain's factor settles at 2; the
    // product is then value times envelope. A non-finite value mutes.
    case 102: volumeTarget = std::isfinite(message.value) ? 0.5f * message.value : 0.0f; break;
    case 103:
        stored103[0][v] = message.values[0];
        stored103[1][v] = message.values[1];
        break;
    case 104: stored104 = message.value; break;
    case 105: softClip = message.flag; break;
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
        // inputCount counts voices that have an audio input, so replacing a voice's port does not
        // count it twice.
        if (input[v] == nullptr)
            ++inputCount;
        input[v] = port;
        // clearRequest arms the single clear that process performs once hasConsumer has dropped
        // back to 0.
        if (consumerCount > 0)
            hasConsumer = clearRequest = 1;
        return 0;
    case kInputEnvelope: envelopeInput[v] = port; return 0;
    case kInputAm: return amInput[v].attach(port, key);
    // Unknown codes return 1; AM attachments return whatever InputSlots::attach reports.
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
            // Counts are floored at 0 so an extra detach cannot drive them negative; reaching 0
            // stops processing.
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
    // Every call raises consumerCount, whatever the type, so each needs one matching releasePort.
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

void CAmplifier::silenceVoice(int32_t v, bool wholeBuffers)
{
    // Zeroing whole buffers also clears the history region the ports expose; without it only the
    // filter states restart.
    if (wholeBuffers)
    {
        std::fill(bufferA[v], bufferA[v] + bufferLength, 0.0f);
        std::fill(bufferB[v], bufferB[v] + bufferLength, 0.0f);
    }
    if (softClip != 0)
        clipper.resetVoice(v);
    // A zero dcState also tells process that an idle voice needs no further clearing.
    dcState[v] = lastA[v] = stateB[v] = 0.0f;
}

// An AM input attached but summing to exactly 0 sits at the bottom of the linear
// AM curve (gain 1 + 20^-3) so the gain stays continuous as the source crosses 0;
// only a voice without AM input runs at the neutral factor 1.
void CAmplifier::computeGain(int32_t v)
{
    const int32_t n = blockLength;
    float* const g = gain;
    const SignalPort* env = envelopeInput[v];
    if (env != nullptr && env->data != nullptr)
    {
        const float* const contour = env->data;
        for (int32_t i = 0; i < n; ++i)
        {
            const float e = contour[i];
            g[i] = e > 0.0f ? std::min(e, 1.0f) : 0.0f; // NaN reads as 0
        }
    }
    else
        std::fill(g, g + n, 1.0f);

    // c is the target the AM smoothing moves toward; the factor applied per sample is state + 1,
    // so c = 1 gives a factor of 2.
    float c = 1.0f;
    if (amInput[v].any())
    {
        float sum = amInput[v].sum();
        if (std::isnan(sum))
            sum = 0.0f;
        sum = std::clamp(sum, -kAmLimit, kAmLimit);
        const float bottom = std::pow(20.0f, -3.0f);
        // Example: sum 1 gives c = sqrt(20) ≈ 4.47 and a factor near 5.47; sum -1.1 gives c ≈
        // -4.92, whose factor state + 1 is negative and is clamped to 0 below.
        c = (std::pow(20.0f, 0.5f) - bottom) * sum + bottom;
    }
    float state = amState[v];
    // A non-finite state carried from an earlier block restarts at 0 instead of spreading into
    // every gain.
    if (!std::isfinite(state))
        state = 0.0f;
    const float rate = amRate;
    for (int32_t i = 0; i < n; ++i)
    {
        // One-pole glide toward c at amRate on every sample, so a jump in the AM sum reaches the
        // gain gradually.
        state -= (state - c) * rate;
        const float scaled = (state + 1.0f) * g[i];
        g[i] = scaled > 0.0f ? scaled : 0.0f;
    }
    amState[v] = state;
}

void CAmplifier::process()
{
    // Before a successful init, or after freeBuffers, there is nothing to process.
    if (gain == nullptr || bufferA[0] == nullptr)
        return;
    if (hasConsumer == 0)
    {
        // Runs once after the last input or consumer went away: every voice is zeroed so that a
        // later reconnection starts from silence.
        if (clearRequest != 0)
        {
            clearRequest = 0;
            for (int32_t v = 0; v < kMaxVoices; ++v)
                silenceVoice(v, true);
        }
        return;
    }
    volume -= (volume - volumeTarget) * volumeRate;
    // Values below 1e-8 snap to 0 so a faded volume reaches exactly 0 instead of approaching it
    // forever.
    if (volume < 1e-8f)
        volume = 0.0f;
    const int32_t n = blockLength;
    for (int32_t v = 0; v < voiceCount; ++v)
    {
        if (voiceState[v] != VOICE_ACTIVE)
        {
            // A nonzero dcState shows the voice has run since it was last silenced, so an idle
            // voice is cleared once, not every block.
            if (dcState[v] != 0.0f)
                silenceVoice(v, true);
            continue;
        }
        computeGain(v);
        float* a = bufferA[v];
        float* b = bufferB[v];
        // Shifts the history: the buffer's last historyLength samples move to the front, e.g. with
        // history 12 and block 44, indices 44..55 go to 0..11 before the new block fills 12..55.
        std::memmove(a, a + n, sizeof(float) * static_cast<size_t>(historyLength));
        std::memmove(b, b + n, sizeof(float) * static_cast<size_t>(historyLength));
        float* outA = a + historyLength;
        float* outB = b + historyLength;
        const SignalPort* in = input[v];
        if (in == nullptr || in->data == nullptr)
        {
            std::fill(outA, outA + n, 0.0f);
            // Without an input, output A is silent and the filter states restart, while the
            // shifted history stays.
            silenceVoice(v, false);
            continue;
        }
        float f = dcState[v];
        const float scale = softClip != 0 ? volume / kClipHeadroom : volume;
        const float* source = in->data;
        const float* voiceGain = gain;
        const float inputCoef = dcInputCoef;
        const float feedbackCoef = dcCoef;
        const float k1 = lowPassK1;
        const float k2 = lowPassK2;
        float prevA = lastA[v];
        float prevB = stateB[v];
        // Without the clipper, output B's low-pass runs in the same loop, so the
        // two filters' recurrences overlap.
        bool lowPassDone = softClip == 0;
        if (lowPassDone)
            for (int32_t i = 0; i < n; ++i)
            {
                const float x = source[i];
                // f is a one-pole low-pass of the input at dcCoef, and x - f is the high-passed
                // remainder: a constant input drives f toward x and the output toward 0.
                f = x * inputCoef + f * feedbackCoef;
                const float a = (x - f) * voiceGain[i] * scale;
                outA[i] = a;
                prevB = (a + prevA - k1 * prevB) * k2;
                prevA = a;
                outB[i] = prevB;
            }
        else
        {
            for (int32_t i = 0; i < n; ++i)
            {
                const float x = source[i];
                f = x * inputCoef + f * feedbackCoef;
                outA[i] = (x - f) * voiceGain[i] * scale;
            }
            // With the clipper on, the low-pass for B runs afterwards, on the clipped and rescaled
            // A.
            clipper.processBlock(outA, n, v);
            for (int32_t i = 0; i < n; ++i)
                outA[i] *= kClipHeadroom;
        }
        // A non-finite input leaves the voice silent for this block and restarts its filters.
        uint32_t nonFinite = std::isfinite(f) ? 0u : 1u;
        for (int32_t i = 0; i < n; ++i)
        {
            uint32_t bits;
            std::memcpy(&bits, outA + i, sizeof(bits));
            // An exponent field of all ones marks Inf or NaN; OR-ing the flags keeps this scan
            // free of branches.
            nonFinite |= (bits & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
        }
        if (nonFinite != 0)
        {
            std::fill(outA, outA + n, 0.0f);
            silenceVoice(v, false);
            f = 0.0f;
            // Forcing the second pass recomputes B from the zeroed A, starting from the states
            // silenceVoice has just reset.
            lowPassDone = false;
        }
        if (!lowPassDone)
        {
            // Reloads the stored states because the fused loop did not run for this block.
            prevA = lastA[v];
            prevB = stateB[v];
            for (int32_t i = 0; i < n; ++i)
            {
                prevB = (outA[i] + prevA - k1 * prevB) * k2;
                prevA = outA[i];
                outB[i] = prevB;
            }
        }
        lastA[v] = prevA;
        stateB[v] = prevB;
        // Flushing tiny values keeps denormals out of the recursion and lets dcState == 0 stand
        // for a silenced voice.
        dcState[v] = std::fabs(f) < 1e-37f ? 0.0f : f;
        // Only blocks whose first sample is near zero are scanned, and any tiny values found there
        // become exactly 0.
        if (std::fabs(outA[0]) < 1e-37f)
            for (int32_t i = 0; i < n; ++i)
                if (std::fabs(outA[i]) < 1e-37f)
                    outA[i] = 0.0f;
    }
}

void CAmplifier::freeBuffers()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        delete[] bufferA[v];
        delete[] bufferB[v];
        bufferA[v] = bufferB[v] = nullptr;
        // Ports handed out by sourcePort remain valid objects but carry no data after this.
        outputA[v].data = outputB[v].data = nullptr;
    }
    delete[] gain;
    gain = nullptr;
    clipper.freeBuffers();
}
