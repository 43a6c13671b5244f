/*
 * Reads the calibration by cutoff and emphasis: locate places the cutoff on the axis, rowOf picks
 * the emphasis row, and interpolate blends neighbouring points. Feedback and gain read the row at
 * or below the emphasis, while the cutoff also blends that row with the next. Cutoffs below 10 Hz,
 * or NaN, pass through unchanged with factors of 1.
 */
#include "engine/tables/LadderTables.h"

#include <algorithm>
#include <cmath>

namespace {
// Gives the row at or below r: r = 1.3 gives row 2 (emphasis 1.0); below 0.5, negative or NaN
// gives 0; 4 and above give 8.
int32_t rowOf(float r)
{
    if (!(r >= 0.5f))
        return 0;
    return std::min(static_cast<int32_t>(r * 2.0f), LadderTables::kRows - 1);
}
} // namespace

// Takes the first decade whose frequency for k lies below its end: k = 18 gives 190 Hz and 1000 Hz
// in the first two decades, both at or past their ends, so the third gives 1000 Hz.
float LadderTables::axisFrequency(int32_t k)
{
    int32_t d = 0;
    while (d < kDecadeCount - 1
           && !(kDecades[d].spacing * static_cast<float>(k - kDecades[d].offset) < kDecades[d].end))
        ++d;
    return kDecades[d].spacing * static_cast<float>(k - kDecades[d].offset);
}

float LadderTables::cutoffFor(float a, float r) const
{
    if (!(a >= kFirstPoint))
        return a;
    const AxisPoint p = locate(a);
    if (!(r < 4.0f))
        return interpolate(cutoff[kRows - 1], p);
    const int32_t j = rowOf(r);
    // Share of row j falls from 1 at emphasis 0.5·j to 0 at the next row: r = 1.3 and j = 2 give c
    // = 0.4, so 0.4 of row 2 and 0.6 of row 3.
    const float c = (0.5f * static_cast<float>(j + 1) - std::max(r, 0.0f)) * 2.0f;
    return c * interpolate(cutoff[j], p) + (1.0f - c) * interpolate(cutoff[j + 1], p);
}

float LadderTables::feedbackFor(float a, float r) const
{
    if (!(a >= kFirstPoint))
        return 1.0f;
    return interpolate(feedback[rowOf(r)], locate(a));
}

float LadderTables::gainFor(float a, float r) const
{
    if (!(a >= kFirstPoint))
        return 1.0f;
    return interpolate(gain[rowOf(r)], locate(a));
}

// One locate and one rowOf serve all three results, which equal those of cutoffFor, feedbackFor
// and gainFor.
void LadderTables::lookup(float a, float r, float& cutoffHz, float& feedbackFactor, float& gainFactor) const
{
    if (!(a >= kFirstPoint))
    {
        cutoffHz = a;
        feedbackFactor = gainFactor = 1.0f;
        return;
    }
    const AxisPoint p = locate(a);
    const int32_t row = rowOf(r);
    feedbackFactor = interpolate(feedback[row], p);
    gainFactor = interpolate(gain[row], p);
    if (!(r < 4.0f))
        cutoffHz = interpolate(cutoff[kRows - 1], p);
    else
    {
        const float c = (0.5f * static_cast<float>(row + 1) - std::max(r, 0.0f)) * 2.0f;
        cutoffHz = c * interpolate(cutoff[row], p) + (1.0f - c) * interpolate(cutoff[row + 1], p);
    }
}

LadderTables::Rows LadderTables::rowsFor(float r) const
{
    const int32_t row = rowOf(r);
    Rows rows;
    rows.feedback = feedback[row];
    rows.gain = gain[row];
    rows.top = !(r < 4.0f);
    rows.cutoffLow = rows.top ? cutoff[kRows - 1] : cutoff[row];
    rows.cutoffHigh = rows.top ? cutoff[kRows - 1] : cutoff[row + 1];
    // The same c as cutoffFor; at the top the blend is 1 and cutoffHigh repeats cutoffLow, so the
    // per-sample lookup reads a single row.
    rows.blend = rows.top ? 1.0f : (0.5f * static_cast<float>(row + 1) - std::max(r, 0.0f)) * 2.0f;
    return rows;
}

const LadderTables& LadderTables::standard() { return kLadderTables; }
