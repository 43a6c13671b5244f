/*
 * Tests for CEnvelope, driven through EnvelopeRig. The rig makes one envelope at 44.1 kHz whose
 * gate input reads a VoiceGate the test sets directly, and it appends every output block to one
 * flat sample list. set writes voice 0's six stage values, blocks runs the envelope and clears the
 * one-block retrigger, and firstIndex searches the list. Expected stage lengths come from one-pole
 * formulas: rateOf turns a time constant in ms into a per-sample coefficient, and samplesToReach
 * solves for the number of steps. The tests therefore compare timings and landing levels rather
 * than exact curves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/modules/modulation/CEnvelope.h"
#include "tests/support/engine/ModuleRig.h"

namespace envelope_test {
constexpr float kRate = 44100.0f;

// Per-sample coefficient for a time constant in ms; for example, 5 ms is 220.5 samples, giving 1 -
// e^(-1/220.5), about 0.00453.
double rateOf(double ms) { return 1.0 - std::exp(-1.0 / (ms * kRate * 0.001)); }

// Samples a one-pole step from `from` towards `target` needs to pass `limit`.
int samplesToReach(double from, double target, double limit, double rate)
{
    // After n steps the distance to target is (from - target)(1 - rate)^n, so n is log of the
    // distance ratio over log(1 - rate), rounded up. For example, attack runs from 0 towards 1.05
    // and stops at 0.999.
    return static_cast<int>(std::ceil(std::log((limit - target) / (from - target)) / std::log(1.0 - rate)));
}

struct EnvelopeRig
{
    CEnvelope env;
    ModuleMessage message = modulerig::sizedMessage();
    VoiceGate gate;
    SignalPort gatePort;
    SignalPort* out = nullptr;
    std::vector<float> samples;

    explicit EnvelopeRig(int32_t number = 2)
    {
        message.envelopeNumber = number;
        env.init(message, CEnvelope::kSizesFromMessage, 44100.0f);
        env.setSampleRate(kRate);
        out = env.outputPort(0);
        // The gate port points at gate, so the next processBlock sees any change a test makes to
        // gate.gate or gate.retrigger.
        gatePort.kind = SignalPort::kGate;
        gatePort.gate = &gate;
        env.connectGate(CEnvelope::kGate, &gatePort, 0);
    }
    void set(float attackMs, float decayMs, float sustain, bool hold = false)
    {
        message.voice = 0;
        message.values[0] = attackMs;
        message.values[1] = decayMs;
        // When hold is set, values[2] carries the decay negated, which HoldKeepsVoicesInSustain
        // uses as the hold flag.
        message.values[2] = hold ? -decayMs : decayMs;
        message.values[3] = 0.0f;
        message.values[4] = 1.0f;
        message.values[5] = sustain;
        env.params(message, CEnvelope::kStageValues);
    }
    void blocks(int n)
    {
        for (int b = 0; b < n; ++b)
        {
            env.processBlock();
            samples.insert(samples.end(), out->data, out->data + kBlockLength);
            // retrigger is meant to last one block, so it is cleared after each processed block.
            gate.retrigger = 0;
        }
    }
    int firstIndex(size_t from, bool (*test)(float)) const
    {
        for (size_t i = from; i < samples.size(); ++i)
            if (test(samples[i]))
                return static_cast<int>(i);
        // Returns -1 when no sample from `from` onward passes the test.
        return -1;
    }
};

TEST(CEnvelope, FirstBlockAfterTheNoteIsSilentThenTheAttackStarts)
{
    EnvelopeRig rig;
    rig.set(5.0f, 100.0f, 0.5f);
    rig.blocks(2);
    rig.gate.gate = 1;
    rig.blocks(2);
    // Two blocks with the gate low and then two with it high: the first three blocks are silent,
    // so the block in which the gate rises still outputs zero.
    for (int i = 0; i < 3 * kBlockLength; ++i)
        EXPECT_EQ(rig.samples[static_cast<size_t>(i)], 0.0f) << i;
    EXPECT_GT(rig.samples[3 * kBlockLength], 0.0f);
    EXPECT_EQ(rig.env.getStage(0), EG_ATTACK);
}

TEST(CEnvelope, StageTimesFollowTheOnePoleFormulas)
{
    struct Case
    {
        int32_t number;
        float attack, decay, sustain;
    };
    // The expected rates use at least 0.3 ms for attack and 3.5 ms for decay, so the zero attack
    // and the 2 ms decay cases check those floors; the last case also has sustain 0.
    const Case cases[] = {
        {2, 10.0f, 200.0f, 0.5f}, {2, 0.0f, 50.0f, 0.2f}, {1, 30.0f, 400.0f, 0.7f}, {2, 100.0f, 2.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "envelope " << c.number << " attack " << c.attack << " decay " << c.decay);
        EnvelopeRig rig(c.number);
        rig.set(c.attack, c.decay, c.sustain);
        rig.gate.gate = 1;
        rig.blocks(1);
        const size_t start = rig.samples.size();
        const int total =
            static_cast<int>((4.0f * c.attack + 12.0f * std::max(c.decay, 3.5f)) * 44.1f / kBlockLength) + 4;
        rig.blocks(total);

        // Envelope 1 is expected to aim its attack at 1.5, and the others at 1.05.
        const double overshoot = c.number == 1 ? 1.5 : 1.05;
        const double a = rateOf(std::max(c.attack, 0.3f));
        const int attackSamples = samplesToReach(0.0, overshoot, 1.0 - 0.001, a);
        // The attack overshoots its aim and is pinned to 1 once past 0.999, so the peak is the
        // first sample exactly equal to 1.
        const int peak = rig.firstIndex(start, [](float v) { return v == 1.0f; });
        ASSERT_GE(peak, 0);
        // The +1 counts the peak sample itself, since start is the index of the first attack
        // sample.
        EXPECT_NEAR(peak - static_cast<int>(start) + 1, attackSamples, 2);

        const double d = rateOf(std::max(c.decay, 3.5f));
        // Decay aims 0.2 below the sustain level and snaps to sustain once within 0.001 above it.
        const int decaySamples = samplesToReach(1.0, c.sustain - 0.2, c.sustain + 0.001, d);
        size_t settledAt = 0;
        for (size_t i = static_cast<size_t>(peak); i < rig.samples.size(); ++i)
            if (rig.samples[i] == c.sustain)
            {
                settledAt = i;
                break;
            }
        ASSERT_GT(settledAt, 0u);
        // The level stays pinned at the peak for the rest of the attack's block.
        EXPECT_NEAR(static_cast<int>(settledAt) - peak, decaySamples, kBlockLength);
        EXPECT_EQ(rig.env.getStage(0), EG_SUSTAIN);

        // Release from the sustain level, starting at the block after the gate falls.
        rig.gate.gate = 0;
        const size_t releaseFrom = rig.samples.size();
        rig.blocks(static_cast<int>(12.0f * std::max(c.decay, 3.5f) * 44.1f / kBlockLength) + 4);
        const int released = rig.firstIndex(releaseFrom, [](float v) { return v == 0.0f; });
        ASSERT_GE(released, 0);
        // Release aims at -0.2 and snaps to zero below 0.001; with sustain 0 the level is already
        // zero, so one sample is expected.
        const int releaseSamples = c.sustain > 0.001f ? samplesToReach(c.sustain, -0.2, 0.001, d) : 1;
        // The tolerance allows the one-block delay before release starts, plus two samples.
        EXPECT_NEAR(released - static_cast<int>(releaseFrom), releaseSamples, kBlockLength + 2);
        EXPECT_EQ(rig.env.getStage(0), EG_FINISHED);
    }
}

TEST(CEnvelope, ReleaseSwitchOffUsesTheShortRelease)
{
    struct Case
    {
        float decay;
        double releaseMs;
    };
    // With the release switch off, the release time constant follows the decay: 1000 ms gives 50
    // ms, 200 ms gives 20 ms, and 10 ms gives 3.5 ms.
    const Case cases[] = {{1000.0f, 50.0}, {200.0f, 20.0}, {10.0f, 3.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.decay);
        EnvelopeRig rig;
        rig.set(1.0f, c.decay, 1.0f);
        rig.env.setReleaseSwitch(0);
        rig.gate.gate = 1;
        // Twelve decay time constants plus 20 blocks guarantee that sustain is reached before the
        // gate falls.
        rig.blocks(static_cast<int>(c.decay * 12.0f * 44.1f / kBlockLength) + 20);
        ASSERT_EQ(rig.env.getStage(0), EG_SUSTAIN);
        rig.gate.gate = 0;
        const size_t from = rig.samples.size();
        rig.blocks(200);
        const int zero = rig.firstIndex(from, [](float v) { return v == 0.0f; });
        ASSERT_GE(zero, 0);
        EXPECT_NEAR(
            zero - static_cast<int>(from), samplesToReach(1.0, -0.2, 0.001, rateOf(c.releaseMs)), kBlockLength + 2);
    }
}

TEST(CEnvelope, HoldKeepsVoicesInSustain)
{
    // The hold flag of the stage values (decay parameter at its top) and the pedal.
    for (int viaPedal : {0, 1})
    {
        SCOPED_TRACE(viaPedal);
        EnvelopeRig rig;
        // Pass 0 holds through the negated decay value with the pedal off; pass 1 holds only
        // through the pedal.
        rig.set(1.0f, 20.0f, 0.6f, viaPedal == 0);
        rig.env.setHold(viaPedal);
        rig.gate.gate = 1;
        rig.blocks(100);
        rig.gate.gate = 0;
        rig.blocks(300);
        EXPECT_EQ(rig.env.getStage(0), EG_SUSTAIN);
        EXPECT_NEAR(rig.samples.back(), 0.6f, 1e-4f);
        if (viaPedal == 1)
        {
            // Lifting the pedal while the gate is already low lets the voice release to
            // EG_FINISHED.
            rig.env.setHold(0);
            rig.blocks(200);
            EXPECT_EQ(rig.env.getStage(0), EG_FINISHED);
        }
    }
}

TEST(CEnvelope, RetriggerRaisesThePeakWithTheLevel)
{
    EnvelopeRig rig;
    rig.set(1.0f, 5000.0f, 0.8f);
    rig.gate.gate = 1;
    rig.blocks(30);
    const float level = rig.samples.back();
    rig.gate.retrigger = 1;
    rig.blocks(60);
    float highest = 0.0f;
    for (size_t i = rig.samples.size() - 60 * kBlockLength; i < rig.samples.size(); ++i)
        highest = std::max(highest, rig.samples[i]);
    // Retriggering from level L is expected to raise the next peak to 1 + 0.45 L.
    EXPECT_NEAR(highest, 1.0f + 0.45f * level, 1e-3f);
}

TEST(CEnvelope, ModulationInputsScaleSustainAndLevel)
{
    struct Case
    {
        int32_t kind;
        float value;
        float expectedPeak;
        float expectedLanding;
    };
    // Sustain 0.5: S = -1 silences it; L = 1 clamps the level factor at 4 (peak 4,
    // decay lands on 4 x sustain); L = -0.5 clamps it at 0.1.
    const Case cases[] = {{CEnvelope::kModSustain, -1.0f, 1.0f, 0.0f},
                          {CEnvelope::kModLevel, 1.0f, 4.0f, 2.0f},
                          {CEnvelope::kModLevel, -0.5f, 0.1f, 0.05f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.value);
        EnvelopeRig rig;
        modulerig::TestPort mod(1);
        mod.fill(c.value);
        // connectModulation returns 0 on success and 1 on refusal.
        ASSERT_EQ(rig.env.connectModulation(c.kind, &mod.port, 0, 7), 0);
        rig.set(1.0f, 10.0f, 0.5f);
        rig.gate.gate = 1;
        rig.blocks(40);
        // The decay lands exactly on the scaled sustain (the sustain stage then follows the unscaled one).
        const auto landing = std::find_if(rig.samples.begin() + 2 * kBlockLength, rig.samples.end(), [&](float v) {
            return std::fabs(v - c.expectedLanding) < 1e-6f;
        });
        ASSERT_NE(landing, rig.samples.end());
        EXPECT_FLOAT_EQ(*std::max_element(rig.samples.begin(), landing), c.expectedPeak);
    }
    EnvelopeRig full;
    modulerig::TestPort ports[7];
    // Six sources fit on one input; a seventh, or an unknown kind such as 99, is refused with 1.
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(full.env.connectModulation(CEnvelope::kModDecay, &ports[s].port, 0, s), 0);
    EXPECT_EQ(full.env.connectModulation(CEnvelope::kModDecay, &ports[6].port, 0, 6), 1);
    EXPECT_EQ(full.env.connectModulation(99, &ports[6].port, 0, 6), 1);
}

TEST(CEnvelope, LosingTheLastConsumerClearsEveryVoiceOnce)
{
    EnvelopeRig rig;
    rig.set(1.0f, 100.0f, 0.5f);
    rig.gate.gate = 1;
    rig.blocks(20);
    EXPECT_GT(rig.out->data[0], 0.0f);
    // Dropping the last consumer makes the next block set every voice idle and zero the whole
    // buffer, history included.
    rig.env.releaseOutput();
    rig.env.processBlock();
    EXPECT_EQ(rig.env.getStage(0), EG_IDLE);
    for (int i = -modulerig::kHistory; i < kBlockLength; ++i)
        EXPECT_EQ(rig.out->data[i], 0.0f);
}

} // namespace envelope_test
