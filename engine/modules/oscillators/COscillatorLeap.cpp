// Where a voice's pitch leaps, the oscillator keeps its triangle's centre:
// the triangle stage switches its scale a little off the point where the old
// wave and the new one agree, and what that would shift is put back once.
#include "engine/modules/oscillators/COscillator.h"

#include <algorithm>
#include <cmath>

namespace {
// The level of a sharp triangle ahead sub-steps past cycle position at, along
// at's own rise or fall until turn sub-steps on, then back along the other
// slope: the corner comes where the new cycle puts it, not where the old
// cycle would have.
double segmentLevel(double at, double ahead, double period, double rise, double turn)
{
    at -= std::floor(at / period) * period;
    const double up = 1.0 / rise;
    const double down = 1.0 / (period - rise);
    const double straight = std::min(ahead, turn);
    const double after = std::max(ahead - turn, 0.0);
    if (at < rise)
        return (at + straight) * up - 0.5 - after * down;
    return 0.5 - (at + straight - rise) * down + after * up;
}

// The level, -0.5 to 0.5, of a sharp triangle at cycle position at (sub-steps)
// of a cycle rising over its first rise sub-steps.
double sharpTriangle(double at, double period, double rise)
{
    at -= std::floor(at / period) * period;
    return at < rise ? at / rise - 0.5 : 0.5 - (at - rise) / (period - rise);
}
} // namespace

// Whether a leap is looked at: not without the triangle, nor in its warm-up,
// which anchors the integral where it starts; nor where the pitch moves
// sample by sample, which retunes again before the triangle reads the
// sample (and an edge's rewind can rewrite its history with a later pitch):
// the difference would then be integrated at another scale. And only at a
// leap: a glide's, a vibrato's or the drift's small steps move the centre by
// little, and the high-pass follows them.
bool COscillator::keepsTriangleCentre(int32_t v, int64_t oldPeriod) const
{
    if (triRingOn == 0 || triWarmup[v] != 0 || pitchConstant == 0)
        return false;
    constexpr double kLeap = 1.25;
    const double ratio = static_cast<double>(period[v]) / static_cast<double>(oldPeriod);
    return ratio >= kLeap || ratio <= 1.0 / kLeap;
}

// Mid-cycle the phase goes on: the last sample stands at the same share of
// the old cycle and of the new one. An edge the next sample already passes
// rewinds over the last sample too, which then takes the new pitch; the one
// before it is the last old one.
void COscillator::keepCentreMidCycle(int32_t v, int64_t oldPeriod, int64_t oldWidthPos, float oldInverse)
{
    if (!keepsTriangleCentre(v, oldPeriod))
        return;
    const double share = 0.5 - phase[v];
    const double threshold = highHalf[v] == 1 ? fallThreshold[v] : wrapThreshold[v];
    const double back = phase[v] - phaseStep[v] <= threshold ? static_cast<double>(phases) : 0.0;
    const double p = static_cast<double>(oldPeriod);
    const double n = static_cast<double>(period[v]);
    const double lastNew = share * n - back;
    const double inCycle = lastNew - std::floor(lastNew / n) * n;
    const double rise = static_cast<double>(widthPos[v]);
    const double turn = inCycle < rise ? rise - inCycle : n - inCycle;
    const double oldLevel = segmentLevel(share * p - back, triLead, p, static_cast<double>(oldWidthPos), turn);
    keepTriangleCentre(v, oldLevel, lastNew, oldPeriod, oldWidthPos, oldInverse, latchedWidth[v]);
}

// At the cycle's start the old cycle and the new one meet: the sample before
// the rewound one is as far before both their starts.
void COscillator::keepCentreAtCycleStart(int32_t v, int64_t oldPeriod, int64_t oldWidthPos, float oldInverse,
                                         float oldWidth)
{
    if (!keepsTriangleCentre(v, oldPeriod))
        return;
    const double last = static_cast<double>(cyclePos[v] - phases);
    const double oldLevel =
        segmentLevel(last, triLead, static_cast<double>(oldPeriod), static_cast<double>(oldWidthPos), -last);
    keepTriangleCentre(v, oldLevel, last, oldPeriod, oldWidthPos, oldInverse, oldWidth);
}

// The triangle's stage rescales its integral where the history's pitch or
// width changes, keeping its output continuous; but its integral runs ahead
// of the history by a fraction of a sample or more, so it switches off the
// point where the old wave's level and the new one's agree, and that offset,
// times the change in slope, shifts the new wave's centre for good (after a
// leap down from a high note by a good part of its swing), which the
// high-pass then takes many milliseconds to remove. At a leap the difference
// between the two sharp waves where the integral stands is added to the
// triangle's pulse where the new scale begins, so the wave keeps its centre.
// oldLevel: the old wave's level there.
void COscillator::keepTriangleCentre(int32_t v, double oldLevel, double lastAtNew, int64_t oldPeriod,
                                     int64_t oldWidthPos, float oldInverse, float oldWidth)
{
    // Where a rise or a fall lasts under two and a half samples, or under
    // twice the integral's lead, the band-limited wave rounds its corners
    // into each other and the sharp wave does not tell its level; there the
    // switch stays as it is.
    const double shortest = std::max(2.5 * phases, 2.0 * triLead);
    const auto tooShort = [shortest](int64_t cycle, int64_t rise) {
        return static_cast<double>(std::min(rise, cycle - rise)) < shortest;
    };
    if (tooShort(oldPeriod, oldWidthPos) || tooShort(period[v], widthPos[v]))
        return;
    const float w = std::clamp(latchedWidth[v], 0.2f, 0.8f);
    const float r = inverseFrequency[v];
    if (w == std::clamp(oldWidth, 0.2f, 0.8f) && r == oldInverse)
        return;
    const double scale = 1.0 / ((1.0 - w) * w * 0.5 * sampleRate * r);
    const double shift =
        sharpTriangle(lastAtNew + triLead, static_cast<double>(period[v]), static_cast<double>(widthPos[v])) - oldLevel;
    if (std::isfinite(shift))
        triPulseOf(v)[writePos] += static_cast<float>(shift / scale);
}
