// Every voice-chain module, fed non-finite and extreme inputs and parameters,
// keeps its outputs finite; used before init it outputs silence or nothing.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/modules/effects/SoftClipper.h"
#include "engine/modules/filters/CLadderFilter.h"
#include "engine/modules/mixing/CAmplifier.h"
#include "engine/modules/mixing/CMixer.h"
#include "engine/modules/modulation/CEnvelope.h"
#include "engine/modules/oscillators/CNoise.h"
#include "engine/modules/oscillators/COscillator.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/engine/ModuleRig.h"

using audiomeasure::allFinite;
using modulerig::TestPort;

namespace {
// The bad values fed to inputs and parameters are NaN, both infinities, huge values of both signs,
// 1e-40 (below float's smallest normal, so subnormal) and zero. The loops over them build fresh
// modules for each value, so state left by one value cannot hide a failure from another.
const float kBadValues[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            1e30f,
                            -1e30f,
                            1e-40f,
                            0.0f};

// Checks the history samples in front of data as well as the block itself, so a non-finite value
// carried into history fails too. A null port or a null buffer counts as a failure rather than
// passing with nothing checked.
bool portFinite(const SignalPort* port)
{
    return port != nullptr && port->data != nullptr
           && allFinite(port->data - port->historyLength, static_cast<size_t>(port->historyLength + port->blockLength));
}
} // namespace

TEST(VoiceChainContract, OscillatorStaysFinite)
{
    for (float bad : kBadValues)
    {
        // SCOPED_TRACE tags any failure with the bad value being tried.
        SCOPED_TRACE(bad);
        modulerig::OscillatorRig rig(44100.0f, modulerig::Waves{1, 1, 1});
        TestPort fm(1), pwm(1), bend(1), mod(0);
        fm.fill(bad);
        pwm.fill(bad);
        bend.fill(bad);
        mod.fill(bad);
        rig.osc.attachInput(COscillator::kInputFm, &fm.port, 0, 1);
        rig.osc.attachInput(COscillator::kInputWidth, &pwm.port, 0, 2);
        rig.osc.attachInput(COscillator::kInputBend, &bend.port, 0, 3);
        rig.osc.attachInput(COscillator::kInputPitchMod, &mod.port, 0, 4);
        rig.message.modDepth = 1.0f;
        rig.osc.params(rig.message, COscillator::kWheelDepth);
        rig.frequency = bad;
        rig.width = bad;
        for (int b = 0; b < 40; ++b)
        {
            rig.block();
            // The block index after << reports the first block that went non-finite.
            ASSERT_TRUE(portFinite(rig.out)) << b;
        }
        // Pitch offsets of +-130 semitones stay finite too.
        for (float semis : {130.0f, -130.0f})
        {
            // This phase reuses the rig that just ran forty bad blocks, so any state those blocks
            // left must still give finite output. The fm port is filled with 130/24 ≈ 5.42 and
            // then -5.42 for the two offsets.
            fm.fill(semis / 24.0f);
            // The other inputs go back to zero so that only fm drives the extreme pitch.
            pwm.fill(0.0f);
            bend.fill(0.0f);
            mod.fill(0.0f);
            rig.frequency = 440.0f;
            rig.width = 0.5f;
            for (int b = 0; b < 20; ++b)
            {
                rig.block();
                ASSERT_TRUE(portFinite(rig.out));
            }
        }
    }
}

TEST(VoiceChainContract, FilterStaysFinite)
{
    for (float bad : kBadValues)
    {
        SCOPED_TRACE(bad);
        CLadderFilter filter;
        ModuleMessage m = modulerig::sizedMessage();
        // A non-zero init result stops the whole test here, before any process call on a
        // half-built filter.
        ASSERT_EQ(filter.init(m, CLadderFilter::kSizesFromMessage, 44100.0f), 0);
        TestPort audio, env(0), slot(1), emphasisSlot(1), mod(0);
        audio.fill(bad);
        env.fill(bad);
        slot.fill(bad);
        emphasisSlot.fill(bad);
        mod.fill(bad);
        filter.attachAudioInput(&audio.port, 0);
        filter.attachInput(CLadderFilter::kInputEnvelope, &env.port, 0, 1);
        filter.attachInput(CLadderFilter::kInputCutoff, &slot.port, 0, 2);
        filter.attachInput(CLadderFilter::kInputEmphasis, &emphasisSlot.port, 0, 3);
        filter.attachInput(CLadderFilter::kInputMod, &mod.port, 0, 4);
        // One message carries the bad value in cutoff, emphasis and value, and it is sent under
        // four selectors, so each of those parameter paths receives it.
        m.voice = 0;
        m.state = VOICE_ACTIVE;
        m.cutoff = bad;
        m.emphasis = bad;
        m.value = bad;
        filter.params(m, CLadderFilter::kCutoffEmphasis);
        filter.params(m, CLadderFilter::kVoiceState);
        filter.params(m, CLadderFilter::kContour);
        filter.params(m, CLadderFilter::kWheelDepth);
        // The output port is fetched once, after setup, and checked after every block.
        SignalPort* out = filter.sourcePort(0);
        for (int b = 0; b < 20; ++b)
        {
            filter.process();
            ASSERT_TRUE(portFinite(out)) << b;
        }
    }
}

