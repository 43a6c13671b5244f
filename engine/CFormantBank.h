#pragma once

// Five parallel band-pass biquads on two channels whose centres follow the
// weighted vowel formants, with smoothed coefficients and a dry/wet mix.

#include <cstdint>

class CFormantBank
{
public:
    static constexpr int32_t kBands = 5;

    void setSampleRate(float rate);
    void setMix(float v) { mixTarget = v; }
    void setBandwidth(float v);
    void setCentre(int32_t band, float hertz);
    // Audio thread: one block in place.
    void process(float* left, float* right, int32_t count);

private:
    float mixTarget = 0.5f;
    float mix = 0.5f;
    float sampleRate = 44100.0f;
    float samplePeriod = 1.0f / 44100.0f;
    float centre[kBands] = {20, 20, 20, 20, 20};
    float bandwidth[kBands] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
};
