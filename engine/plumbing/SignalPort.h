#pragma once

#include <cstdint>

#include "engine/plumbing/VoiceGate.h"

// One module output for one voice (or one global source). The current block
// starts at data; historyLength samples of the previous block lie just before it.
struct SignalPort
{
    static constexpr int32_t kSignal = 0;
    static constexpr int32_t kSync = 1;
    static constexpr int32_t kGate = 2;

    int32_t controlRate = 1; // 1: only data[0] is meaningful this block; 0: full audio block
    int32_t shared = 0;      // 1 on the engine's global performance ports
    float* data = nullptr;   // first sample of the current block
    int32_t historyLength = 0;
    int32_t blockLength = 0;
    VoiceGate* gate = nullptr; // kGate ports only
    int32_t kind = kSignal;
    float syncFrequency = 0.0f;  // kSync ports only: the master's frequency (Hz)
    float syncInverse = 0.0f;    // kSync ports only: its inverse
    int32_t* syncData = nullptr; // kSync ports only: cycle positions of the block, same layout as data

    // A signal port whose current block starts at data, with historyLength
    // samples of the previous block just before it.
    static SignalPort signal(float* data, int32_t historyLength, int32_t blockLength, int32_t controlRate,
                             int32_t shared = 0)
    {
        SignalPort port;
        port.controlRate = controlRate;
        port.shared = shared;
        port.data = data;
        port.historyLength = historyLength;
        port.blockLength = blockLength;
        return port;
    }

    // Value the port holds for this block (control-rate reading).
    float first() const { return data != nullptr ? data[0] : 0.0f; }
};
