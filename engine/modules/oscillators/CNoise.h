#pragma once

// Noise source shared by all voices: a chaotic logistic map as white noise,
// optionally pinked by a seven-pole filter, then DC-blocked. Voice i reads the
// same stream delayed by i samples, which decorrelates the voices.

#include <cstdint>

#include "engine/plumbing/EngineConstants.h"
#include "engine/plumbing/ModuleMessage.h"
#include "engine/plumbing/SignalPort.h"

class CNoise
{
public:
    static constexpr int32_t kWhite = 3;

    // What a call of init or params does; the engine fills the message fields named.
    enum Code : int32_t
    {
        // init: voice count, block and history lengths from the message (any
        // other code: 1, 44, 12). params: the voice count (count).
        kSizesFromMessage = 36,
        kVoiceCount = 36,
        // One voice's state (voice, state), sent for every voice every block.
        kVoiceState = 38,
        // The colour (colour): kWhite, any other pink.
        kColour = 39,
    };

    CNoise();
    ~CNoise();
    CNoise(const CNoise&) = delete;
    CNoise& operator=(const CNoise&) = delete;

    // Setup thread. 0 success, 1 failure (nothing stays allocated then).
    int32_t init(ModuleMessage& message, Code code, float rate);
    // Serialised with the block.
    void setSampleRate(float rate);
    // Command thread. Returns 0.
    int32_t params(ModuleMessage& message, Code code);

    // Routing, serialised with the block.
    SignalPort* sourcePort(int32_t voice);
    void releasePort(int32_t voice);
    int32_t isActive() const { return hasConsumer; }

    // Audio thread: one block.
    void process();
    // Setup thread.
    void freeBuffer();

private:
    int32_t voiceCount = 0;
    int32_t blockLength = 0;
    int32_t historyLength = 0;
    int32_t tapOffset = 0;
    int32_t bufferLength = 0;
    float sampleRate = 0.0f;
    float samplePeriod = 0.0f;
    SignalPort outputPort[kMaxVoices];
    float* buffer = nullptr;
    int32_t consumerCount = 0;
    int32_t hasConsumer = 0;
    int32_t clearRequest = 0;
    int32_t voiceState[kMaxVoices] = {};
    double mapValue = 0.1;
    double mapRate = 0.9999999;
    int32_t colour = kWhite;
    int32_t portUses = 0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, b4 = 0.0, b5 = 0.0, b6 = 0.0;
    double dcState = 0.0;
    double dcFeedback = static_cast<double>(0.99f);
    double dcInput = static_cast<double>(0.01f);
};
