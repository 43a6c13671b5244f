#pragma once

// Soft clipper run at twice the sample rate: upsample with a 66-tap low-pass,
// shape with an arctangent table, filter and decimate back, per voice.

#include <cstdint>

#include "engine/EngineConstants.h"

class SoftClipper
{
public:
    SoftClipper();
    ~SoftClipper();
    SoftClipper(const SoftClipper&) = delete;
    SoftClipper& operator=(const SoftClipper&) = delete;

    // Setup thread: allocates the per-voice histories. 0 success, 1 failure.
    int32_t init(float rate);
    void freeBuffers();
    // Audio thread.
    void resetVoice(int32_t voice);
    void processBlock(float* samples, int32_t count, int32_t voice);

private:
    float sampleRate = 0.0f;
    float* inputHistory[kMaxVoices] = {};
    float* overHistory[kMaxVoices] = {};
};
