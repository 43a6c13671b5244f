#pragma once

// Global low-frequency oscillator shared by all voices: sine from the shared
// table, square, saws and triangle from a ramp generator, chaotic noise and
// sample-and-hold, free-running or synced to the host tempo.

#include <cstdint>

#include "engine/EngineConstants.h"
#include "engine/ModuleMessage.h"
#include "engine/SignalPort.h"

class CLfo
{
public:
    static constexpr int32_t kModRate = 80;
    static constexpr int32_t kModAmplitude = 81;

    CLfo();
    ~CLfo();
    CLfo(const CLfo&) = delete;
    CLfo& operator=(const CLfo&) = delete;

    // Setup thread (code 5). 0 success, 1 failure.
    int32_t init(ModuleMessage& message, int32_t code, float sampleRate);
    void setSampleRate(float rate);
    // Codes 1 settings, 4 voice state, 5 voice count. Returns 0.
    int32_t params(ModuleMessage& message, int32_t code);

    // Audio thread: one block.
    void processBlock();

    // Routing, serialised with the block.
    SignalPort* outputPort(int32_t code);
    void releaseOutput(int32_t code);
    int32_t connectModulation(int32_t kind, SignalPort* port, int32_t voice, int32_t sourceId);
    void disconnectModulation(int32_t kind, int32_t voice, int32_t sourceId);

    void releaseBuffers();

private:
    float sampleRate = 0.0f;
    int32_t voiceCount = 0;
    int32_t blockLength = 0;
    int32_t historyLength = 0;
    int32_t bufferLength = 0;
    int32_t activeVoices = 0;
    int32_t voiceActive[kMaxVoices] = {};
    const float* sineTable = nullptr;
    float* ownedTable = nullptr;
    int32_t tableSize = 0;
    float rate = 0.1f;
    float frequency = 0.1f;
    int32_t wave = LFO_SINE;
    int32_t syncOn = 0;
    float syncRatio = 1.0f;
    float tempo = 120.0f;
    int32_t active = 0;
    int32_t consumerCount = 0;
    int32_t dirty = 0;
    SignalPort* fmInput[kMaxVoices][kInputSlots] = {};
    int32_t fmId[kMaxVoices][kInputSlots] = {};
    SignalPort* amInput[kMaxVoices][kInputSlots] = {};
    int32_t amId[kMaxVoices][kInputSlots] = {};
    SignalPort port;
    float* buffer = nullptr;
};