TEST(VoiceChainContract, MixerAmplifierAndEnvelopeStayFinite)
{
    for (float bad : kBadValues)
    {
        SCOPED_TRACE(bad);
        ModuleMessage m = modulerig::sizedMessage();
        CMixer mixer;
        CAmplifier amp;
        CEnvelope env;
        // Fields set on m before init are in place for all three init calls, which take their
        // sizes from the message.
        m.envelopeNumber = 2;
        ASSERT_EQ(mixer.init(m, CMixer::kSizesFromMessage, 44100.0f), 0);
        ASSERT_EQ(amp.init(m, CAmplifier::kSizesFromMessage, 44100.0f), 0);
        ASSERT_EQ(env.init(m, CEnvelope::kSizesFromMessage, 44100.0f), 0);
        env.setSampleRate(44100.0f);
        TestPort audio, am(1), envMod(1);
        audio.fill(bad);
        am.fill(bad);
        envMod.fill(bad);
        // A kGate port pointing at a gate set to 1 drives the envelope's gate input for the whole
        // run.
        VoiceGate gate;
        gate.gate = 1;
        SignalPort gatePort;
        gatePort.kind = SignalPort::kGate;
        gatePort.gate = &gate;

        m.voice = 0;
        m.state = VOICE_ACTIVE;
        // Every mixer channel gets the same bad audio, bad AM and bad level, with soft clip on.
        for (int32_t c = 0; c < CMixer::kChannels; ++c)
        {
            mixer.attachInput(c, &audio.port, 0);
            mixer.attachAm(c, &am.port, 0, 1);
            m.channel = c;
            m.value = bad;
            mixer.params(m, CMixer::kLevel);
            m.flag = 1;
            mixer.params(m, CMixer::kSoftClip);
        }
        // kVoiceState is sent once, after the loop, with voice 0 marked active.
        mixer.params(m, CMixer::kVoiceState);
        SignalPort* mix = mixer.sourcePort(0, 0);

        SignalPort* envelopeOut = env.outputPort(0);
        env.connectGate(CEnvelope::kGate, &gatePort, 0);
        for (int32_t kind : {CEnvelope::kModSustain, CEnvelope::kModAttack, CEnvelope::kModDecay, CEnvelope::kModLevel})
            env.connectModulation(kind, &envMod.port, 0, 1);
        // Every stage value in the message is bad before kStageValues is sent.
        for (float& v : m.values)
            v = bad;
        env.params(m, CEnvelope::kStageValues);

        amp.attachInput(CAmplifier::kInputAudio, &audio.port, 0, 1);
        amp.attachInput(CAmplifier::kInputAm, &am.port, 0, 2);
        // The amplifier's envelope input is the envelope module's own output, so a non-finite
        // envelope would also reach the amplifier.
        amp.attachInput(CAmplifier::kInputEnvelope, envelopeOut, 0, 3);
        SignalPort* a = amp.sourcePort(CAmplifier::kPortA, 0);
        SignalPort* b = amp.sourcePort(CAmplifier::kPortB, 0);
        amp.params(m, CAmplifier::kVoiceState);
        m.value = bad;
        amp.params(m, CAmplifier::kVolume);
        // The amplifier runs once with soft clip off and once with it on. Nothing is rebuilt in
        // between, so the second pass starts from the state the first pass left.
        for (int clip : {0, 1})
        {
            m.flag = clip;
            amp.params(m, CAmplifier::kSoftClip);
            for (int block = 0; block < 20; ++block)
            {
                // The envelope runs first in each block so that the amplifier reads this block's
                // envelope output.
                env.processBlock();
                mixer.process();
                amp.process();
                ASSERT_TRUE(portFinite(envelopeOut));
                ASSERT_TRUE(portFinite(mix));
                ASSERT_TRUE(portFinite(a));
                ASSERT_TRUE(portFinite(b));
            }
        }
    }
}

TEST(VoiceChainContract, ModulesBeforeInitAreSilentAndSafe)
{
    // Each module is only default-constructed, never initialised. Each gets one process call,
    // which must return without crashing.
    COscillator osc;
    CNoise noise;
    CMixer mixer;
    CAmplifier amp;
    CEnvelope env;
    CLadderFilter filter;
    osc.process();
    noise.process();
    mixer.process();
    amp.process();
    env.processBlock();
    filter.process();
    EXPECT_EQ(env.getStage(0), EG_IDLE);
    float samples[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    SoftClipper clipper;
    // An uninitialised clipper must overwrite a block of ones with zeros, not pass it through.
    clipper.processBlock(samples, 4, 0);
    for (float v : samples)
        EXPECT_EQ(v, 0.0f);
}

TEST(VoiceChainContract, SoftClipperAndNoiseStayFinite)
{
    SoftClipper clipper;
    ASSERT_EQ(clipper.init(44100.0f), 0);
    // The seven bad values form one block. It is processed twenty times, each time from a fresh
    // copy, so only state carried between rounds can change the result.
    std::vector<float> x(std::begin(kBadValues), std::end(kBadValues));
    for (int round = 0; round < 20; ++round)
    {
        // processBlock works in place, so each round needs a fresh copy.
        std::vector<float> y = x;
        clipper.processBlock(y.data(), static_cast<int32_t>(y.size()), 0);
        ASSERT_TRUE(allFinite(y.data(), y.size()));
    }
    CNoise noise;
    ModuleMessage m = modulerig::sizedMessage();
    ASSERT_EQ(noise.init(m, CNoise::kSizesFromMessage, 44100.0f), 0);
    SignalPort* out = noise.sourcePort(31);
    // Each colour runs 2000 blocks, so a slow build-up toward overflow would show before the test
    // ends.
    for (int colour : {3, 5})
    {
        m.colour = colour;
        noise.params(m, CNoise::kColour);
        for (int b = 0; b < 2000; ++b)
        {
            noise.process();
            ASSERT_TRUE(portFinite(out));
        }
    }
}
