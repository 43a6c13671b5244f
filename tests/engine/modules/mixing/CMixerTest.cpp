/*
 * Tests for CMixer, driven through MixerRig. The rig builds one mixer at 44.1 kHz, chains channels
 * 1-4 and 6 onto the channel before each, marks voice 0 active and keeps the port of channel 0 as
 * the audio mix. Each test attaches constant input ports, sets per-voice levels and runs whole
 * blocks. It then reads the summed port, including history samples at negative indices. The tests
 * fix the 5 ms level ramp, exponential amplitude modulation, limiting and overload on the external
 * channel, the two-channel modulation mix, and the one-time zeroing of idle voices and silenced
 * groups.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/modules/mixing/CMixer.h"
#include "tests/support/engine/ModuleRig.h"

namespace {
// One message is reused for every params call, so each helper sets the fields its call reads and
// leaves the others as the last call set them.
struct MixerRig
{
    CMixer mixer;
    ModuleMessage message = modulerig::sizedMessage();
    modulerig::TestPort inputs[CMixer::kChannels];
    SignalPort* mix = nullptr;

    MixerRig()
    {
        // The sizes come from the message that sizedMessage prepared, and setSampleRate follows at
        // the same 44100 the tests use to derive their expected ramp times.
        mixer.init(message, CMixer::kSizesFromMessage, 44100.0f);
        mixer.setSampleRate(44100.0f);
        // The engine's grouping: 0-4 the audio mix, 5-6 the modulation mix.
        for (int32_t c : {1, 2, 3, 4, 6})
        {
            message.channel = c;
            message.flag = 1;
            // flag 1 with kChained joins the channel to the group before it, which leaves channels
            // 0 and 5 as the heads whose ports carry each group's sum.
            mixer.params(message, CMixer::kChained);
        }
        message.voice = 0;
        message.state = VOICE_ACTIVE;
        // Voice 0 is the only voice the tests drive, and IdleVoiceIsZeroedOnce later switches it
        // back to idle.
        mixer.params(message, CMixer::kVoiceState);
        // Channel 0 heads the audio group, so its voice-0 port is where the whole audio sum
        // appears.
        mix = mixer.sourcePort(0, 0);
    }
    void level(int32_t channel, float value)
    {
        message.channel = channel;
        message.voice = 0;
        message.value = value;
        mixer.params(message, CMixer::kLevel);
    }
    void connect(int32_t channel, float value)
    {
        // Fills the test port with a constant before attaching it, so every block sees the same
        // input value.
        inputs[channel].fill(value);
        mixer.attachInput(channel, &inputs[channel].port, 0);
    }
    void blocks(int n)
    {
        for (int i = 0; i < n; ++i)
            mixer.process();
    }
};
} // namespace

TEST(CMixer, SilentAndSlowWithAllLevelsAtZero)
{
    MixerRig rig;
    rig.connect(0, 0.5f);
    rig.blocks(3);
    for (int i = 0; i < kBlockLength; ++i)
        EXPECT_EQ(rig.mix->data[i], 0.0f);
    // While every level is zero, controlRate reads 1; once levels have ramped up, LevelsRamp
    // expects 0.
    EXPECT_EQ(rig.mix->controlRate, 1);
}

TEST(CMixer, LevelsRampWithAFiveMillisecondTimeConstantAndSum)
{
    MixerRig rig;
    rig.connect(0, 0.5f);
    rig.connect(1, 0.25f);
    rig.level(0, 1.0f);
    rig.level(1, 0.5f);
    // Channel 0 from 0 towards 1 at rate(5 ms): 1 - e^-1 after 220.5 samples.
    rig.blocks(5);
    // One-pole ramp after 5 blocks of kBlockLength samples with a 220.5-sample time constant,
    // scaled by input times level: 0.5 x 1 here and 0.25 x 0.5 = 0.125 below.
    const double expected0 = 0.5 * (1.0 - std::exp(-5.0 * kBlockLength / 220.5));
    const double expected1 = 0.125 * (1.0 - std::exp(-5.0 * kBlockLength / 220.5));
    EXPECT_NEAR(rig.mix->data[kBlockLength - 1], expected0 + expected1, 2e-3);
    rig.blocks(60);
    // After 65 blocks both ramps have settled: 0.5 x 1 + 0.25 x 0.5 = 0.625.
    EXPECT_NEAR(rig.mix->data[0], 0.625f, 1e-4f);
    EXPECT_EQ(rig.mix->controlRate, 0);
}

TEST(CMixer, AmplitudeModulationIsExponential)
{
    struct Case
    {
        float am;
        float factor;
    };
    // The factor is 10^(2 x am): +1 multiplies by 100, -1 divides by 100 and 0 leaves the input
    // unchanged. am = 5 is expected to give 10^2.2 rather than 10^10, so large inputs are limited.
    const Case cases[] = {{1.0f, 100.0f}, {-1.0f, 0.01f}, {0.0f, 1.0f}, {5.0f, std::pow(10.0f, 2.2f)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.am);
        MixerRig rig;
        rig.connect(0, 0.001f);
        modulerig::TestPort am(1);
        am.fill(c.am);
        rig.mixer.attachAm(0, &am.port, 0, 3);
        rig.level(0, 1.0f);
        rig.blocks(300);
        // The tolerance is relative, 0.1% of each expected value.
        EXPECT_NEAR(rig.mix->data[10], 0.001f * c.factor, 0.001f * c.factor * 1e-3f);
    }
}

TEST(CMixer, ExternalChannelIsLimitedAndFlagsPositiveOverload)
{
    struct Case
    {
        float input;
        float output;
        int32_t overload;
    };
    // Output is held within plus or minus 4. Overload is expected for 5 and 0.95 but not for 0.5
    // or -5, so only positive inputs raise it.
    const Case cases[] = {{5.0f, 4.0f, 1}, {-5.0f, -4.0f, 0}, {0.5f, 0.5f, 0}, {0.95f, 0.95f, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        MixerRig rig;
        rig.connect(CMixer::kExternalChannel, c.input);
        rig.level(CMixer::kExternalChannel, 1.0f);
        rig.blocks(200);
        // Discards any overload latched during the 200 ramp blocks, so the flag read next comes
        // from the single following block.
        rig.mixer.takeOverload();
        rig.blocks(1);
        EXPECT_NEAR(rig.mix->data[0], c.output, 1e-4f);
        EXPECT_EQ(rig.mixer.takeOverload(), c.overload);
        // takeOverload resets the flag as it reads it, so a second read returns 0.
        EXPECT_EQ(rig.mixer.takeOverload(), 0);
    }
}

TEST(CMixer, ModulationMixSwapsOscillatorAndNoise)
{
    struct Case
    {
        float m;
        float expected;
    };
    // Channel 5 (oscillator 3) at 1 - m, channel 6 (noise) at m; negative levels give 0.
    const Case cases[] = {{0.0f, 0.3f}, {1.0f, -0.2f}, {1.5f, -0.3f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m);
        MixerRig rig;
        // Channel 5 heads the modulation group, so this port carries the sum of channels 5 and 6.
        SignalPort* modMix = rig.mixer.sourcePort(5, 0);
        rig.connect(5, 0.3f);
        rig.connect(6, -0.2f);
        rig.level(5, 1.0f - c.m);
        rig.level(6, c.m);
        rig.blocks(300);
        EXPECT_NEAR(modMix->data[0], c.expected, 1e-4f);
    }
}

TEST(CMixer, IdleVoiceIsZeroedOnce)
{
    MixerRig rig;
    rig.connect(0, 0.5f);
    rig.level(0, 1.0f);
    rig.blocks(50);
    EXPECT_GT(rig.mix->data[0], 0.4f);
    rig.message.state = VOICE_IDLE;
    // Setting voice 0 idle must clear its buffer within one block, including the kHistory samples
    // before data[0].
    rig.mixer.params(rig.message, CMixer::kVoiceState);
    rig.blocks(1);
    for (int i = -modulerig::kHistory; i < kBlockLength; ++i)
        EXPECT_EQ(rig.mix->data[i], 0.0f);
}

TEST(CMixer, SilencedGroupReturnsToZeroWithItsHistory)
{
    // Channel 0 at level 0 heads the group; channel 1 sums into it, then falls silent too.
    MixerRig rig;
    rig.connect(0, 0.5f);
    rig.connect(1, 0.25f);
    // Three blocks with all levels at zero put the group into its silent state before channel 1's
    // level rises.
    rig.blocks(3);
    rig.level(1, 1.0f);
    rig.blocks(100);
    EXPECT_NEAR(rig.mix->data[0], 0.25f, 1e-4f);
    // data[-1] is history carried from the end of the previous block.
    EXPECT_NEAR(rig.mix->data[-1], 0.25f, 1e-4f);
    rig.level(1, 0.0f);
    rig.blocks(1);
    for (int i = 0; i < kBlockLength; ++i)
        EXPECT_EQ(rig.mix->data[i], 0.0f);
    // One silent block zeroes the current samples but keeps the old history value; the two further
    // blocks below clear the history too.
    EXPECT_NEAR(rig.mix->data[-1], 0.25f, 1e-4f);
    rig.blocks(2);
    for (int i = -modulerig::kHistory; i < kBlockLength; ++i)
        EXPECT_EQ(rig.mix->data[i], 0.0f);
    // And back: the head's buffer takes the sum again.
    rig.level(1, 1.0f);
    rig.blocks(100);
    EXPECT_NEAR(rig.mix->data[kBlockLength - 1], 0.25f, 1e-4f);
}
