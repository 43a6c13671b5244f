#pragma once

// Eight-slot modulation matrix: each slot scales its input, per voice, by a
// smoothed amount and offers the result as a source. Control-rate inputs give
// control-rate outputs; audio-rate inputs are scaled sample by sample.

#include <cstdint>

#include "engine/plumbing/EngineConstants.h"
#include "engine/plumbing/ModuleMessage.h"
#include "engine/plumbing/SignalPort.h"

class CModMatrix
{
public:
    static constexpr int32_t kSlots = 8;

    // What a call of init or params does; the engine fills the message fields named.
    enum Code : int32_t
    {
        // The amount of one slot for one voice (channel = slot, voice, value).
        kAmount = 1,
        // One voice's state in every slot (voice, state).
        kVoiceState = 2,
        // init: voice count, block and history lengths from the message (any
        // other code: 32, 44, 12). params: the voice count (count).
        kSizesFromMessage = 5,
        kVoiceCount = 5,
    };

    CModMatrix() = default;
    ~CModMatrix();
    CModMatrix(const CModMatrix&) = delete;
    CModMatrix& operator=(const CModMatrix&) = delete;

    // Setup thread. 0 success, 1 failure.
    int32_t init(ModuleMessage& message, Code code, float rate);
    void setSampleRate(float rate);
    // Command thread and the render loop. Returns 0.
    int32_t params(ModuleMessage& message, Code code);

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
