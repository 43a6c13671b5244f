#pragma once

// Soft clipper run at twice the sample rate: upsample with a 66-tap low-pass,
// shape with an interpolated arctangent table, filter and decimate back, per
// voice. Each history is written twice so every filter window is contiguous.

#include <cstdint>

#include "engine/EngineConstants.h"

class SoftClipper
{
public:
    static constexpr int32_t kTapCount = 66;
    static constexpr int32_t kHistoryLength = 512;
    static constexpr int32_t kWrapTo = 256;

    SoftClipper();
    ~SoftClipper();
    SoftClipper(const SoftClipper&) = delete;
    SoftClipper& operator=(const SoftClipper&) = delete;

    // Setup thread: allocates the per-voice histories. 0 success, 1 failure
    // (nothing stays allocated then).
    int32_t init(float rate);
    // Setup thread.
    void freeBuffers();
    // Audio thread. Voice indices outside 0..31 are ignored.
    void resetVoice(int32_t voice);
    // Audio thread: replaces count samples in place by their clipped values.
    // Before init the samples are replaced by silence.
    void processBlock(float* samples, int32_t count, int32_t voice);

    // The 66 symmetric coefficients of the interpolation and decimation filter.
    static const double* filterTable();
    // The shared arctangent curve (16384 entries over -10 .. +10), built once.
    static const float* atanTable();

private:
    float sampleRate = 0.0f;
    float* inputHistory[kMaxVoices] = {};
    float* overHistory[kMaxVoices] = {};
    int32_t inputWriteA[kMaxVoices] = {};
    int32_t inputWriteB[kMaxVoices] = {};
    int32_t overWriteA[kMaxVoices] = {};
    int32_t overWriteB[kMaxVoices] = {};
    float curveHigh = 0.0f;
    float curveLow = 0.0f;
    const float* curve = nullptr;
};
