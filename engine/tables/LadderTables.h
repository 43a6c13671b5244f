#pragma once

// Calibration of the ladder filter over cutoff and emphasis: the cutoff that
// is actually used for a requested one, and the feedback and input-gain
// factors that keep the response in tune and level at high frequencies, at
// the points of a cutoff axis from 10 Hz to 20 kHz (kDecades); each table has
// nine rows for emphasis 0, 0.5, ..., 4. The data is measured by
// tools/laddercal and lives in LadderTableData.cpp.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

struct LadderTables
{
    // The axis, in decades of evenly spaced points from the first point to
    // the last: 10 Hz is point 0, 100 Hz point 9, 1000 Hz point 18 and
    // 20000 Hz point 37. A cutoff a (Hz) lies a / spacing points past its
    // decade's offset.
    struct Decade
    {
        float end;      // the decade holds the cutoffs below end
        float spacing;  // Hz from one point to the next
        int32_t offset; // point number of 0 Hz
        constexpr float scale() const { return 1.0f / spacing; }
    };
    static constexpr Decade kDecades[] = {
        {100.0f, 10.0f, -1},
        {1000.0f, 100.0f, 8},
        {std::numeric_limits<float>::infinity(), 1000.0f, 17},
    };
    static constexpr int32_t kDecadeCount = sizeof(kDecades) / sizeof(kDecades[0]);
    static constexpr float kFirstPoint = 10.0f; // below it the tables are left out
    static constexpr float kLastPoint = 20000.0f;
    // Cutoffs are capped just below the last point, so each has a point above it.
    static constexpr float kCap = kLastPoint - 1.0f;
    static constexpr int32_t kPoints =
        kDecades[kDecadeCount - 1].offset + static_cast<int32_t>(kLastPoint / kDecades[kDecadeCount - 1].spacing) + 1;

    static constexpr int32_t kRows = 9;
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
    a = std::min(a, kCap);
    int32_t d = 0;
    while (d < kDecadeCount - 1 && !(a < kDecades[d].end))
        ++d;
    const float x = a * kDecades[d].scale();
    const int32_t k = std::clamp(static_cast<int32_t>(x) + kDecades[d].offset, 0, kPoints - 2);
    return {k, x - std::trunc(x)};
}

void LadderTables::lookup(const Rows& rows, float a, float& cutoffHz, float& feedbackFactor, float& gainFactor) const
{
    if (!(a >= kFirstPoint))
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
