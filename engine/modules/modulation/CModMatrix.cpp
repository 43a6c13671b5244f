/*
 * Scales each slot's input, per voice, by a smoothed amount into per-voice buffers that other
 * modules read through the slot's output ports. init allocates every buffer and resets all state,
 * and it must run before processBlock does any work, because processBlock skips null buffers.
 * params sets amounts, voice states and the voice count. sourcePort and releasePort count
 * consumers per slot, and processBlock computes only slots that have a consumer. After a slot's
 * last consumer is released, processBlock zeroes that slot's buffers exactly once.
 */
#include "engine/modules/modulation/CModMatrix.h"
#include "engine/modules/dsp/BlockLoops.h"
#include "engine/modules/dsp/SampleLoops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {
// Out-of-range slots are pinned to an edge instead of rejected: -3 becomes 0 and 12 becomes 7.
int32_t clampSlot(int32_t s) { return std::clamp(s, 0, CModMatrix::kSlots - 1); }
} // namespace

CModMatrix::~CModMatrix() { freeBuffers(); }

int32_t CModMatrix::init(ModuleMessage& message, Code code, float rate)
{
    // Frees any earlier buffers so a second init does not leak them.
    freeBuffers();
    sampleRate = rate;
    samplePeriod = 1.0f / rate;
    // A negative message count is kept here, and processBlock's voice loop then runs zero times.
    voiceCount = code == kSizesFromMessage ? std::min(message.count, kMaxVoices) : kMaxVoices;
    blockLength = code == kSizesFromMessage ? message.blockLength : kBlockLength;
    historyLength = code == kSizesFromMessage ? message.historyLength : 12;
    // History prefix plus block, e.g. 12 + 44 = 56 floats, with the block starting at index 12.
    bufferLength = blockLength + historyLength;
    for (int32_t s = 0; s < kSlots; ++s)
    {
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            // Buffers are allocated for every voice, not just voiceCount, so raising the count
            // later needs no allocation; () zero-fills them.
            buffer[s][v] = new (std::nothrow) float[bufferLength]();
            if (buffer[s][v] == nullptr)
                return freeBuffers(), 1;
            // The port points past the history, so out[-1] in processBlock addresses the last
            // history sample.
            outputPort[s][v] = SignalPort::signal(buffer[s][v] + historyLength, historyLength, blockLength, 1);
            input[s][v] = nullptr;
            voiceState[s][v] = VOICE_IDLE;
            wasActive[s][v] = 0;
            // An amount of 1 passes the input through unchanged until kAmount arrives.
            smoothedAmount[s][v] = amount[s][v] = 1.0f;
        }
        clearRequest[s] = hasConsumer[s] = consumerCount[s] = 0;
    }
    // A time constant far below one block: an amount takes full effect at the next block.
    smoothing = 1.0f - std::exp(-static_cast<float>(blockLength) / (sampleRate * 0.03f * 0.0001f));
    return 0;
}

void CModMatrix::setSampleRate(float rate)
{
    sampleRate = rate;
    samplePeriod = 1.0f / rate;
}

int32_t CModMatrix::params(ModuleMessage& message, Code code)
{
    switch (code)
    {
    case kAmount: amount[clampSlot(message.channel)][clampVoice(message.voice)] = message.value; break;
    case kVoiceState:
    {
        const int32_t v = clampVoice(message.voice);
        // The state applies to the voice in all eight slots at once.
        for (int32_t s = 0; s < kSlots; ++s)
            voiceState[s][v] = message.state;
        break;
    }
    case kVoiceCount: voiceCount = std::clamp(message.count, 0, kMaxVoices); break;
    default: break;
    }
    return 0;
}

SignalPort* CModMatrix::sourcePort(int32_t slot, int32_t voice)
{
    const int32_t s = clampSlot(slot);
    // Each acquisition is counted, and clearRequest is armed so the slot gets zeroed after the
    // last release.
    ++consumerCount[s];
    clearRequest[s] = 1;
    hasConsumer[s] = 1;
    return &outputPort[s][clampVoice(voice)];
}

void CModMatrix::releasePort(int32_t slot)
{
    const int32_t s = clampSlot(slot);
    // Extra releases floor the count at 0 instead of going negative.
    if (--consumerCount[s] <= 0)
    {
        consumerCount[s] = 0;
        hasConsumer[s] = 0;
    }
}

void CModMatrix::attachInput(int32_t slot, SignalPort* port, int32_t voice)
{
    // Only the pointer is stored; the input's data is read anew each block.
    input[clampSlot(slot)][clampVoice(voice)] = port;
}

void CModMatrix::detachInput(int32_t slot, int32_t voice) { input[clampSlot(slot)][clampVoice(voice)] = nullptr; }

void CModMatrix::processBlock()
{
    for (int32_t s = 0; s < kSlots; ++s)
    {
        if (hasConsumer[s] != 0)
        {
            for (int32_t v = 0; v < voiceCount; ++v)
            {
                float* base = buffer[s][v];
                if (base == nullptr)
                    continue;
                float* out = base + historyLength;
                if (voiceState[s][v] == VOICE_ACTIVE)
                {
                    float& a = smoothedAmount[s][v];
                    // This is a one-pole step toward the target; with smoothing 1 it jumps
                    // straight there. Tiny values are snapped to 0 so the decay does not linger
                    // near denormals.
                    a -= (a - amount[s][v]) * smoothing;
                    if (std::fabs(a) < 1e-20f)
                        a = 0.0f;
                    const SignalPort* in = input[s][v];
                    if (in != nullptr && in->data != nullptr)
                    {
                        // The output takes the input's rate flag, so consumers read either one
                        // sample or a full block.
                        outputPort[s][v].controlRate = in->controlRate;
                        if (in->controlRate != 0)
                        {
                            // Control rate: the single value is copied into the history sample
                            // too. For example, input 0.5 with amount 0.8 gives 0.4 in both.
                            out[0] = in->data[0] * a;
                            out[-1] = out[0];
                        }
                        else
                        {
                            // This must run before scale overwrites the block region.
                            keepHistory(base, blockLength, historyLength);
                            BlockLoops::scale(out, in->data, a, blockLength);
                        }
                    }
                    else
                    {
                        out[-1] = 0.0f;
                        out[0] = 0.0f;
                    }
                    wasActive[s][v] = 1;
                }
                else if (wasActive[s][v] != 0)
                {
                    // The buffer held data while the voice was active, so it is zeroed once when
                    // the voice leaves that state.
                    wasActive[s][v] = 0;
                    std::fill(base, base + bufferLength, 0.0f);
                }
            }
        }
        else if (clearRequest[s] != 0)
        {
            clearRequest[s] = 0;
            // All voices are cleared, not just voiceCount, because sourcePort accepts any voice.
            for (int32_t v = 0; v < kMaxVoices; ++v)
                if (buffer[s][v] != nullptr)
                    std::fill(buffer[s][v], buffer[s][v] + bufferLength, 0.0f);
        }
    }
}

void CModMatrix::freeBuffers()
{
    for (int32_t s = 0; s < kSlots; ++s)
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            delete[] buffer[s][v];
            buffer[s][v] = nullptr;
            // A port left pointing at freed memory would be read; CModMatrix itself skips inputs
            // whose data is null.
            outputPort[s][v].data = nullptr;
        }
}
