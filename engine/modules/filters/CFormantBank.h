#pragma once

// Five parallel band-pass biquads (constant 0 dB peak gain, direct form I) on
// two channels. Centres follow the blended vowel formants once per block; the
// current coefficients glide halfway to their targets every block, and the
// band outputs are summed with falling gains and mixed with the dry signal.

#include <cstdint>

class CFormantBank
{
public:
    static constexpr int32_t kBands = 5;

    // Setup thread (rate changes are serialised with the block). A rate that is
    // not a positive finite number is ignored.
    void setSampleRate(float rate);
    // Parameter thread: wet amount 0..1 (non-finite ignored), bandwidth in
    // tenths of an octave (applies at the next centre update).
    void setMix(float v);
    void setBandwidth(float v);
    // Audio thread: centre of one band in hertz; recomputes its target coefficients.
    void setCentre(int32_t band, float hertz);
    // Audio thread: one block in place; a non-finite input sample counts as silence.
    void process(float* left, float* right, int32_t count);

    // Any thread (inspection).
    float getCentre(int32_t band) const;
    float getMix() const { return mix; }

private:
    void flushStates();

    float mixTarget = 0.5f;
    float mix = 0.5f;
    float sampleRate = 44100.0f;
    float samplePeriod = 1.0f / 44100.0f;
    float centre[kBands] = {20, 20, 20, 20, 20};
    float bandwidth[kBands] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f};

    float leftX1[kBands] = {}, leftX2[kBands] = {}, leftY1[kBands] = {}, leftY2[kBands] = {};
    float rightX1[kBands] = {}, rightX2[kBands] = {}, rightY1[kBands] = {}, rightY2[kBands] = {};

    float targetB0[kBands] = {}, targetB1[kBands] = {}, targetB2[kBands] = {}, targetA1[kBands] = {},
          targetA2[kBands] = {};
    float b0[kBands] = {}, b1[kBands] = {}, b2[kBands] = {}, a1[kBands] = {}, a2[kBands] = {};
};
