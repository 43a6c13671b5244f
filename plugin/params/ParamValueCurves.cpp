/*
 * Turns normalized parameter values into engine units in three ways: linear interpolation between
 * the points of constant tables with equal segments, a search through a short list of
 * straight-line segments, and a step lookup for tempo sync. A curve with a display value
 * interpolates a second table at the same segment and fraction, so the engine value and the
 * display value move together. Every input passes through clampUnit before any index is formed,
 * which keeps table reads in range. All tables are constexpr, and no state is shared between
 * calls.
 */
#include "plugin/params/ParamValueCurves.h"

#include <cmath>
#include <cstddef>

namespace tarn {

namespace {

// Tables of N + 1 points spanning N equal segments of 0..1. The values are
// the tuned ones the sound relies on, quirks included (the master-tune tables
// hold 1.051463 and 0.848964; the matrix table skips from 0.09 to 0.12).
constexpr float kMasterTuneUp[] = {1.0f, 1.0293f, 1.051463f, 1.102462f, 1.122462f, 1.189207f};
// Each down table starts at 1.0, like its up table, so both halves of bipolarRatio give exactly 1
// at the centre.
constexpr float kMasterTuneDown[] = {1.0f, 0.9715319f, 0.9438743f, 0.92f, 0.89089f, 0.848964f};
constexpr float kFineTuneUp[] = {1.0f, 1.0001f, 1.001f, 1.01f, 1.02f, 1.059463f};
constexpr float kFineTuneDown[] = {1.0f, 0.9999f, 0.999f, 0.99f, 0.98f, 0.9438743f};
// Read at the same position as kCutoffDisplay: x = 0.5 gives scaled 5, index 5 and fraction 0, so
// 1044 Hz with display 0.
constexpr float kCutoffHz[] = {20, 64, 128, 256, 512, 1044, 2088, 4176, 8352, 16704, 20000};
constexpr float kCutoffDisplay[] = {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5};
constexpr float kLfoRateHz[] = {0.0125f, 0.25f, 1.0f, 4.0f, 25.0f, 50.0f};
// Identical to kLevelGainSoftClip up to the fourth point (x = 0.6 gives gain 1.0); the two tables
// differ only above it, 2 against 6 at x = 1.
constexpr float kLevelGain[] = {0.0f, 0.45f, 0.85f, 1.0f, 1.5f, 2.0f};
constexpr float kLevelGainSoftClip[] = {0.0f, 0.45f, 0.85f, 1.0f, 3.0f, 6.0f};
constexpr float kVcaAttackMs[] = {0.52f, 0.7f, 1.1f, 2.9f, 5.4f, 12,   20,   50,   96,    150,  272,
                                  400,   688,  1076, 1600, 2263, 3340, 5000, 8000, 10000, 18000};
constexpr float kVcfAttackMs[] = {0.52f, 2,    5,    8,    10,   40,   65,   150,   230,   500,  830,
                                  1100,  1500, 2500, 3500, 5000, 7300, 9000, 12000, 18000, 25000};
constexpr float kVcaDecayMs[] = {0,    5,    10,   16,   40.5f, 90,    135,   250,   400,   900,  1200,
                                 1800, 2500, 4600, 6668, 9162,  13100, 15000, 18000, 21000, 28000};
constexpr float kVcfDecayMs[] = {0,    5,    10,   20,   50,    90,    130,   350,   600,   1200, 2100,
                                 2600, 3600, 6500, 8500, 12500, 16500, 18000, 21000, 25000, 28000};
// Shared by all four envelope curves, so a given position shows the same milliseconds whichever
// stage it belongs to, while the engine times differ.
constexpr float kEnvelopeDisplayMs[] = {0,   5,    10,   100,  200,  300,   400,   500,   600,   700,  800,
                                        900, 1000, 2500, 5000, 7500, 10000, 12500, 15000, 20000, 25000};
constexpr float kGlideMs[] = {0, 1.3f, 8, 16, 24, 40, 120, 240, 450, 750, 2000};
// The first three points are 0, so any input up to 0.2 gives zero sustain; sustainCurve scales
// these percentages down to 0..1.
constexpr float kSustain[] = {0, 0, 0, 10.78f, 24.43f, 39.21f, 54.34f, 72.43f, 93.04f, 98, 100};
// Linear 0..10, so the display equals x times 10.
constexpr float kTenthsDisplay[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr float kEmphasis[] = {0, 0.1f, 0.2f, 0.5f, 1, 1.3f, 2, 3.2f, 3.9f, 3.95f, 4};
// At 0.5 the position is index 31 with fraction 0.5, halfway between -0.0005 and 0.0005, which
// gives about 0.
constexpr float kMatrixAmount[] = {
    -1,     -0.8f,   -0.7f,   -0.6f,   -0.5f,   -0.4f,    -0.3f,   -0.2f,  -0.19f, -0.18f, -0.17f, -0.16f,  -0.15f,
    -0.14f, -0.13f,  -0.12f,  -0.09f,  -0.08f,  -0.07f,   -0.06f,  -0.05f, -0.04f, -0.03f, -0.02f, -0.015f, -0.0125f,
    -0.01f, -0.008f, -0.006f, -0.004f, -0.002f, -0.0005f, 0.0005f, 0.002f, 0.004f, 0.006f, 0.008f, 0.01f,   0.0125f,
    0.015f, 0.02f,   0.03f,   0.04f,   0.05f,   0.06f,    0.07f,   0.08f,  0.09f,  0.12f,  0.13f,  0.14f,   0.15f,
    0.16f,  0.17f,   0.18f,   0.19f,   0.2f,    0.3f,     0.4f,    0.5f,   0.6f,   0.7f,   0.8f,   1};

// Yields an array's element count at compile time, so the static_asserts tie each table's length
// to the segment count its curve assumes.
template <std::size_t Points>
constexpr std::size_t pointsOf(const float (&)[Points])
{
    return Points;
}

static_assert(pointsOf(kMasterTuneUp) == 6 && pointsOf(kMasterTuneDown) == 6, "5 segments");
static_assert(pointsOf(kFineTuneUp) == 6 && pointsOf(kFineTuneDown) == 6, "5 segments");
static_assert(pointsOf(kCutoffHz) == 11 && pointsOf(kCutoffDisplay) == 11, "10 segments");
static_assert(pointsOf(kLfoRateHz) == 6 && pointsOf(kLevelGain) == 6 && pointsOf(kLevelGainSoftClip) == 6,
              "5 segments");
static_assert(pointsOf(kVcaAttackMs) == 21 && pointsOf(kVcfAttackMs) == 21 && pointsOf(kVcaDecayMs) == 21
                  && pointsOf(kVcfDecayMs) == 21 && pointsOf(kEnvelopeDisplayMs) == 21,
              "20 segments");
static_assert(pointsOf(kGlideMs) == 11 && pointsOf(kSustain) == 11 && pointsOf(kTenthsDisplay) == 11
                  && pointsOf(kEmphasis) == 11,
              "10 segments");
static_assert(pointsOf(kMatrixAmount) == 64, "63 segments");

constexpr float kSustainScale = 0.01f;
constexpr float kEmphasisDisplayScale = 10.0f;

// Straight-line segments y = slope x + offset for x below `below`.
struct LineSegment
{
    // Exclusive upper bound: lineCurve takes the first line whose bound exceeds x.
    float below;
    float slope;
    float offset;
};

// An infinite bound makes the last line catch every clamped input.
constexpr float kLastSegment = INFINITY;

// The lines meet at their bounds: 0, 0.1, 0.2, 1.0 Hz at x = 0, 0.01, 0.1, 0.3, and 5.0 Hz at x =
// 1.
constexpr LineSegment kChorusRateLines[] = {
    {0.01f, 9.9999905f, 0.0000001f},
    {0.1f, 1.1111112f, 0.08888889f},
    {0.3f, 3.9999998f, -0.19999999f},
    {kLastSegment, 5.7142859f, -0.71428579f},
};

// Continuous at the bounds: 0.2 ms at 0, then 100, 500 and 2000 ms at 0.1, 0.5 and 0.8, and 5000
// ms at 1.
constexpr LineSegment kDelayTimeLines[] = {
    {0.1f, 998.0f, 0.2f},
    {0.5f, 1000.0f, -0.0000018626451f},
    {0.8f, 5000.0f, -1999.9999f},
    {kLastSegment, 15000.001f, -10000.001f},
};

// Tempo-sync steps: the number of thresholds k/17 (k = 1..16) the input reaches.
constexpr float kTempoSyncThresholds[] = {0.05882353f,
                                          0.11764706f,
                                          0.1764706f,
                                          0.23529412f,
                                          0.29411766f,
                                          0.3529412f,
                                          0.4117647f,
                                          0.47058824f,
                                          0.5294118f,
                                          0.5882353f,
                                          0.64705884f,
                                          0.7058824f,
                                          0.7647059f,
                                          0.8235294f,
                                          0.88235295f,
                                          0.9411765f};
// Indexed by the step count 0..16. For example, x = 0.5 reaches 8 thresholds (0.4706 but not
// 0.5294), which selects ratio 1.
constexpr float kTempoSyncRatios[] = {-8, -7, -6, -5, -4, -3, -2.5f, -2, 1, 1.5f, 2, 3, 4, 5, 6, 7, 8};
// The forward table read back to front, so step 8 gives 1 in both tables.
constexpr float kTempoSyncRatiosReversed[] = {8, 7, 6, 5, 4, 3, 2, 1.5f, 1, -2, -2.5f, -3, -4, -5, -6, -7, -8};

// One more ratio than thresholds, because the step counts from 0 (no threshold reached) to 16.
static_assert(sizeof(kTempoSyncRatios) == sizeof(kTempoSyncThresholds) + sizeof(float), "17 steps");
static_assert(sizeof(kTempoSyncRatiosReversed) == sizeof(kTempoSyncRatios), "17 steps");

// Segment index and fraction of x in 0..1 over N segments; the index stays
// below N even when x x N rounds up to N in single precision.
struct Position
{
    int index;
    float fraction;
};

template <std::size_t Points>
Position locate(float x)
{
    constexpr int segments = static_cast<int>(Points) - 1;
    const float scaled = ParamValueCurves::clampUnit(x) * static_cast<float>(segments);
    // Truncation acts as floor here because the clamped value is never negative.
    int index = static_cast<int>(scaled);
    // At x = 1, scaled equals the segment count. Pulling the index back one keeps index + 1 inside
    // the table, with fraction 1 selecting the last point.
    if (index >= segments)
        index = segments - 1;
    return {index, scaled - static_cast<float>(index)};
}

template <std::size_t Points>
float interpolate(const float (&table)[Points], Position at)
{
    // Needs index + 1 to be no more than Points - 1, which locate guarantees.
    return (1.0f - at.fraction) * table[at.index] + at.fraction * table[at.index + 1];
}

template <std::size_t Points>
float tableCurve(const float (&table)[Points], float x)
{
    return interpolate(table, locate<Points>(x));
}

template <std::size_t Points>
float twoTableCurve(const float (&engine)[Points], const float (&shown)[Points], float x, float& display)
{
    // A single locate serves both tables, so the display always matches the engine value's
    // position.
    const Position at = locate<Points>(x);
    display = interpolate(shown, at);
    return interpolate(engine, at);
}

template <std::size_t Points>
float bipolarRatio(const float (&up)[Points], const float (&down)[Points], float x)
{
    // The upper half maps 0.5..1 onto the up table and the lower half maps 0.5..0 onto the down
    // table. For example, x = 0.75 lands at 0.5 on the up table: scaled 2.5, between 1.051463 and
    // 1.102462, giving about 1.07696.
    x = ParamValueCurves::clampUnit(x);
    if (x >= 0.5f)
        return tableCurve(up, (x - 0.5f) * 2.0f);
    return tableCurve(down, (0.5f - x) * 2.0f);
}

template <std::size_t Count>
float lineCurve(const LineSegment (&lines)[Count], float x)
{
    x = ParamValueCurves::clampUnit(x);
    for (const LineSegment& line : lines)
        if (x < line.below)
            return line.slope * x + line.offset;
    // Reached only when no bound exceeds x; the last line then extends past its own bound.
    return lines[Count - 1].slope * x + lines[Count - 1].offset;
}

int tempoSyncStep(float x)
{
    // Thresholds ascend, so the number reached is the step index: 0 at x = 0 and 16 at x = 1.
    x = ParamValueCurves::clampUnit(x);
    int step = 0;
    for (float threshold : kTempoSyncThresholds)
        if (x >= threshold)
            ++step;
    return step;
}

} // namespace

float ParamValueCurves::clampUnit(float value)
{
    // Every comparison with NaN is false, so negating "greater than 0" sends NaN to 0 along with
    // non-positive values.
    if (!(value > 0.0f)) // NaN and everything up to 0
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

float ParamValueCurves::masterTuneRatio(float value) { return bipolarRatio(kMasterTuneUp, kMasterTuneDown, value); }

float ParamValueCurves::fineTuneRatio(float value) { return bipolarRatio(kFineTuneUp, kFineTuneDown, value); }

float ParamValueCurves::cutoffCurve(float value, float& display)
{
    return twoTableCurve(kCutoffHz, kCutoffDisplay, value, display);
}

float ParamValueCurves::emphasisCurve(float value, float& display)
{
    // Taken from the unclamped input, so the display can fall outside 0..10 while the emphasis
    // itself stays within 0..4.
    display = value * kEmphasisDisplayScale;
    return tableCurve(kEmphasis, value);
}

float ParamValueCurves::lfoRateCurve(float value) { return tableCurve(kLfoRateHz, value); }

float ParamValueCurves::levelGainCurve(float level, float softClip)
{
    // Exactly 0.5 already selects the soft-clip table.
    return softClip >= 0.5f ? tableCurve(kLevelGainSoftClip, level) : tableCurve(kLevelGain, level);
}

float ParamValueCurves::chorusRateCurve(float value) { return lineCurve(kChorusRateLines, value); }

float ParamValueCurves::delayTimeCurve(float value) { return lineCurve(kDelayTimeLines, value); }

float ParamValueCurves::glideTimeCurve(float value, float& display)
{
    return twoTableCurve(kGlideMs, kTenthsDisplay, value, display);
}

float ParamValueCurves::vcfAttackCurve(float value, float& displayMs)
{
    return twoTableCurve(kVcfAttackMs, kEnvelopeDisplayMs, value, displayMs);
}

float ParamValueCurves::vcaAttackCurve(float value, float& displayMs)
{
    return twoTableCurve(kVcaAttackMs, kEnvelopeDisplayMs, value, displayMs);
}

float ParamValueCurves::vcfDecayCurve(float value, float& displayMs)
{
    return twoTableCurve(kVcfDecayMs, kEnvelopeDisplayMs, value, displayMs);
}

float ParamValueCurves::vcaDecayCurve(float value, float& displayMs)
{
    return twoTableCurve(kVcaDecayMs, kEnvelopeDisplayMs, value, displayMs);
}

float ParamValueCurves::sustainCurve(float value, float& display)
{
    // For example, x = 0.35 gives scaled 3.5, which falls between 10.78 and 24.43 and interpolates
    // to 17.605; that becomes 0.17605, with display 3.5.
    return twoTableCurve(kSustain, kTenthsDisplay, value, display) * kSustainScale;
}

float ParamValueCurves::matrixAmountCurve(float value) { return tableCurve(kMatrixAmount, value); }

float ParamValueCurves::tempoSyncRatio(float value) { return kTempoSyncRatios[tempoSyncStep(value)]; }

float ParamValueCurves::tempoSyncRatioReversed(float value) { return kTempoSyncRatiosReversed[tempoSyncStep(value)]; }

} // namespace tarn
