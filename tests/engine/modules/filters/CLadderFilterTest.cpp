/*
 * Tests a per-voice four-pole ladder low-pass together with its cutoff, feedback and gain tables
 * and a fast arctangent. It checks pass-band gain, the fall of the response relative to 20 Hz, and
 * self-oscillation at the cutoff at emphasis 4 but not at 3.9. It also checks envelope cutoff
 * modulation in semitones, recovery after non-finite input, and repairVoice clearing only a ladder
 * driven far past any signal. Further checks cover the six-slot limit on inputs and the table and
 * arctangent values. FilterRig sets up voice 0 and feeds a sample-indexed source through whole
 * blocks, collecting output port 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/modules/dsp/FastAtan.h"
#include "engine/modules/filters/CLadderFilter.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/engine/ModuleRig.h"

using namespace audiomeasure;

namespace ladder_filter_test {
constexpr double kRate = 44100.0;

struct FilterRig
{
    CLadderFilter filter;
    ModuleMessage message;
    modulerig::TestPort input;
    SignalPort* out = nullptr;

    FilterRig(float cutoff, float emphasis)
    {
        message.blockLength = kBlockLength;
        message.historyLength = modulerig::kHistory;
        // init reads the block and history lengths placed in the message just above, so they are
        // set first.
        filter.init(message, CLadderFilter::kSizesFromMessage, 44100.0f);
        // Zero drift depth, so measured pitch and gain depend only on cutoff and emphasis.
        message.driftDepth = 0.0f;
        message.driftRate = 2e-6f;
        filter.params(message, CLadderFilter::kDrift);
        message.voice = 0;
        message.state = VOICE_ACTIVE;
        filter.params(message, CLadderFilter::kVoiceState);
        set(cutoff, emphasis);
        filter.attachAudioInput(&input.port, 0);
        // Kept so run can copy each block's output after process.
        out = filter.sourcePort(0);
    }
    void set(float cutoff, float emphasis)
    {
        message.cutoff = cutoff;
        message.emphasis = emphasis;
        filter.params(message, CLadderFilter::kCutoffEmphasis);
    }
    template <typename Source>
    std::vector<float> run(int blocks, Source source)
    {
        std::vector<float> y;
        int n = 0;
        for (int b = 0; b < blocks; ++b)
        {
            // n keeps counting across blocks, so the source sees one continuous time index.
            input.next([&](int32_t) { return source(n++); });
            filter.process();
            y.insert(y.end(), out->data, out->data + kBlockLength);
        }
        return y;
    }
    std::vector<float> silence(int blocks)
    {
        return run(blocks, [](int) { return 0.0f; });
    }
};

// Plays a 0.1 sine for 200 blocks and takes RMS over the second half, past the start-up transient.
// It subtracts the sine's own RMS, 0.1/√2, so the result is the gain in dB.
double sineGainDb(float cutoff, double hz)
{
    FilterRig rig(cutoff, 0.0f);
    const std::vector<float> y =
        rig.run(200, [hz](int n) { return 0.1f * static_cast<float>(std::sin(2.0 * M_PI * hz * n / kRate)); });
    return rmsDb(y, y.size() / 2) - toDb(0.1 / std::sqrt(2.0));
}

TEST(CLadderFilter, PassBandGainAtZeroEmphasis)
{
    FilterRig rig(1000.0f, 0.0f);
    const std::vector<float> y = rig.run(100, [](int) { return 0.1f; });
    // A DC input of 0.1 settles near 0.289, a pass-band gain of about 2.89 at emphasis 0.
    EXPECT_NEAR(y.back(), 0.289f, 0.002f);
}

TEST(CLadderFilter, ResponseFallsLikeAFourPoleLowPass)
{
    // Gains below are relative to 20 Hz, so the pass-band gain drops out.
    const double reference = sineGainDb(1044.0f, 20.0);
    struct Case
    {
        double hz;
        double db;
        double tolerance;
    };
    // 4176 Hz is four times the 1044 Hz cutoff, two octaves up, and must be about 49.5 dB down;
    // 200 Hz is nearly flat.
    const Case cases[] = {{1000.0, -11.3, 0.3}, {4176.0, -49.5, 1.0}, {200.0, -0.62, 0.15}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hz);
        EXPECT_NEAR(sineGainDb(1044.0f, c.hz) - reference, c.db, c.tolerance);
    }
}

TEST(CLadderFilter, SelfOscillatesAtTheCutoffAndTracksTheKeyboard)
{
    // Cutoff 1000 Hz tracked one to one from note 41, and the cutoff knob alone.
    const float cutoffs[] = {1000.0f * std::pow(2.0f, -12.0f / 12.0f),
                             1000.0f,
                             1000.0f * std::pow(2.0f, 12.0f / 12.0f),
                             1000.0f * std::pow(2.0f, 24.0f / 12.0f),
                             300.0f,
                             650.0f,
                             5000.0f};
    for (float cutoff : cutoffs)
    {
        SCOPED_TRACE(cutoff);
        // At emphasis 4 the silent input still builds into an oscillation, whose pitch must be
        // within 2% of the cutoff.
        FilterRig rig(cutoff, 4.0f);
        const std::vector<float> y = rig.silence(600);
        const double pitch = crossingFrequency(y, 0.0f, kRate, y.size() / 2);
        EXPECT_NEAR(pitch, cutoff, 0.02 * cutoff);
        if (cutoff == 1000.0f)
        {
            // The level is checked only for the 1000 Hz case: peak 0.5 ± 0.2 over the second half.
            EXPECT_NEAR(peakLevel(y, y.size() / 2), 0.5f, 0.2f);
        }
    }
}

TEST(CLadderFilter, BelowFullEmphasisTheNoiseOnlyRings)
{
    // Just below emphasis 4 the silent input must stay below a 0.05 peak over all 600 blocks.
    FilterRig rig(1000.0f, 3.9f);
    const std::vector<float> y = rig.silence(600);
    float peak = 0.0f;
    for (float v : y)
        peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 0.05f);
}

TEST(CLadderFilter, EnvelopeContourMovesTheCutoffInSemitones)
{
    FilterRig rig(500.0f, 4.0f);
    modulerig::TestPort envelope(1);
    envelope.fill(1.0f);
    rig.filter.attachInput(CLadderFilter::kInputEnvelope, &envelope.port, 0, 1);
    // With the envelope held at 1, this contour moves the cutoff 12 semitones, so the 500 Hz
    // setting oscillates near 1000 Hz (±20 Hz).
    rig.message.value = 12.0f / 108.0f; // one octave at full envelope
    rig.filter.params(rig.message, CLadderFilter::kContour);
    const std::vector<float> y = rig.silence(600);
    EXPECT_NEAR(crossingFrequency(y, 0.0f, kRate, y.size() / 2), 1000.0, 20.0);
}

TEST(CLadderFilter, NonFiniteInputNeverPoisonsTheVoice)
{
    FilterRig rig(1000.0f, 2.0f);
    // NaN, infinity and a huge finite value are each tried in turn on the same rig.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f};
    for (float value : bad)
    {
        SCOPED_TRACE(value);
        // The bad value lands on sample 3 of a single block, with emphasis 2.
        const std::vector<float> hit = rig.run(1, [value](int n) { return n == 3 ? value : 0.1f; });
        EXPECT_TRUE(allFinite(hit.data(), hit.size()));
        // Emphasis 0 makes the settled DC level the known 0.289, which shows the voice has
        // recovered; emphasis 2 is restored for the next value.
        rig.set(1000.0f, 0.0f);
        const std::vector<float> after = rig.run(200, [](int) { return 0.1f; });
        EXPECT_TRUE(allFinite(after.data(), after.size()));
        EXPECT_NEAR(after.back(), 0.289f, 0.003f);
        rig.set(1000.0f, 2.0f);
    }
}

// A note's start clears a ladder that no input could have driven where it is
// (its stages hundreds of times past any signal) and leaves one that rings
// from a real note alone: the self-oscillating ladder fed full scale keeps
// ringing into the next note, as it is meant to.
TEST(CLadderFilter, ANoteStartClearsOnlyABrokenLadder)
{
    FilterRig rung(1000.0f, 4.0f);
    // A ±4 square wave, 100 samples per period (441 Hz), drives the self-oscillating ladder hard,
    // yet repairVoice leaves it alone.
    rung.run(50, [](int n) { return n % 100 < 50 ? 4.0f : -4.0f; });
    EXPECT_FALSE(rung.filter.repairVoice(0));

    FilterRig broken(1000.0f, 0.0f);
    // One block at 1e9 puts the stages far past any real signal, so the first repair clears them
    // and a second finds nothing to do.
    broken.run(1, [](int) { return 1e9f; });
    EXPECT_TRUE(broken.filter.repairVoice(0));
    EXPECT_FALSE(broken.filter.repairVoice(0));
    // After repair, the broken rig must track a freshly built one within 1e-6 on every sample.
    FilterRig fresh(1000.0f, 0.0f);
    const std::vector<float> after = broken.run(20, [](int) { return 0.1f; });
    const std::vector<float> expected = fresh.run(20, [](int) { return 0.1f; });
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_NEAR(after[i], expected[i], 1e-6f) << i;
}

TEST(CLadderFilter, SlotsAreLimitedToSix)
{
    FilterRig rig(1000.0f, 0.0f);
    modulerig::TestPort ports[7];
    // Slots 0 to 5 return 0; slot 6 and the unknown input id 77 return 1.
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(rig.filter.attachInput(CLadderFilter::kInputCutoff, &ports[s].port, 0, s), 0);
    EXPECT_EQ(rig.filter.attachInput(CLadderFilter::kInputCutoff, &ports[6].port, 0, 6), 1);
    EXPECT_EQ(rig.filter.attachInput(77, &ports[6].port, 0, 6), 1);
}

TEST(LadderTables, TellingValuesAndLookupRules)
{
    const LadderTables& t = LadderTables::standard();
    struct Case
    {
        float hz, emphasis, cutoff;
    };
    // At emphasis 4, low frequencies map unchanged (400 and 5 Hz) while 8000 Hz rises to 9200;
    // each case is allowed 0.3% error.
    const Case cases[] = {{15000.0f, 0.0f, 15500.0f},
                          {1000.0f, 1.0f, 1015.0f},
                          {10000.0f, 1.0f, 10600.0f},
                          {20000.0f, 2.0f, 27000.0f},
                          {1000.0f, 4.0f, 1020.0f},
                          {8000.0f, 4.0f, 9200.0f},
                          {400.0f, 4.0f, 400.0f},
                          {5.0f, 4.0f, 5.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(t.cutoffFor(c.hz, c.emphasis), c.cutoff, c.cutoff * 0.003f) << c.hz << " " << c.emphasis;
    // At 50 Hz, emphasis 0.4 gives feedback exactly 1.0 and emphasis 1 gives 0.9.
    EXPECT_FLOAT_EQ(t.feedbackFor(50.0f, 0.4f), 1.0f);
    EXPECT_NEAR(t.feedbackFor(50.0f, 1.0f), 0.9f, 1e-6f);
    EXPECT_NEAR(t.feedbackFor(10000.0f, 4.0f), 0.76f, 1e-6f);
    EXPECT_NEAR(t.gainFor(5000.0f, 1.0f), 0.94f, 1e-6f);
    EXPECT_FLOAT_EQ(t.gainFor(5.0f, 4.0f), 1.0f);
}

TEST(CLadderFilter, FeedbackArctangentMatchesTheLibrary)
{
    // A two-double vector type so fastAtanLanes is checked on x and -x together; the second lane
    // must equal -atan(x).
    typedef double Pair __attribute__((vector_size(2 * sizeof(double))));
    double worst = 0.0;
    // About 87,600 points across [-60, 60]; the worst error against std::atan must stay below
    // 2e-8.
    for (double x = -60.0; x <= 60.0; x += 0.00137)
    {
        worst = std::max(worst, std::fabs(fastAtan(x) - std::atan(x)));
        const Pair lanes = fastAtanLanes(Pair{x, -x});
        worst = std::max(worst, std::fabs(lanes[0] - std::atan(x)));
        worst = std::max(worst, std::fabs(lanes[1] + std::atan(x)));
    }
    EXPECT_LT(worst, 2e-8);
    // Infinite input must give exactly ±π/2.
    EXPECT_DOUBLE_EQ(fastAtan(std::numeric_limits<double>::infinity()), M_PI_2);
    EXPECT_DOUBLE_EQ(fastAtan(-std::numeric_limits<double>::infinity()), -M_PI_2);
}

} // namespace ladder_filter_test
