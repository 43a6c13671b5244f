/*
 * Tests DelayLine, a ring of past samples sized by init from a sample rate and a longest delay in
 * milliseconds. push appends one sample, and read(ms) returns the sample that many milliseconds
 * old, by nearest sample or by a quadratic read. setSampleRate resizes the ring and empties it,
 * and clear silences it. The tests also check reads before init, clamped delays, non-finite
 * samples and a failing init.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/modules/effects/DelayLine.h"

TEST(DelayLine, NearestReadReturnsTheSamplePushedThatLongAgo)
{
    DelayLine line;
    ASSERT_EQ(line.init(44100.0f, 1000.0f), 0);
    line.setReadKind(DELAY_READ_NEAREST);
    // More than a full turn of the ring, so reads wrap round it.
    const int32_t total = 96000 * 2 + 12345;
    for (int32_t n = 0; n < total; ++n)
        line.push(static_cast<float>(n));
    // read(0) returns the newest sample, so a delay of d samples gives total - 1 - d; 250 ms is
    // 11025 samples.
    EXPECT_EQ(line.read(250.0f), static_cast<float>(total - 1 - 11025));
    EXPECT_EQ(line.read(0.0f), static_cast<float>(total - 1));
}

TEST(DelayLine, TheLineHoldsTheLongestDelayAtItsRateAndFollowsTheRate)
{
    DelayLine line;
    ASSERT_EQ(line.init(44100.0f, 1000.0f), 0);
    // 1000 ms at 44.1 kHz holds 44100 samples.
    EXPECT_EQ(line.maxDelaySamples(), 44100);
    line.setReadKind(DELAY_READ_NEAREST);
    for (int32_t n = 0; n < 50000; ++n)
        line.push(static_cast<float>(n));
    EXPECT_EQ(line.read(1000.0f), static_cast<float>(50000 - 1 - 44100));

    // The new rate resizes the ring for the same 1000 ms and drops what it held.
    line.setSampleRate(96000.0f);
    EXPECT_EQ(line.maxDelaySamples(), 96000);
    EXPECT_EQ(line.read(10.0f), 0.0f) << "made anew, silent";
    for (int32_t n = 0; n < 100000; ++n)
        line.push(static_cast<float>(n));
    EXPECT_EQ(line.read(1000.0f), static_cast<float>(100000 - 1 - 96000));
    line.setSampleRate(22050.0f);
    EXPECT_EQ(line.maxDelaySamples(), 22050) << "and shrinks";
}

TEST(DelayLine, QuadraticReadInvertsAndSmoothsAConstant)
{
    DelayLine line;
    ASSERT_EQ(line.init(44100.0f, 100.0f), 0);
    for (int32_t n = 0; n < 5000; ++n)
        line.push(0.75f);
    for (const float ms : {0.0f, 1.3f, 20.0f, 33.333f})
        EXPECT_NEAR(line.read(ms), -0.75f, 1e-6f) << ms;
}

TEST(DelayLine, ReadsStayInsideTheLineAndBadSamplesAreDropped)
{
    const float inf = std::numeric_limits<float>::infinity();
    DelayLine line;
    // Before init, reads give silence, and a push has no lasting effect.
    EXPECT_EQ(line.read(10.0f), 0.0f); // before init
    line.push(1.0f);
    ASSERT_EQ(line.init(44100.0f, 10.0f), 0);
    line.setReadKind(DELAY_READ_NEAREST);
    for (int32_t n = 0; n < 3000; ++n)
        line.push(n == 100 ? std::nanf("") : (n == 101 ? inf : 1.0f));
    // 10 ms at 44.1 kHz holds 441 samples; longer, negative and NaN delays are clamped.
    for (const float ms : {-5.0f, 1e9f, inf, -inf, std::nanf("")})
        EXPECT_EQ(line.read(ms), 1.0f) << ms;
    line.setSampleRate(std::nanf(""));
    // A NaN rate is ignored, and 44.1 samples per ms stays in effect.
    EXPECT_FLOAT_EQ(line.getSamplesPerMs(), 44.1f);
    line.clear();
    EXPECT_EQ(line.read(5.0f), 0.0f);
    // The poisoned samples were stored as silence.
    DelayLine fresh;
    ASSERT_EQ(fresh.init(44100.0f, 10.0f), 0);
    fresh.setReadKind(DELAY_READ_NEAREST);
    fresh.push(std::nanf(""));
    EXPECT_EQ(fresh.read(0.0f), 0.0f);
    // A NaN longest delay makes init fail with 1, and reads still give silence.
    EXPECT_EQ(fresh.init(44100.0f, std::nanf("")), 1);
    EXPECT_EQ(fresh.read(0.0f), 0.0f);
}

TEST(DelayLine, ClearSilencesTheLineWhetherOrNotItWentRoundAndItDelaysAsBeforeAfter)
{
    // 10 ms at 44.1 kHz: a ring of 444 entries.
    for (const int32_t pushed : {0, 1, 2, 300, 443, 444, 445, 5000})
    {
        SCOPED_TRACE(pushed);
        DelayLine line;
        ASSERT_EQ(line.init(44100.0f, 10.0f), 0);
        line.setReadKind(DELAY_READ_NEAREST);
        for (int32_t n = 0; n < pushed; ++n)
            line.push(1.0f + static_cast<float>(n));
        line.clear();
        for (int32_t d = 0; d <= line.maxDelaySamples(); ++d)
            ASSERT_EQ(line.read(static_cast<float>(d) / 44.1f), 0.0f) << d;
        line.setReadKind(DELAY_READ_QUADRATIC);
        EXPECT_EQ(line.read(3.3f), 0.0f);
        EXPECT_EQ(line.read(10.0f), 0.0f);

        line.setReadKind(DELAY_READ_NEAREST);
        for (int32_t n = 0; n < 100; ++n)
            line.push(-1.0f - static_cast<float>(n));
        EXPECT_EQ(line.read(0.0f), -100.0f);
        // 99 samples back is the first sample pushed after the clear.
        EXPECT_EQ(line.read(99.0f / 44.1f), -1.0f);
        // 150 samples back reaches into the cleared part of the ring.
        EXPECT_EQ(line.read(150.0f / 44.1f), 0.0f) << "older than the clear: silent";
        EXPECT_EQ(line.read(10.0f), 0.0f);
    }
}
