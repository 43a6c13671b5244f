/*
 * Tests a stereo delay through its parameter message, in-place block processing and the getters
 * for its target times and feedback. The fixture sets one channel's time, feedback and tempo sync
 * at a time with the kLeft or kRight code, sets the blend with kMix, and runs inputs block by
 * block. Delay state persists between runs, so tests call settle to let a changed time finish
 * moving and clear to empty the echoes between cases. The tests check echo timing, per-channel
 * times, feedback decay, tempo-synced times, a click-free time change, wet level and finite output
 * for bad input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/modules/effects/CDelay.h"
#include "tests/support/audio/AudioMeasure.h"

namespace delay_test {
constexpr float kRate = 44100.0f;

class DelayTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(delay.init(kRate, kBlockLength), 0); }

    // The message is shared, so side writes only the time, feedback and sync fields, and wet
    // writes only mix. The code passed to params chooses which channel or setting takes effect.
    void side(CDelay::Code code, float ms, float feedback, int32_t sync = 0, float tempo = 120.0f, float ratio = 1.0f)
    {
        message.timeMs = ms;
        message.feedback = feedback;
        message.syncOn = sync;
        message.tempo = tempo;
        message.syncRatio = ratio;
        delay.params(message, code);
    }
    void both(float ms, float feedback)
    {
        side(CDelay::kLeft, ms, feedback);
        side(CDelay::kRight, ms, feedback);
    }
    void wet(float mix)
    {
        message.mix = mix;
        delay.params(message, CDelay::kMix);
    }

    // Runs in through the delay in blocks; returns the left and right outputs.
    std::pair<std::vector<float>, std::vector<float>> run(const std::vector<float>& inLeft,
                                                          const std::vector<float>& inRight)
    {
        std::vector<float> left(inLeft);
        std::vector<float> right(inRight);
        for (size_t at = 0; at < left.size(); at += kBlockLength)
        {
            const int32_t n = static_cast<int32_t>(std::min<size_t>(kBlockLength, left.size() - at));
            delay.process(left.data() + at, right.data() + at, left.data() + at, right.data() + at, n);
        }
        return {left, right};
    }
    // Feeds the same input to both channels and keeps only the left output.
    std::vector<float> run(const std::vector<float>& in) { return run(in, in).first; }
    // Runs 100 blocks of silence so that newly set times have finished moving before a
    // measurement.
    void settle() { run(std::vector<float>(kBlockLength * 100, 0.0f)); }

    CDelay delay;
    ModuleMessage message;
};

size_t loudest(const std::vector<float>& v, size_t from = 0)
{
    // The earliest index wins a tie, and `from` is returned unchanged when it lies at or past the
    // end.
    size_t best = from;
    for (size_t i = from; i < v.size(); ++i)
        if (std::fabs(v[i]) > std::fabs(v[best]))
            best = i;
    return best;
}

std::vector<float> impulse(size_t length)
{
    std::vector<float> v(length, 0.0f);
    // The caller must ask for a length of at least one.
    v[0] = 1.0f;
    return v;
}

TEST_F(DelayTest, ImpulseReturnsAfterTheSetTime)
{
    const struct
    {
        float ms;
        double samples;
    } cases[] = {{500.0f, 22050.0}, {250.0f, 11025.0}, {1.0f, 44.1}, {1234.5f, 54441.45}, {5000.0f, 220500.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ms);
        both(c.ms, 0.0f);
        settle();
        // Clearing after settle empties the line, so only the new impulse can echo.
        delay.clear();
        const std::vector<float> out = run(impulse(static_cast<size_t>(c.samples) + 2000));
        const size_t at = loudest(out);
        EXPECT_NEAR(static_cast<double>(at), c.samples, 1.0);
        // The echo returns at exactly full level.
        EXPECT_FLOAT_EQ(out[at], 1.0f);
    }
}

TEST_F(DelayTest, LeftAndRightKeepTheirOwnTimes)
{
    side(CDelay::kLeft, 100.0f, 0.0f);
    side(CDelay::kRight, 300.0f, 0.0f);
    settle();
    const auto [left, right] = run(impulse(20000), impulse(20000));
    // 100 ms is 4410 samples and 300 ms is 13230 samples, one time for each channel.
    EXPECT_NEAR(static_cast<double>(loudest(left)), 4410.0, 1.0);
    EXPECT_NEAR(static_cast<double>(loudest(right)), 13230.0, 1.0);
}

TEST_F(DelayTest, FeedbackSetsTheEchoDecay)
{
    const struct
    {
        float feedback;
        double db;
    } cases[] = {{0.5f, -6.0206}, {0.25f, -12.0412}, {1.2f, 20.0 * std::log10(0.99)}, {-0.5f, -6.0206}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.feedback);
        both(100.0f, c.feedback);
        settle();
        // The length covers five echoes spaced 4410 samples apart, with a little room after the
        // last.
        const std::vector<float> out = run(impulse(4411 * 5 + 100));
        size_t at = loudest(out, 0);
        float previous = out[at];
        for (int32_t echo = 1; echo < 5; ++echo)
        {
            // Searching from 100 samples past the last peak skips it and finds the next echo,
            // about 4410 samples on.
            at = loudest(out, at + 100);
            EXPECT_NEAR(audiomeasure::toDb(std::fabs(out[at] / previous)), c.db, 0.01) << "echo " << echo;
            previous = out[at];
        }
        delay.clear();
    }
    both(100.0f, std::nanf(""));
    // A NaN feedback is ignored, and the last valid value, -0.5, stays the target.
    EXPECT_FLOAT_EQ(delay.getFeedbackLeftTarget(), -0.5f);
}

TEST_F(DelayTest, TempoSyncTimes)
{
    const struct
    {
        float tempo;
        float ratio;
        float ms;
    } cases[] = {{120.0f, 0.5f, 250.0f},
                 {120.0f, -2.0f, 250.0f},
                 {60.0f, -2.0f, 500.0f},
                 {120.0f, 2.0f, 1000.0f},
                 {120.0f, 20.0f, 5000.0f},
                 {100.0f, 1.0f, 600.0f}};
    // The time is 60000 / tempo × ratio, and a negative ratio divides by its size instead. At 120
    // bpm the 500 ms beat gives 250, 250 and 1000 ms, 60 bpm with -2 gives 500 ms, and 100 bpm
    // gives 600 ms. Ratio 20 at 120 bpm, 10000 ms, is held at 5000 ms.
    for (const auto& c : cases)
    {
        side(CDelay::kLeft, 77.0f, 0.0f, 1, c.tempo, c.ratio);
        EXPECT_FLOAT_EQ(delay.getTimeLeftTarget(), c.ms) << c.tempo << " bpm ratio " << c.ratio;
    }
    // Tempo 0 falls back to the free time.
    side(CDelay::kRight, 77.0f, 0.0f, 1, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(delay.getTimeRightTarget(), 77.0f);

    // The free time is 0 here, but sync at 120 bpm with ratio 0.5 still gives 250 ms, or 11025
    // samples.
    side(CDelay::kLeft, 0.0f, 0.0f, 1, 120.0f, 0.5f);
    settle();
    EXPECT_NEAR(static_cast<double>(loudest(run(impulse(12000)))), 11025.0, 1.0);
}

TEST_F(DelayTest, TimeChangeCrossFadesWithoutClicks)
{
    both(300.0f, 0.0f);
    const int32_t total = 44100 * 2;
    std::vector<float> sine(static_cast<size_t>(total));
    for (int32_t n = 0; n < total; ++n)
        sine[static_cast<size_t>(n)] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * n / 44100.0));
    // The steepest step of the plain sine is about 0.5 × 2π × 440 / 44100 ≈ 0.031.
    const float natural = audiomeasure::maxStep(sine.data(), total);

    std::vector<float> out = run(std::vector<float>(sine.begin(), sine.begin() + 44100));
    // 211 ms more is 92.84 cycles: the two read positions are far out of phase.
    both(511.0f, 0.0f);
    const std::vector<float> after = run(std::vector<float>(sine.begin() + 44100, sine.end()));
    out.insert(out.end(), after.begin(), after.end());

    // A jump from one read position to the other would step by up to 1.0.
    EXPECT_LT(audiomeasure::maxStep(out.data() + 20000, total - 20000), natural * 1.3f);
    // Settled on the new time.
    for (int32_t n = total - 1000; n < total; ++n)
        ASSERT_NEAR(out[static_cast<size_t>(n)], sine[static_cast<size_t>(n - 1 - 22535)], 1e-6f) << n;
}

TEST_F(DelayTest, WetLevelMixesWithTheDrySignal)
{
    both(10.0f, 0.0f);
    wet(0.25f);
    settle();
    const std::vector<float> out = run(impulse(1000));
    // With mix 0.25 the dry sample keeps 0.75.
    EXPECT_NEAR(out[0], 0.75f, 1e-4f);
    // Searching from sample 10 skips the dry impulse and finds the echo at about 441 samples.
    EXPECT_NEAR(out[loudest(out, 10)], 0.25f, 1e-4f);
}

TEST_F(DelayTest, ContractFiniteOutputForExtremeAndNotANumberInput)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    both(20.0f, 0.99f);
    side(CDelay::kRight, nan, nan, 1, nan, nan);
    side(CDelay::kLeft, 1e30f, -inf, 1, -5.0f, 1e-30f);
    message.mix = nan;
    delay.params(message, CDelay::kMix);
    // A time of 1e30 with a negative tempo must still land inside 0 to kMaxTimeMs.
    EXPECT_LE(delay.getTimeLeftTarget(), CDelay::kMaxTimeMs);
    EXPECT_GE(delay.getTimeLeftTarget(), 0.0f);
    EXPECT_EQ(delay.getFeedbackLeftTarget(), 0.99f); // -inf ignored
    // NaN parameters for the right channel leave its earlier 20 ms target in place.
    EXPECT_EQ(delay.getTimeRightTarget(), 20.0f);
    for (const float bad : {nan, inf, -inf, 1e30f})
    {
        SCOPED_TRACE(bad);
        std::vector<float> in = audiomeasure::whiteNoise(44100, 0.5f, 2);
        in[10] = in[11] = bad;
        const std::vector<float> out = run(in);
        EXPECT_TRUE(audiomeasure::allFinite(out.data(), out.size()));
        // Clearing keeps the poison of one case out of the next.
        delay.clear();
    }
    CDelay idle;
    float left[4] = {1, 2, 3, 4};
    float right[4] = {4, 3, 2, 1};
    // An uninitialised delay passes its input through unchanged.
    idle.process(left, right, left, right, 4); // before init: dry
    EXPECT_EQ(left[2], 3.0f);
}

} // namespace delay_test
