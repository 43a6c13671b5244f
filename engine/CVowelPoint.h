#pragma once

// One point of the formant pad: a position in 0..1 x 0..1 and, for the five
// vowels, the formant frequencies it stands for.

#include <cstdint>

class CVowelPoint
{
public:
    static constexpr int32_t kFormants = 5;

    // Any thread that sets parameters; clamps to 0..1 and raises moved on change.
    void setXY(float x, float y);
    void setX(float x);
    void setY(float y);
    // Editor thread: gives the position, returns and clears moved.
    bool read(float& x, float& y);
    // The formant set of vowel row i (0 A, 1 E, 2 I, 3 O, 4 U).
    void setVowel(int32_t i);

    float getX() const { return x; }
    float getY() const { return y; }
    const float* getFormants() const { return formants; }

private:
    float x = 0.5f;
    float lastX = 0.5f;
    float y = 0.5f;
    float lastY = 0.5f;
    int32_t moved = 0;
    float formants[kFormants] = {0, 0, 0, 0, 0};
};
