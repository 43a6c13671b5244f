/*
 * Fills one noise buffer shared by all voices, with each voice reading it through its own port one
 * sample further back; for now it produces silence. init sizes and allocates the buffer, params
 * update voice count, voice state and colour, and sourcePort/releasePort decide whether process
 * clears the buffer every block or once after the last consumer leaves.
 */
#include "engine/CNoise.h"

#include <algorithm>
#include <new>

CNoise::CNoise() = default;

CNoise::~CNoise() { freeBuffer(); }

int32_t CNoise::init(ModuleMessage& message, int32_t code, float rate)
{
    freeBuffer();
    voiceCount = code == 36 ? std::min(message.count, kMaxVoices) : 1;
    blockLength = code == 36 ? message.blockLength : kBlockLength;
    historyLength = code == 36 ? message.historyLength : 12;
    tapOffset = historyLength + kMaxVoices;
    bufferLength = blockLength + tapOffset;
    setSampleRate(rate);
    buffer = new (std::nothrow) float[bufferLength]();
    if (buffer == nullptr)
        return 1;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        outputPort[v] = SignalPort{};
        outputPort[v].controlRate = 0;
        // tapOffset leaves kMaxVoices extra samples before the history. With 12 history samples,
        // voice 0's data starts at index 12 + kMaxVoices with history from kMaxVoices, and voice
        // kMaxVoices-1 starts at 13 with history from 1.
        outputPort[v].data = buffer + tapOffset - v;
        outputPort[v].historyLength = historyLength;
        outputPort[v].blockLength = blockLength;
        voiceState[v] = VOICE_IDLE;
    }
    mapValue = 0.1;
    mapRate = 0.9999999;
    colour = 3;
    hasConsumer = clearRequest = consumerCount = 0;
    return 0;
}

void CNoise::setSampleRate(float rate)
{
    sampleRate = rate;
    // A rate of 0 or below gives a period of 0 instead of a division by zero.
    samplePeriod = rate > 0.0f ? 1.0f / rate : 0.0f;
}

int32_t CNoise::params(ModuleMessage& message, int32_t code)
{
    switch (code)
    {
    case 36: voiceCount = std::min(message.count, kMaxVoices); break;
    // The voice is clamped to the current voiceCount, and std::max keeps the range valid when
    // voiceCount is 0.
    case 38: voiceState[std::clamp(message.voice, 0, std::max(voiceCount - 1, 0))] = message.state; break;
    case 39: colour = message.colour; break;
    default: break;
    }
    return 0;
}

SignalPort* CNoise::sourcePort(int32_t voice)
{
    ++consumerCount;
    ++portUses;
    hasConsumer = 1;
    clearRequest = 1;
    return &outputPort[std::clamp(voice, 0, kMaxVoices - 1)];
}

void CNoise::releasePort(int32_t)
{
    portUses = std::max(portUses - 1, 0);
    if (--consumerCount <= 0)
        hasConsumer = 0;
}

void CNoise::process()
{
    // Placeholder generator: silent until the noise source is built.
    if (buffer == nullptr)
        return;
    if (hasConsumer == 0)
    {
        // With no consumer, the buffer is cleared once after a port was handed out and is then
        // left alone.
        if (clearRequest != 0)
        {
            clearRequest = 0;
            std::fill(buffer, buffer + bufferLength, 0.0f);
        }
        return;
    }
    std::fill(buffer, buffer + bufferLength, 0.0f);
}

void CNoise::freeBuffer()
{
    delete[] buffer;
    buffer = nullptr;
    for (auto& port : outputPort)
        port.data = nullptr;
}
