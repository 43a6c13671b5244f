#pragma once

// Stereo chorus: up to three modulated taps per side read from two delay
// lines, their delays swept by slow sine oscillators and a spread oscillator.

#include <cstdint>

#include "engine/ChorusOscillator.h"
#include "engine/DelayLine.h"
#include "engine/ModuleMessage.h"

class CChorus
{
public:
    CChorus() = default;
    ~CChorus() = default;
    CChorus(const CChorus&) = delete;
    CChorus& operator=(const CChorus&) = delete;

    // Setup thread. 0 success, 1 failure.
    int32_t init(float sampleRate, int32_t blockLength, const float* sineTable);
    void setSampleRate(float rate);
    // Code 25: tap mode, rate, depth, spread rate, spread, base delay, mix.
    void params(ModuleMessage& message, int32_t code);
    // Audio thread; in and out may alias.
    void process(const float* inA, const float* inB, float* outLeft, float* outRight, int32_t count);
    void clear();
    void releaseBuffers();

private:
    float sampleRate = 44100.0f;
    int32_t blockLength = 0;
    DelayLine left;
    DelayLine right;
    ChorusOscillator taps[4];
    float depth = 0.5f;
    float mix = 0.5f;
    int32_t tapMode = 0;
};
