#pragma once

// Calibration of the ladder filter over cutoff and emphasis: the cutoff that
// is actually used for a requested one, and the feedback and input-gain
// factors that keep the response in tune and level at high frequencies. The
// axis has 38 points (10..90, 100..900, 1000..9000, 10000..20000 Hz); each
// table has nine rows for emphasis 0, 0.5, ..., 4. The data is measured by
// tools/laddercal and lives in LadderTableData.cpp.

#include <algorithm>
#include <cmath>
#include <cstdint>

struct LadderTables
{
    static constexpr int32_t kRows = 9;
    static constexpr int32_t kPoints = 38;
    static constexpr int32_t kStride = 40; // each row keeps two unused entries

    float cutoff[kRows][kStride];   // Hz
    float feedback[kRows][kStride]; // factor
    float gain[kRows][kStride];     // factor

    // Frequency of axis point k (Hz).
    static float axisFrequency(int32_t k);

    // Lookups for a requested cutoff a (Hz) and emphasis r (0..4).
    float cutoffFor(float a, float r) const;
    float feedbackFor(float a, float r) const;
    float gainFor(float a, float r) const;
    // All three at once (one axis search).
    void lookup(float a, float r, float& cutoffHz, float& feedbackFactor, float& gainFactor) const;

    // The rows that one emphasis reads, chosen once for a block.
    struct Rows
    {
        const float* feedback;
        const float* gain;
        const float* cutoffLow;  // the row at or below the emphasis
        const float* cutoffHigh; // the row above it (unused at the top)
        float blend;             // share of cutoffLow
        bool top;                // emphasis 4 and above: cutoffLow alone
    };
    Rows rowsFor(float r) const;
    // The same results as lookup(a, r, ...) for the rows of r: the filter's per-sample path.
    inline void lookup(const Rows& rows, float a, float& cutoffHz, float& feedbackFactor, float& gainFactor) const;

    // The checked-in calibration.
    static const LadderTables& standard();

    // Position of a (10..19999 Hz) on the axis: the point below it and the fraction to the next.
    struct AxisPoint
    {
        int32_t index;
        float fraction;
    };
    static inline AxisPoint locate(float a);
    static float interpolate(const float* row, AxisPoint p)
    {
        return (1.0f - p.fraction) * row[p.index] + p.fraction * row[p.index + 1];
    }
};

LadderTables::AxisPoint LadderTables::locate(float a)
{
    a = std::min(a, 19999.0f);
    float x;
    int32_t k;
    if (a < 100.0f)
    {
        x = a * 0.1f;
        k = static_cast<int32_t>(x) - 1;
    }
    else if (a < 1000.0f)
    {
        x = a * 0.01f;
        k = static_cast<int32_t>(x) + 8;
    }
    else if (a < 10000.0f)
    {
        x = a * 0.001f;
        k = static_cast<int32_t>(x) + 17;
    }
    else
    {
        x = a * 0.001f;
        k = static_cast<int32_t>(x) - 10 + 27;
    }
    k = std::clamp(k, 0, kPoints - 2);
    return {k, x - std::trunc(x)};
}

void LadderTables::lookup(const Rows& rows, float a, float& cutoffHz, float& feedbackFactor, float& gainFactor) const
{
    if (!(a >= 10.0f))
    {
        cutoffHz = a;
        feedbackFactor = gainFactor = 1.0f;
        return;
    }
    const AxisPoint p = locate(a);
    feedbackFactor = interpolate(rows.feedback, p);
    gainFactor = interpolate(rows.gain, p);
    if (rows.top)
        cutoffHz = interpolate(rows.cutoffLow, p);
    else
        cutoffHz = rows.blend * interpolate(rows.cutoffLow, p) + (1.0f - rows.blend) * interpolate(rows.cutoffHigh, p);
}

extern const LadderTables kLadderTables;
