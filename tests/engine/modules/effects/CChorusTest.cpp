/*
 * Tests a chorus module through its parameter message, in-place block processing and its tap
 * probes. The fixture initialises the chorus at 44.1 kHz, fills one shared ModuleMessage with tap
 * count, depth, rate and mix plus a fixed voicing, and runs one mono input through both channels
 * block by block. Chorus state carries over from one run to the next, so a test can settle the
 * chorus with silence and then measure. The tests check the inverted level each tap adds, which
 * tap oscillators move, where an impulse lands with and without modulation, the dry and wet blend,
 * and finite output for absurd parameters and non-finite samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/modules/effects/CChorus.h"
#include "tests/support/audio/AudioMeasure.h"

namespace chorus_test {
constexpr float kRate = 44100.0f;

class ChorusTest : public ::testing::Test
{
protected:
    // Every test depends on a successful init; ASSERT stops the test at once when init does not
    // return 0.
    void SetUp() override { ASSERT_EQ(chorus.init(kRate, kBlockLength, nullptr), 0); }

    // The engine's fixed voicing: base 20 ms, spread oscillator 0.02 Hz, factor 0.25.
    void set(int32_t taps, float depth, float rate, float mix)
    {
        message.tapMode = taps;
        message.depth = depth;
        message.rate = rate;
        message.mix = mix;
        // Each call to set writes the same voicing values, so any later call restores them as well
        // as changing the four arguments.
        message.baseDelay = 20.0f;
        message.spreadRate = 0.02f;
        message.spread = 0.25f;
        chorus.params(message, CChorus::kSettings);
    }

    // Copies the input into both channels and processes them in place, so both channels start from
    // identical samples.
    std::pair<std::vector<float>, std::vector<float>> run(const std::vector<float>& in)
    {
        std::vector<float> left(in);
        std::vector<float> right(in);
        for (size_t at = 0; at < in.size(); at += kBlockLength)
        {
            // The final block may be shorter than kBlockLength when the input length is not a
            // multiple of it.
            const int32_t n = static_cast<int32_t>(std::min<size_t>(kBlockLength, in.size() - at));
            chorus.process(left.data() + at, right.data() + at, left.data() + at, right.data() + at, n);
        }
        return {left, right};
    }

    CChorus chorus;
    ModuleMessage message;
};

// Centre of gravity (in samples) of a short response between from and to.
double centroid(const std::vector<float>& v, size_t from, size_t to)
{
    // Each sample's offset from `from` is weighted by its value, then divided by the sum of the
    // values. An impulse of 1 at from + 882 gives 882, and -1 is returned when the window sums to
    // zero.
    double weighted = 0.0;
    double total = 0.0;
    for (size_t i = from; i < to && i < v.size(); ++i)
    {
        weighted += static_cast<double>(i - from) * v[i];
        total += v[i];
    }
    return total != 0.0 ? weighted / total : -1.0;
}

TEST_F(ChorusTest, EachTapAddsTheInvertedDelayedInput)
{
    // The expected level shows that a tap mode of 0, 1 or 2 adds one, two or three taps.
    for (const int32_t taps : {0, 1, 2})
    {
        SCOPED_TRACE(taps);
        // Clearing drops the previous mode's delay contents, so each mode settles from silence.
        chorus.clear();
        set(taps, 0.0f, 1.5f, 1.0f);
        const auto [left, right] = run(std::vector<float>(8000, 0.25f));
        // At depth 0 and mix 1, a constant 0.25 settles to -0.25 per tap, so mode 2 gives -0.75.
        const float expected = -0.25f * static_cast<float>(taps + 1);
        EXPECT_NEAR(left.back(), expected, 1e-4f);
        EXPECT_NEAR(right.back(), expected, 1e-4f);
    }
}

TEST_F(ChorusTest, OnlyTheUsedTapOscillatorsMove)
{
    set(0, 1.0f, 3.0f, 1.0f);
    run(std::vector<float>(4000, 0.0f));
    // The input is silent, so any movement comes from the oscillator and not from the signal.
    EXPECT_NE(chorus.getTap(0), 0.0f);
    EXPECT_EQ(chorus.getTap(1), 0.0f);
    EXPECT_EQ(chorus.getTap(2), 0.0f);
    set(1, 1.0f, 3.0f, 1.0f);
    run(std::vector<float>(4000, 0.0f));
    EXPECT_NE(chorus.getTap(1), 0.0f);
    EXPECT_EQ(chorus.getTap(2), 0.0f);
}

TEST_F(ChorusTest, DepthZeroDelaysByTheBaseDelayPlusTheSpreadOffsets)
{
    set(0, 0.0f, 1.0f, 1.0f);
    run(std::vector<float>(8820, 0.0f)); // base delay settles from 5 ms to 20 ms
    std::vector<float> in(3000, 0.0f);
    in[0] = 1.0f;
    const auto [left, right] = run(in);
    // Negative (inverted) responses; the spread offsets (t + 1) u and u - u t
    // add up to 2 u = 6.25 ms whatever the spread oscillator's value t.
    std::vector<float> l(left.size());
    std::vector<float> r(right.size());
    std::transform(left.begin(), left.end(), l.begin(), [](float x) { return -x; });
    std::transform(right.begin(), right.end(), r.begin(), [](float x) { return -x; });
    const double dl = centroid(l, 0, l.size());
    const double dr = centroid(r, 0, r.size());
    // 20 ms at 44.1 samples per ms is 882 samples. The upper bound is 26.25 ms, or 1157.6 samples,
    // plus one sample.
    EXPECT_GE(dl, 20.0 * 44.1);
    EXPECT_LE(dl, 26.25 * 44.1 + 1.0);
    // 0.5 sample of the quadratic spline on each side.
    EXPECT_NEAR(dl + dr, 2.0 * 23.125 * 44.1 + 1.0, 1.0);
    // Samples 1 to 799, about 18 ms, lie before the 20 ms base delay and must stay exactly silent.
    for (size_t i = 1; i < 800; ++i)
        EXPECT_EQ(left[i], 0.0f) << i;
}

TEST_F(ChorusTest, DepthSweepsTheDelayAtTheChorusRate)
{
    const double hz = 1.0;
    set(0, 0.5f, static_cast<float>(hz), 1.0f);
    // Each impulse gets its own 100 ms window, and the centroid of that window gives one reading
    // of the current delay.
    const size_t spacing = 4410; // an impulse every 100 ms
    const size_t impulses = 60;
    std::vector<float> in(spacing * impulses, 0.0f);
    for (size_t k = 0; k < impulses; ++k)
        in[k * spacing] = 1.0f;
    std::vector<float> inverted = run(in).first;
    for (float& x : inverted)
        x = -x;
    std::vector<float> delays;
    // The first two windows are skipped while the delay settles.
    for (size_t k = 2; k < impulses; ++k)
        delays.push_back(static_cast<float>(centroid(inverted, k * spacing, (k + 1) * spacing) / 44.1));
    const auto [lo, hi] = std::minmax_element(delays.begin(), delays.end());
    // 20 ms x 4^(+-0.5) plus the 0..6.25 ms spread offset.
    EXPECT_GE(*lo, 10.0f - 0.1f);
    EXPECT_LE(*hi, 40.0f + 6.25f + 0.1f);
    // A swing of more than 20 ms shows that depth really modulates the delay.
    EXPECT_GT(*hi - *lo, 20.0f);
    const float mean = 0.5f * (*lo + *hi);
    // The readings are spaced 100 ms apart, ten per second. The rate of crossings about the
    // midpoint must match the 1 Hz chorus rate to within 10%.
    EXPECT_NEAR(audiomeasure::crossingFrequency(delays, mean, 10.0), hz, 0.1 * hz);
}

TEST_F(ChorusTest, MixBlendsDryAndWet)
{
    set(0, 0.0f, 1.0f, 0.0f);
    const auto [left, right] = run(std::vector<float>(8000, 0.5f));
    EXPECT_NEAR(left.back(), 0.5f, 1e-5f);
    set(0, 0.0f, 1.0f, 0.3f);
    const auto out = run(std::vector<float>(8000, 0.5f)).first;
    // With mix 0.3, 0.7 of the dry 0.5 is 0.35, and the single inverted tap adds -0.15, for 0.2 in
    // total.
    EXPECT_NEAR(out.back(), 0.7f * 0.5f - 0.3f * 0.5f, 1e-4f);
}

TEST_F(ChorusTest, ContractFiniteOutputForExtremeAndNotANumberInput)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    message.tapMode = -7;
    message.depth = 50.0f;
    message.rate = 1e9f;
    message.mix = nan;
    message.baseDelay = 1e30f;
    message.spreadRate = inf;
    message.spread = nan;
    // Every field is out of range or not a number, and params must still leave the chorus
    // producing finite output.
    chorus.params(message, CChorus::kSettings);
    for (const float bad : {nan, inf, -inf, 1e30f})
    {
        SCOPED_TRACE(bad);
        std::vector<float> in = audiomeasure::whiteNoise(20000, 0.5f, 4);
        // Two neighbouring samples are poisoned, so the bad value reaches both the delay line and
        // any history that follows it.
        in[100] = in[101] = bad;
        const auto [left, right] = run(in);
        EXPECT_TRUE(audiomeasure::allFinite(left.data(), left.size()));
        EXPECT_TRUE(audiomeasure::allFinite(right.data(), right.size()));
    }
    CChorus idle;
    float left[3] = {1, 2, 3};
    float right[3] = {3, 2, 1};
    // An uninitialised chorus passes its input through unchanged.
    idle.process(left, right, left, right, 3); // before init: dry
    EXPECT_EQ(right[0], 3.0f);
}

} // namespace chorus_test
