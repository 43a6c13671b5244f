/*
 * Tests for CLfo, most of them through the LfoTest fixture. The fixture initialises one LFO at
 * 44.1 kHz with kBlockLength-sample blocks, 12 history samples and kMaxVoices voices, then records
 * the first sample of each output block. The tests treat the LFO as advancing once per block, so
 * waves are measured at the block rate kBlockRate, with frequencies taken from level crossings by
 * audiomeasure::crossingFrequency. set pushes the wave, rate and tempo-sync settings with
 * kSettings, voiceState marks voices as sounding, and HeldPort supplies constant modulation values
 * through one-sample ports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/modules/modulation/CLfo.h"
#include "tests/support/audio/AudioMeasure.h"

namespace lfo_test {
constexpr float kRate = 44100.0f;
// Blocks per second for 44-sample blocks, about 1002.3; each recorded LFO value is one block.
constexpr double kBlockRate = 44100.0 / 44.0;

class LfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        message.blockLength = kBlockLength;
        message.historyLength = 12;
        message.count = kMaxVoices;
        ASSERT_EQ(lfo.init(message, CLfo::kSizesFromMessage, kRate), 0);
        out = lfo.outputPort(0);
    }

    void set(int32_t wave, float rate, int32_t sync = 0, float tempo = 120.0f, float ratio = 1.0f)
    {
        message.wave = wave;
        message.rate = rate;
        message.syncOn = sync;
        message.tempo = tempo;
        message.syncRatio = ratio;
        // kSettings applies all five fields together, so every call restates the sync fields even
        // when only the wave or rate changes.
        lfo.params(message, CLfo::kSettings);
    }

    void voiceState(int32_t voice, int32_t state)
    {
        message.voice = voice;
        message.state = state;
        lfo.params(message, CLfo::kVoiceState);
    }

    std::vector<float> run(int32_t blocks)
    {
        std::vector<float> values;
        for (int32_t b = 0; b < blocks; ++b)
        {
            lfo.processBlock();
            // Only first() is recorded, as the value for that block.
            values.push_back(out->first());
        }
        return values;
    }

    CLfo lfo;
    ModuleMessage message;
    SignalPort* out = nullptr;
};

// A control port holding one value, as a modulation source.
struct HeldPort
{
    explicit HeldPort(float v)
    {
        // The value sits at index 1 and the port data points there, which leaves samples[0] in
        // front of it as one history sample.
        samples[1] = v;
        port.data = &samples[1];
        port.blockLength = 1;
    }
    float samples[2] = {};
    SignalPort port;
};

double fractionRising(const std::vector<float>& v)
{
    int32_t rising = 0;
    for (size_t i = 1; i < v.size(); ++i)
        rising += v[i] > v[i - 1] ? 1 : 0;
    // The share of consecutive pairs that rise; with n values there are n - 1 pairs.
    return static_cast<double>(rising) / static_cast<double>(v.size() - 1);
}

struct WaveCase
{
    int32_t wave;
    float low;
    float high;
    float crossingLevel;
    double risingFraction; // share of blocks in which the value rises
};

TEST_F(LfoTest, PeriodicWavesHaveTheirRangeShapeAndFrequency)
{
    // The square runs from 0 to 1 and crosses 0.5; its negative risingFraction switches the check
    // to values being exactly 0 or 1.
    const WaveCase cases[] = {
        {LFO_SINE, -1.0f, 1.0f, 0.0f, 0.5},
        {LFO_TRIANGLE, -1.0f, 1.0f, 0.0f, 0.5},
        {LFO_SAW_UP, -1.0f, 1.0f, 0.0f, 1.0},
        {LFO_SAW_DOWN, -1.0f, 1.0f, 0.0f, 0.0},
        {LFO_SQUARE, 0.0f, 1.0f, 0.5f, -1.0},
    };
    for (const float hz : {0.5f, 2.0f, 7.0f})
        for (const WaveCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "wave " << c.wave << " at " << hz << " Hz");
            set(c.wave, hz);
            // 50 blocks let the new wave and rate take effect before measuring.
            run(50);
            // Six periods at the block rate.
            const std::vector<float> v = run(static_cast<int32_t>(6.0 * kBlockRate / hz));
            const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
            // The tolerance grows with frequency: at 7 Hz a block moves 7/1002 of a cycle, so the
            // sampled extremes can miss the true peaks.
            const float tolerance = 8.0f * hz / static_cast<float>(kBlockRate) + 0.01f;
            EXPECT_NEAR(*lo, c.low, tolerance);
            EXPECT_NEAR(*hi, c.high, tolerance);
            EXPECT_NEAR(audiomeasure::crossingFrequency(v, c.crossingLevel, kBlockRate), hz, hz * 0.01);
            if (c.risingFraction >= 0.0)
            {
                EXPECT_NEAR(fractionRising(v), c.risingFraction, 0.03);
            }
            else
            {
                for (const float x : v)
                    EXPECT_TRUE(x == 0.0f || x == 1.0f) << x;
            }
        }
}

TEST_F(LfoTest, SquareIsHighForHalfThePeriod)
{
    set(LFO_SQUARE, 2.0f);
    const std::vector<float> v = run(static_cast<int32_t>(10 * kBlockRate));
    const double high = static_cast<double>(std::count(v.begin(), v.end(), 1.0f)) / static_cast<double>(v.size());
    EXPECT_NEAR(high, 0.5, 0.01);
}

TEST_F(LfoTest, SineAdvancesEightPointOneSevenTableStepsPerBlockAtOneHertz)
{
    set(LFO_SINE, 1.0f);
    const std::vector<float> v = run(3);
    // Phase step per block at 1 Hz: 8192 x 44 / 44100, about 8.17. Block b reads phase step x (b +
    // 1), so the phase advances before the first output.
    const double step = 8192.0 * 44.0 / 44100.0;
    for (int32_t b = 0; b < 3; ++b)
        EXPECT_NEAR(v[static_cast<size_t>(b)], std::sin(2.0 * M_PI * step * (b + 1) / 8192.0), 1e-4);
}

TEST_F(LfoTest, NoiseIsNewEveryBlockAndSampleAndHoldOncePerCycle)
{
    set(LFO_NOISE, 1.0f);
    std::vector<float> v = run(500);
    for (size_t i = 0; i < v.size(); ++i)
    {
        EXPECT_GT(v[i], 0.0f);
        EXPECT_LT(v[i], 1.0f);
        if (i > 0)
        {
            // Noise must stay strictly inside 0 to 1 and change on every block.
            EXPECT_NE(v[i], v[i - 1]);
        }
    }

    // 500 Hz: period 2 ms, blocks of 0.998 ms; the elapsed time restarts at 0
    // and must exceed the period, so a new value comes every third block.
    set(LFO_RANDOM_SH, 500.0f);
    v = run(300);
    std::vector<size_t> changes;
    for (size_t i = 1; i < v.size(); ++i)
    {
        EXPECT_GE(v[i], 0.0f);
        EXPECT_LE(v[i], 1.0f);
        if (v[i] != v[i - 1])
            changes.push_back(i);
    }
    // More than 90 changes in 300 blocks, each exactly three blocks after the last.
    ASSERT_GT(changes.size(), 90u);
    for (size_t k = 1; k < changes.size(); ++k)
        EXPECT_EQ(changes[k] - changes[k - 1], 3u);
}

struct SyncCase
{
    float tempo;
    float ratio;
    double hz;
};

TEST_F(LfoTest, TempoSyncFollowsTheHostTempo)
{
    const SyncCase cases[] = {
        {120.0f, 1.0f, 2.0}, {120.0f, -4.0f, 0.5}, {90.0f, 2.0f, 3.0}, {140.0f, 0.25f, 140.0 / 240.0}};
    for (const SyncCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tempo << " bpm ratio " << c.ratio);
        set(LFO_SINE, 123.0f, 1, c.tempo, c.ratio);
        const std::vector<float> v = run(static_cast<int32_t>(8.0 * kBlockRate / c.hz));
        EXPECT_NEAR(audiomeasure::crossingFrequency(v, 0.0f, kBlockRate), c.hz, c.hz * 0.01);
    }
}

TEST_F(LfoTest, RateModulationIsAveragedOverSoundingVoices)
{
    HeldPort a(0.2f);
    HeldPort b(0.4f);
    ASSERT_EQ(lfo.connectModulation(CLfo::kModRate, &a.port, 0, 7), 0);
    ASSERT_EQ(lfo.connectModulation(CLfo::kModRate, &b.port, 1, 7), 0);
    set(LFO_SINE, 0.5f);

    // No voice flagged: the plain sum.
    run(1);
    EXPECT_NEAR(lfo.getFmSum(), 0.6f, 1e-6);
    // Frequency is rate x 256^sum: 0.5 x 256^0.6.
    EXPECT_NEAR(lfo.getFrequency(), 0.5 * std::pow(256.0, 0.6), 1e-3);

    voiceState(0, VOICE_ACTIVE);
    voiceState(1, VOICE_ACTIVE);
    // With voices 0 and 1 active, the sum 0.6 is averaged over the two sounding voices: 0.3.
    const double expected = 0.5 * std::pow(256.0, 0.3);
    const std::vector<float> v = run(static_cast<int32_t>(6.0 * kBlockRate / expected));
    EXPECT_NEAR(lfo.getFmSum(), 0.3f, 1e-6);
    EXPECT_NEAR(audiomeasure::crossingFrequency(v, 0.0f, kBlockRate), expected, expected * 0.01);

    // +1 multiplies by 256, -0.5 divides by 16.
    lfo.disconnectModulation(CLfo::kModRate, 1, 7);
    voiceState(1, VOICE_IDLE);
    a.samples[1] = 1.0f;
    run(1);
    // After the second source is removed and voice 1 idled, only a counts: 0.5 x 256 = 128, and
    // then 0.5 x 256^-0.5 = 0.5/16.
    EXPECT_NEAR(lfo.getFrequency(), 128.0f, 1e-3);
    a.samples[1] = -0.5f;
    run(1);
    EXPECT_NEAR(lfo.getFrequency(), 0.5f / 16.0f, 1e-6);
}

TEST_F(LfoTest, AmplitudeModulationGlidesWithEightMillisecondTimeConstant)
{
    HeldPort a(-1.0f);
    ASSERT_EQ(lfo.connectModulation(CLfo::kModAmplitude, &a.port, 3, 2), 0);
    set(LFO_SQUARE, 1.0f);
    for (int32_t n = 1; n <= 40; ++n)
    {
        run(1);
        // Amplitude glides from 1 towards 0.001 for an input of -1, with a time constant of 8 ms =
        // 352.8 samples and 44 samples per block.
        const double expected = 0.001 + 0.999 * std::exp(-n * 44.0 / (8.0 * 44.1));
        EXPECT_NEAR(lfo.getAmplitude(), expected, 1e-4) << "block " << n;
    }
}

TEST_F(LfoTest, FrequencyIsBoundedAtHalfTheBlockRate)
{
    const float bound = lfo.getMaxFrequency();
    // The bound is half the block rate, about 501.1 Hz.
    EXPECT_NEAR(bound, 0.5 * kBlockRate, 1e-3);
    HeldPort hot(0.0f);
    ASSERT_EQ(lfo.connectModulation(CLfo::kModRate, &hot.port, 0, 1), 0);
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float rate;
        float fm;
    } cases[] = {{1e9f, 0.0f}, {inf, 0.0f}, {1.0f, 100.0f}, {1.0f, 1e30f}, {0.0f, 100.0f}, {1.0f, inf}};
    for (const int32_t wave : {LFO_SINE, LFO_TRIANGLE, LFO_SAW_UP, LFO_SQUARE, LFO_RANDOM_SH})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "wave " << wave << " rate " << c.rate << " fm " << c.fm);
            hot.samples[1] = c.fm;
            set(wave, c.rate);
            const std::vector<float> v = run(200);
            EXPECT_LE(lfo.getFrequency(), bound);
            EXPECT_TRUE(audiomeasure::allFinite(v.data(), v.size()));
            for (const float x : v)
                EXPECT_LE(std::fabs(x), 1.0001f);
        }
}

TEST_F(LfoTest, RateZeroOrNotANumberHoldsTheOutput)
{
    for (const int32_t wave : {LFO_SINE, LFO_TRIANGLE, LFO_SAW_DOWN, LFO_SQUARE, LFO_RANDOM_SH})
        for (const float frozen : {0.0f, std::nanf(""), -3.0f})
        {
            SCOPED_TRACE(testing::Message() << "wave " << wave << " rate " << frozen);
            set(wave, 3.0f);
            // Runs at 3 Hz to reach a mid-cycle value, then freezes the rate; the first block
            // after the change is skipped, and every later value must equal the first one.
            run(37);
            set(wave, frozen);
            run(1);
            const std::vector<float> v = run(100);
            for (const float x : v)
            {
                ASSERT_TRUE(std::isfinite(x));
                EXPECT_EQ(x, v.front());
            }
        }
}

TEST(LfoLifecycle, SilentBeforeInitAndClearedWhenTheLastConsumerLeaves)
{
    CLfo lfo;
    // outputPort and processBlock are usable before init, and the output reads 0.
    SignalPort* early = lfo.outputPort(0);
    lfo.processBlock();
    EXPECT_EQ(early->first(), 0.0f);
    lfo.releaseOutput(0);

    ModuleMessage message;
    message.historyLength = 12;
    ASSERT_EQ(lfo.init(message, CLfo::kSizesFromMessage, 44100.0f), 0);
    SignalPort* out = lfo.outputPort(0);
    message.wave = LFO_SQUARE;
    message.rate = 0.5f;
    lfo.params(message, CLfo::kSettings);
    // 700 blocks is about 0.7 s, inside the first half of the 2 s square period, where the output
    // is expected to read 1.
    for (int32_t b = 0; b < 700; ++b)
        lfo.processBlock();
    ASSERT_EQ(out->first(), 1.0f);
    lfo.releaseOutput(0);
    // Once the last consumer is released, the next block clears the output.
    lfo.processBlock();
    EXPECT_EQ(out->first(), 0.0f);
}

TEST(LfoLifecycle, SeventhSourceOnOneInputIsRefused)
{
    CLfo lfo;
    ModuleMessage message;
    ASSERT_EQ(lfo.init(message, CLfo::kSizesFromMessage, 44100.0f), 0);
    SignalPort ports[7];
    for (int32_t s = 0; s < 6; ++s)
        EXPECT_EQ(lfo.connectModulation(CLfo::kModAmplitude, &ports[s], 4, s), 0);
    EXPECT_EQ(lfo.connectModulation(CLfo::kModAmplitude, &ports[6], 4, 6), 1);
    // The limit of six counts per input, so kModRate still accepts the seventh port, while kind 99
    // is refused.
    EXPECT_EQ(lfo.connectModulation(CLfo::kModRate, &ports[6], 4, 6), 0);
    EXPECT_EQ(lfo.connectModulation(99, &ports[6], 4, 6), 1);
}

} // namespace lfo_test
