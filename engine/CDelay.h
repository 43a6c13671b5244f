#pragma once

// Stereo feedback delay: one delay line per side with smoothed times and
// feedback, free or synced to the host tempo, and a wet level.

#include <cstdint>

#include "engine/DelayLine.h"
#include "engine/ModuleMessage.h"

class CDelay
{
public:
    CDelay() = default;
    ~CDelay() = default;
    CDelay(const CDelay&) = delete;
    CDelay& operator=(const CDelay&) = delete;

    // Setup thread. 0 success, 1 failure.
    int32_t init(float sampleRate, int32_t blockLength);
    void setSampleRate(float rate);
    // Codes 22 left, 23 right (time, ratio, feedback, sync, tempo), 24 wet level.
    void params(ModuleMessage& message, int32_t code);
    // Audio thread; in and out may alias.
    void process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int32_t count);
    void clear();
    void releaseBuffers();

private:
    float sampleRate = 44100.0f;
    int32_t blockLength = 0;
    float mixTarget = 1.0f;
    DelayLine left;
    DelayLine right;
    float timeLeftTarget = 1000.0f;
    float timeRightTarget = 1000.0f;
    float feedbackLeftTarget = 0.0f;
    float feedbackRightTarget = 0.0f;
};
