#pragma once

// Slow sine oscillator for the chorus taps, with an exponential shaping table
// that maps the sine onto delay times.

#include <cstdint>

class ChorusOscillator
{
public:
    ChorusOscillator() = default;
    ~ChorusOscillator();
    ChorusOscillator(const ChorusOscillator&) = delete;
    ChorusOscillator& operator=(const ChorusOscillator&) = delete;

    // Setup thread: uses the shared 8193-entry sine table when given. 0 success, 1 failure.
    int32_t init(float rate, float sampleRate, const float* table);
    void setRate(float hertz);
    void setSampleRate(float rate);
    // Audio thread.
    float advance();
    float shaped(float depth) const;

private:
    float sampleRate = 44100.0f;
    float samplePeriod = 1.0f / 44100.0f;
    float phase = 0.0f;
    const float* table = nullptr;
    float* ownedTable = nullptr;
    float* shape = nullptr;
    float rate = 1e-6f;
    float value = 0.0f;
};
