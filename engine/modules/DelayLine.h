#pragma once

// Mirrored ring buffer for delay reads: every sample is written twice, so the
// newest half of the buffer is always contiguous and reads need no wrap test.
// Reads are nearest-sample or a quadratic B-spline with inverted polarity.

#include <cstdint>

#include "engine/EngineConstants.h"

class DelayLine
{
public:
    DelayLine() = default;
    ~DelayLine();
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    // Setup thread: room for maxMs at rates up to 96 kHz. 0 success, 1 failure
    // (nothing held). Read kind DELAY_READ_QUADRATIC until set.
    int32_t init(float sampleRate, float maxMs);
    // Setup thread, serialised with the audio: non-positive or non-finite rates are ignored.
    void setSampleRate(float rate);
    void setReadKind(int32_t kind) { readKind = kind; }

    // Audio thread. A non-finite sample is stored as 0 so the line never stays poisoned.
    void push(float x);
    // Reads ms back from the newest sample; the delay is clamped to what the
    // line holds (0 .. maxDelaySamples()). Before init it reads 0.
    float read(float ms) const;
    void clear();
    // Setup thread.
    void release();

    // Longest delay in samples a read can serve.
    int32_t maxDelaySamples() const { return half > 3 ? half - 3 : 0; }
    float getSamplesPerMs() const { return samplesPerMs; }

private:
    float* samples = nullptr;
    int32_t half = 0;
    int32_t size = 0;
    int32_t newest = 0;
    int32_t writeIndex = 0;
    int32_t mirrorIndex = 0;
    float sampleRate = 44100.0f;
    float samplesPerMs = 44.1f;
    int32_t readKind = DELAY_READ_QUADRATIC;
};
