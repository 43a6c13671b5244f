#pragma once

// The ladder filter's per-sample table path for a group of voices: the
// cutoff modulation (semitones) through the semitone table onto each voice's
// cutoff, then the calibration tables for the cutoff actually used and the
// feedback and gain factors. Eight voices run side by side with gathered
// table reads where the processor has AVX2, one voice at a time elsewhere;
// both give the same numbers. Built without fused multiply-adds, which would
// change the interpolations' rounding.

#include <cstdint>

#include "engine/tables/LadderTables.h"

class LadderLookup
{
public:
    static constexpr int32_t kLanes = 8;

    struct Lane
    {
        const float* modulation; // semitones, one per sample
        float cutoff;            // Hz, before modulation
        float emphasis;          // 0..4; the rows are the tables' rows for it
        LadderTables::Rows rows;
    };

    // Audio thread. semitones points at the ratio-1 entry of a table valid
    // from -120 to +120. For each sample i and lane l < count writes, as
    // doubles at [i * kLanes + l]: the cutoff in Hz, the feedback factor times
    // the emphasis and the gain factor. Lanes from count on are left as they
    // are.
    static void run(const LadderTables& tables, const float* semitones, const Lane* lanes, int32_t count, int32_t n,
                    double* cutoffs, double* feedbacks, double* gains);

    // The ratio 2^(m/12) from the table: linear between the entries around m
    // (fractions of negative m extrapolate from the pair above), the ends beyond +-120.
    static float semitoneRatio(const float* semitones, float m);
};
