#pragma once

// Calibration of the ladder filter over cutoff and emphasis: the cutoff that
// is actually used for a requested one, and the feedback and input-gain
// factors that keep the response in tune and level at high frequencies. The
// axis has 38 points (10..90, 100..900, 1000..9000, 10000..20000 Hz); each
// table has nine rows for emphasis 0, 0.5, ..., 4. The data is measured by
// tools/laddercal and lives in LadderTableData.cpp.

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
    // All three at once (one axis search): the per-sample path of the filter.
    void lookup(float a, float r, float& cutoffHz, float& feedbackFactor, float& gainFactor) const;

    // The checked-in calibration.
    static const LadderTables& standard();
};

extern const LadderTables kLadderTables;
