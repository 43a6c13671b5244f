#pragma once

// One point of the formant pad: a position in 0..1 x 0..1 and, for the five
// vowels, the formant frequencies it stands for (zero for the cursor).

#include <atomic>
#include <cstdint>

class CVowelPoint
{
public:
    static constexpr int32_t kFormants = 5;

    CVowelPoint() = default;
    CVowelPoint(const CVowelPoint&) = delete;
    CVowelPoint& operator=(const CVowelPoint&) = delete;

    // Parameter thread or audio thread: clamps to 0..1 and raises moved when the
    // value changed. A non-finite value is ignored.
    void setXY(float x, float y);
    void setX(float x);
    void setY(float y);
    // Editor or audio thread: gives the position, returns and clears moved.
    bool read(float& x, float& y);
    // Setup thread: the formant set of vowel row i (0 A, 1 E, 2 I, 3 O, 4 U).
    void setVowel(int32_t i);

    // Any thread.
    float getX() const { return x.load(std::memory_order_relaxed); }
    float getY() const { return y.load(std::memory_order_relaxed); }
    const float* getFormants() const { return formants; }

private:
    std::atomic<float> x{0.5f};
    float lastX = 0.5f;
    std::atomic<float> y{0.5f};
    float lastY = 0.5f;
    std::atomic<int32_t> moved{0};
    float formants[kFormants] = {0, 0, 0, 0, 0};
};
