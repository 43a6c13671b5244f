/*
 * Holds one amplifier per voice, each writing into two output ports whose buffers hold a history
 * followed by one block. init allocates the buffers and wires the ports. attachInput and
 * detachInput connect audio, envelope and AM inputs per voice, sourcePort hands outputs to
 * consumers, and process fills the block. Two counters, inputCount and consumerCount, drive
 * hasConsumer and clearRequest. These are set only once both an audio input and a consumer exist,
 * and hasConsumer is cleared when either count falls to zero.
 */
#include "engine/CAmplifier.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// Out-of-range voices are clamped rather than rejected: a negative voice maps to 0, and one too
// large maps to the last voice.
int32_t clampVoice(int32_t v) { return std::clamp(v, 0, kMaxVoices - 1); }
}

CAmplifier::CAmplifier() = default;

CAmplifier::~CAmplifier() { freeBuffers(); }

int32_t CAmplifier::init(ModuleMessage& message, int32_t code, float rate)
{
    freeBuffers();
    // Code 100 takes the voice count, block length and history length from the message. Any other
    // code gives one voice, kBlockLength, and a history of 12 samples.
    voiceCount = code == 100 ? std::min(message.count, kMaxVoices) : 1;
    blockLength = code == 100 ? message.blockLength : kBlockLength;
    historyLength = code == 100 ? message.historyLength : 12;
    bufferLength = historyLength + blockLength;
    sampleRate = rate;
    // Buffers are made for all kMaxVoices voices, whatever voiceCount says, so code 100 in params
    // can raise the count without allocating. Any failed allocation frees everything and returns
    // 1.
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        bufferA[v] = new (std::nothrow) float[bufferLength]();
        bufferB[v] = new (std::nothrow) float[bufferLength]();
        if (bufferA[v] == nullptr || bufferB[v] == nullptr)
            return freeBuffers(), 1;
        outputA[v] = SignalPort{};
        outputA[v].controlRate = 0;
        // The port points past the history, so data[0] is the block's first sample. For example,
        // with a history of 12 and a block of 32, the buffer holds 44 floats and data starts at
        // index 12.
        outputA[v].data = bufferA[v] + historyLength;
        outputA[v].historyLength = historyLength;
        outputA[v].blockLength = blockLength;
        // B is copied from A and only its data is redirected, so both ports share the lengths and
        // control rate.
        outputB[v] = outputA[v];
        outputB[v].data = bufferB[v] + historyLength;
        input[v] = envelopeInput[v] = nullptr;
        voiceState[v] = VOICE_IDLE;
        for (int32_t s = 0; s < kInputSlots; ++s)
        {
            amInput[v][s] = nullptr;
            amKey[v][s] = -1;
        }
    }
    volume = volumeTarget = 1.0f;
    softClip = 0;
    if (clipper.init(rate) != 0)
        return freeBuffers(), 1;
    return 0;
}

void CAmplifier::setSampleRate(float rate) { sampleRate = rate; }

int32_t CAmplifier::params(ModuleMessage& message, int32_t code)
{
    switch (code)
    {
    case 100: voiceCount = std::min(message.count, kMaxVoices); break;
    case 101:
    {
        const int32_t v = clampVoice(message.voice);
        // Zeroes both buffers when a voice goes from active to idle, so old history does not carry
        // into the voice's next use.
        if (voiceState[v] == VOICE_ACTIVE && message.state == VOICE_IDLE && bufferA[v] != nullptr)
        {
            std::fill(bufferA[v], bufferA[v] + bufferLength, 0.0f);
            std::fill(bufferB[v], bufferB[v] + bufferLength, 0.0f);
        }
        voiceState[v] = message.state;
        break;
    }
    // The stored target is half the value, so a message value of 1.0 gives 0.5.
    case 102: volumeTarget = 0.5f * message.value; break;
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
        input[v] = port;
        // Counts each attach, including one that replaces an earlier port on the same voice.
        ++inputCount;
        if (consumerCount > 0)
            hasConsumer = clearRequest = 1;
        return 0;
    case kInputEnvelope: envelopeInput[v] = port; return 0;
    case kInputAm:
        // AM inputs take the first free of kInputSlots slots with their key; the call returns 1
        // when all slots are full or the code is unknown.
        for (int32_t s = 0; s < kInputSlots; ++s)
            if (amInput[v][s] == nullptr)
            {
                amInput[v][s] = port;
                amKey[v][s] = key;
                return 0;
            }
        return 1;
    default: return 1;
    }
}

void CAmplifier::detachInput(int32_t code, int32_t voice, int32_t key)
{
    const int32_t v = clampVoice(voice);
    switch (code)
    {
    case kInputAudio:
        input[v] = nullptr;
        if (--inputCount <= 0)
        {
            inputCount = 0;
            hasConsumer = 0;
        }
        break;
    case kInputEnvelope: envelopeInput[v] = nullptr; break;
    case kInputAm:
        // Clears every slot whose key matches, so duplicate keys are all removed at once.
        for (int32_t s = 0; s < kInputSlots; ++s)
            if (amKey[v][s] == key)
            {
                amInput[v][s] = nullptr;
                amKey[v][s] = -1;
            }
        break;
    default: break;
    }
}

SignalPort* CAmplifier::sourcePort(int32_t type, int32_t voice)
{
    const int32_t v = clampVoice(voice);
    if (inputCount > 0)
        hasConsumer = clearRequest = 1;
    // Counts a consumer before checking the type, so every call must be matched by one
    // releasePort.
    ++consumerCount;
    if (type == kPortA)
        return &outputA[v];
    if (type == kPortB)
        return &outputB[v];
    return nullptr;
}

void CAmplifier::releasePort(int32_t, int32_t)
{
    if (--consumerCount <= 0)
    {
        consumerCount = 0;
        hasConsumer = 0;
    }
}

void CAmplifier::process()
{
    // Placeholder: input times the envelope's block value.
    for (int32_t v = 0; v < voiceCount; ++v)
    {
        float* a = bufferA[v];
        if (a == nullptr)
            continue;
        // Moves the last historyLength samples of the previous buffer to its front. With a history
        // of 12 and a block of 32, samples 32 to 43 move to 0 to 11. memmove is used because these
        // ranges overlap when the history is longer than the block.
        std::memmove(a, a + blockLength, sizeof(float) * historyLength);
        const float gain = envelopeInput[v] != nullptr ? envelopeInput[v]->first() : 0.0f;
        float* out = a + historyLength;
        if (input[v] != nullptr && input[v]->data != nullptr)
            for (int32_t k = 0; k < blockLength; ++k)
                out[k] = input[v]->data[k] * gain * volume;
        else
            std::fill(out, out + blockLength, 0.0f);
        // Port B gets a whole copy of A, history included.
        std::memcpy(bufferB[v], a, sizeof(float) * bufferLength);
    }
}

// Nulls each pointer after deleting it, so a second call deletes nothing. This second call happens
// when the destructor runs after a failed init.
void CAmplifier::freeBuffers()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        delete[] bufferA[v];
        delete[] bufferB[v];
        bufferA[v] = bufferB[v] = nullptr;
        outputA[v].data = outputB[v].data = nullptr;
    }
    clipper.freeBuffers();
}
