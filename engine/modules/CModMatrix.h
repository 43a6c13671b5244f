#pragma once

// Eight-slot modulation matrix: each slot scales its input, per voice, by a
// smoothed amount and offers the result as a source. Control-rate inputs give
// control-rate outputs; audio-rate inputs are scaled sample by sample.

#include <cstdint>

#include "engine/EngineConstants.h"
#include "engine/ModuleMessage.h"
#include "engine/SignalPort.h"

class CModMatrix
{
public:
    static constexpr int32_t kSlots = 8;

    CModMatrix() = default;
    ~CModMatrix();
    CModMatrix(const CModMatrix&) = delete;
    CModMatrix& operator=(const CModMatrix&) = delete;

    // Setup thread. Code 5 takes sizes from the message. 0 success, 1 failure.
    int32_t init(ModuleMessage& message, int32_t code, float rate);
    void setSampleRate(float rate);
    // Codes 1 amount (slot, voice, value), 2 voice state, 5 voice count. Returns 0.
    int32_t params(ModuleMessage& message, int32_t code);

    // Routing, serialised with the block.
    SignalPort* sourcePort(int32_t slot, int32_t voice);
    void releasePort(int32_t slot);
    void attachInput(int32_t slot, SignalPort* port, int32_t voice);
    void detachInput(int32_t slot, int32_t voice);

    // Audio thread: one block for all slots and voices.
    void processBlock();
    void freeBuffers();

    float getSmoothing() const { return smoothing; }
    float getSmoothedAmount(int32_t slot, int32_t voice) const { return smoothedAmount[slot][voice]; }

private:
    float sampleRate = 0.0f;
    float samplePeriod = 0.0f;
    int32_t voiceCount = 0;
    int32_t blockLength = 0;
    int32_t historyLength = 0;
    int32_t bufferLength = 0;
    int32_t clearRequest[kSlots] = {};
    int32_t hasConsumer[kSlots] = {};
    int32_t consumerCount[kSlots] = {};
    int32_t voiceState[kSlots][kMaxVoices] = {};
    int32_t wasActive[kSlots][kMaxVoices] = {};
    float smoothedAmount[kSlots][kMaxVoices] = {};
    float amount[kSlots][kMaxVoices] = {};
    float smoothing = 1.0f;
    SignalPort* input[kSlots][kMaxVoices] = {};
    SignalPort outputPort[kSlots][kMaxVoices];
    float* buffer[kSlots][kMaxVoices] = {};
};
