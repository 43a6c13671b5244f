#pragma once

// Mirrored ring buffer for fractional-delay reads: every sample is written
// twice so any read window is contiguous; nearest or quadratic interpolation.

#include <cstdint>

class DelayLine
{
public:
    DelayLine() = default;
    ~DelayLine();
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    // Setup thread: room for maxMs at rates up to 96 kHz. 0 success, 1 failure.
    int32_t init(float sampleRate, float maxMs);
    void setSampleRate(float rate);
    void setReadKind(int32_t kind) { readKind = kind; }
    // Audio thread.
    void push(float x);
    float read(float ms) const;
    void clear();
    void release();

private:
    float* samples = nullptr;
    int32_t half = 0;
    int32_t size = 0;
    int32_t newest = 0;
    int32_t writeIndex = 0;
    int32_t mirrorIndex = 0;
    float sampleRate = 44100.0f;
    float samplesPerMs = 44.1f;
    int32_t readKind = 4;
};
