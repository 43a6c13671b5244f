#include "engine/CLadderFilter.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
int32_t clampVoice(int32_t v) { return std::clamp(v, 0, kMaxVoices - 1); }
}

CLadderFilter::CLadderFilter() = default;

CLadderFilter::~CLadderFilter() { freeBuffers(); }

int32_t CLadderFilter::init(ModuleMessage& message, int32_t, float rate)
{
    freeBuffers();
    voiceCount = kMaxVoices;
    blockLength = message.blockLength;
    historyLength = message.historyLength;
    bufferLength = historyLength + blockLength;
    sampleRate = rate;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        outputBuffer[v] = new (std::nothrow) float[bufferLength]();
        if (outputBuffer[v] == nullptr)
            return freeBuffers(), 1;
        outputPort[v] = SignalPort{};
        outputPort[v].controlRate = 0;
        outputPort[v].data = outputBuffer[v] + historyLength;
        outputPort[v].historyLength = historyLength;
        outputPort[v].blockLength = blockLength;
        emphasis[v] = 1.0f;
        cutoffBase[v] = 1000.0f;
        voiceState[v] = VOICE_IDLE;
        for (int32_t s = 0; s < kInputSlots; ++s)
            cutoffKeys[v][s] = emphasisKeys[v][s] = -1;
    }
    return 0;
}

void CLadderFilter::setSampleRate(float rate) { sampleRate = rate; }

int32_t CLadderFilter::params(ModuleMessage& message, int32_t code)
{
    const int32_t v = clampVoice(message.voice);
    switch (code)
    {
    case 3:
        cutoffBase[v] = std::max(message.cutoff, 10.0f);
        emphasis[v] = std::min(message.emphasis, 4.0f);
        break;
    case 4:
        if (voiceState[v] == VOICE_ACTIVE && message.state == VOICE_IDLE && outputBuffer[v] != nullptr)
            std::fill(outputBuffer[v], outputBuffer[v] + bufferLength, 0.0f);
        voiceState[v] = message.state;
        break;
    case 6: contourDepth[v] = 108.0f * message.value; break;
    case 7: modDepth[v] = -60.0f * message.value; break;
    case 8: voiceCount = std::min(message.count, kMaxVoices); break;
    case 9: freeRun = 1; break;
    case 10: freeRun = 0; break;
    case 11:
        driftDepth = message.driftDepth;
        driftRate = message.driftRate;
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
    case kInputCutoff:
    case kInputEmphasis:
    {
        SignalPort** slots = code == kInputCutoff ? cutoffSlots[v] : emphasisSlots[v];
        int32_t* keys = code == kInputCutoff ? cutoffKeys[v] : emphasisKeys[v];
        for (int32_t s = 0; s < kInputSlots; ++s)
            if (slots[s] == nullptr)
            {
                slots[s] = port;
                keys[s] = key;
                return 0;
            }
        return 1;
    }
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
    case kInputCutoff:
    case kInputEmphasis:
    {
        SignalPort** slots = code == kInputCutoff ? cutoffSlots[v] : emphasisSlots[v];
        int32_t* keys = code == kInputCutoff ? cutoffKeys[v] : emphasisKeys[v];
        for (int32_t s = 0; s < kInputSlots; ++s)
            if (keys[s] == key)
            {
                slots[s] = nullptr;
                keys[s] = -1;
            }
        break;
    }
    default: break;
    }
}

SignalPort* CLadderFilter::sourcePort(int32_t voice)
{
    ++consumerCount;
    hasConsumer = clearRequest = 1;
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

void CLadderFilter::process()
{
    // Placeholder: passes the audio input through unfiltered.
    for (int32_t v = 0; v < voiceCount; ++v)
    {
        float* b = outputBuffer[v];
        if (b == nullptr)
            continue;
        std::memmove(b, b + blockLength, sizeof(float) * historyLength);
        float* out = b + historyLength;
        if (audioInput[v] != nullptr && audioInput[v]->data != nullptr)
            std::memcpy(out, audioInput[v]->data, sizeof(float) * blockLength);
        else
            std::fill(out, out + blockLength, 0.0f);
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
}
