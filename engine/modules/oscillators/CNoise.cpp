/*
 * Produces one noise block per call, which every voice reads from a single buffer. init sizes that
 * buffer as history, plus a kMaxVoices-sample margin, plus the block, and points voice v's port v
 * samples before the block start. process runs a logistic map, optionally pinks the result,
 * removes DC and writes the block after keepHistory. sourcePort and releasePort count readers;
 * with none left, process zeroes the buffer once and then stops.
 */
#include "engine/modules/oscillators/CNoise.h"
#include "engine/modules/dsp/SampleLoops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

CNoise::CNoise() = default;

CNoise::~CNoise() { freeBuffer(); }

int32_t CNoise::init(ModuleMessage& message, Code code, float rate)
{
    freeBuffer();
    const ModuleGeometry geometry = code == kSizesFromMessage ? ModuleGeometry::of(message) : ModuleGeometry{};
    voiceCount = geometry.voiceCount;
    blockLength = geometry.blockLength;
    historyLength = geometry.historyLength;
    setSampleRate(rate);
    // The margin keeps every voice's history window inside the buffer: voice v's history starts at
    // kMaxVoices - v, which is at least one sample in.
    tapOffset = historyLength + kMaxVoices;
    bufferLength = blockLength + tapOffset;
    buffer = new (std::nothrow) float[bufferLength]();
    // On failure the ports keep the null data that freeBuffer gave them, and process returns
    // early.
    if (buffer == nullptr)
        return 1;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        outputPort[v] = SignalPort::signal(buffer + tapOffset - v, historyLength, blockLength, 0);
        voiceState[v] = VOICE_IDLE;
    }
    mapValue = 0.1;
    mapRate = 0.9999999;
    b0 = b1 = b2 = b3 = b4 = b5 = b6 = 0.0;
    dcState = 0.0;
    hasConsumer = clearRequest = consumerCount = portUses = 0;
    colour = kWhite;
    return 0;
}

void CNoise::setSampleRate(float rate)
{
    sampleRate = rate;
    samplePeriod = rate > 0.0f ? 1.0f / rate : 0.0f;
}

int32_t CNoise::params(ModuleMessage& message, Code code)
{
    switch (code)
    {
    case kVoiceCount: voiceCount = std::clamp(message.count, 1, kMaxVoices); break;
    // The index is clamped to the current voice count; the max guards a count of 0 before any
    // kVoiceCount message.
    case kVoiceState: voiceState[std::clamp(message.voice, 0, std::max(voiceCount, 1) - 1)] = message.state; break;
    case kColour: colour = message.colour; break;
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
    return &outputPort[clampVoice(voice)];
}

void CNoise::releasePort(int32_t)
{
    portUses = std::max(portUses - 1, 0);
    if (--consumerCount <= 0)
    {
        consumerCount = 0;
        hasConsumer = 0;
    }
}

void CNoise::process()
{
    if (buffer == nullptr)
        return;
    if (hasConsumer == 0)
    {
        if (clearRequest != 0)
        {
            clearRequest = 0;
            std::fill(buffer, buffer + bufferLength, 0.0f);
        }
        return;
    }
    keepHistory(buffer, blockLength, tapOffset);
    double x = mapValue;
    for (int32_t i = tapOffset; i < bufferLength; ++i)
    {
        // With mapRate just under 1, the peak of 4·r·x·(1-x) stays below 1, so x stays in (0, 1);
        // the guard after the loop also catches x settling on 0, where the map would stop moving.
        x = mapRate * 4.0 * x * (1.0 - x);
        const double w = 2.0 * x - 1.0;
        float s;
        if (colour == kWhite)
            s = static_cast<float>(w);
        else
        {
            // Seven-pole pinking filter (Paul Kellett's refined form).
            b0 = 0.99886 * b0 + 0.0555179 * w;
            b1 = 0.99332 * b1 + 0.0750759 * w;
            b2 = 0.969 * b2 + 0.153852 * w;
            b3 = 0.8665 * b3 + 0.3104856 * w;
            b4 = 0.55 * b4 + 0.5329522 * w;
            b5 = -0.7616 * b5 - 0.016898 * w;
            // b6 enters the sum before it is updated, so it contributes the previous sample's
            // input term.
            const double sum = b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362 * w;
            b6 = 0.115926 * w;
            s = static_cast<float>(sum) * 0.25f;
        }
        // One-pole average that weights the new sample by 0.01; subtracting it from s gives a
        // high-pass.
        dcState = s * dcInput + dcFeedback * dcState;
        buffer[i] = static_cast<float>(s - dcState) * 0.25f;
    }
    // The map never leaves (0, 1) in exact arithmetic; keep it there in floating point.
    if (!(x > 0.0 && x < 1.0))
        x = 0.1;
    mapValue = x;
}

void CNoise::freeBuffer()
{
    delete[] buffer;
    buffer = nullptr;
    for (SignalPort& port : outputPort)
        port.data = nullptr;
}
