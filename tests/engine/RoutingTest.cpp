/*
 * Checks the engine's per-voice modulation routing and the modulation matrix, through an
 * EngineHarness and through a bare CModMatrix. Each destination of each voice has a fixed number
 * of input slots. getRoute(destination, voice, slot) reads a slot and returns -1 when it is empty.
 * connect returns 0 when it accepts a route and 1 when it refuses. Commands such as
 * CMD_MOD_SWITCHES and CMD_BEND_RANGE also rewire routes, and rendered blocks show the effect on
 * glide and pan. The fixture feeds a hand-built SignalPort into matrix slot 0 of voice 3 and reads
 * the scaled result from that slot's source port.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/EngineHarness.h"

using tarn::test::EngineHarness;

namespace {
// Counts how many of a destination's kInputSlots in one voice hold the given source. getRoute
// reports only one slot at a time, so this is how the tests see duplicates.
int32_t slotsHolding(CTarn& engine, int32_t destination, int32_t voice, int32_t source)
{
    int32_t n = 0;
    for (int32_t s = 0; s < kInputSlots; ++s)
        if (engine.getRoute(destination, voice, s) == source)
            ++n;
    return n;
}
} // namespace

TEST(Routing, DefaultRoutesWireTheVoiceChainForEveryVoice)
{
    EngineHarness h;
    struct Route
    {
        int32_t source;
        int32_t destination;
    };
    // Routes expected in slot 0 straight after construction. The loop below checks voices 0, 17
    // and 31 so that a route present only in voice 0 would fail.
    const Route defaults[] = {
        // clang-format off
        {SRC_OSC1, DST_MIX_OSC1},       {SRC_OSC2, DST_MIX_OSC2},       {SRC_OSC3, DST_MIX_OSC3},
        {SRC_NOISE, DST_MIX_NOISE},     {SRC_EXT_IN, DST_MIX_EXT},      {SRC_MIX, DST_FILTER_IN},
        {SRC_FILTER, DST_AMP_IN},       {SRC_GATE, DST_EG_VCF_GATE},    {SRC_GATE, DST_EG_VCA_GATE},
        {SRC_GATE, DST_MOTION1_GATE},   {SRC_GATE, DST_MOTION2_GATE},   {SRC_GATE, DST_MOTION3_GATE},
        {SRC_GATE, DST_MOTION4_GATE},   {SRC_EG_VCF, DST_FILTER_EG},    {SRC_EG_VCA, DST_AMP_EG},
        // clang-format on
        {SRC_OSC1_SYNC, DST_OSC2_SYNC},
        {SRC_OSC1_SYNC, DST_OSC3_SYNC},
    };
    for (int32_t v : {0, 17, 31})
        for (const Route& r : defaults)
            EXPECT_EQ(h->getRoute(r.destination, v, 0), r.source) << "destination " << r.destination << " voice " << v;
    // A destination with no default route reads -1 in slot 0.
    EXPECT_EQ(h->getRoute(DST_PAN, 0, 0), -1);
    EXPECT_EQ(h->getRoute(DST_MODMIX_OSC3, 0, 0), -1);
}

TEST(Routing, SlotCountsPerDestination)
{
    struct Case
    {
        int32_t destination;
        int32_t slots;
    };
    // Every shown destination has either 1 or 6 slots, and the numbers -1, 69 and 1000 all report
    // 0 slots.
    const Case cases[] = {{DST_OSC1_MOD, 1},
                          {DST_OSC1_FM, 6},
                          {DST_OSC2_PWM, 6},
                          {DST_OSC3_SYNC, 1},
                          // clang-format off
                          {DST_FILTER_IN, 1},  {DST_FILTER_CUTOFF, 6}, {DST_MIX_EXT, 1},  {DST_EXT_AM, 6},
                          {DST_AMP_AM, 6},     {DST_EG_VCA_GATE, 1},  {DST_EG_VCA_LEVEL, 6}, {DST_MATRIX8, 1},
                          {DST_GLIDE, 6},      {DST_OSC12_AM, 6},     {DST_PAN, 6},      {DST_MOTION4_GATE, 1},
                          // clang-format on
                          {DST_FORMANT_Y, 6},
                          {-1, 0},
                          {69, 0},
                          {1000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CTarn::slotsPerDestination(c.destination), c.slots) << c.destination;
}

TEST(Routing, RefusesWhatItCannotConnect)
{
    EngineHarness h;
    // A source below 0 or at kModSourceCount, or a destination at kModDestinationCount, makes
    // connect return 1.
    EXPECT_EQ(h->connect(-1, DST_PAN, 0), 1);
    EXPECT_EQ(h->connect(kModSourceCount, DST_PAN, 0), 1);
    EXPECT_EQ(h->connect(1000, DST_OSC1_FM, 0), 1);
    EXPECT_EQ(h->connect(SRC_LFO, kModDestinationCount, 0), 1);
    // The default mixer route holds the filter input's only slot.
    EXPECT_EQ(h->connect(SRC_NOISE, DST_FILTER_IN, 3), 1);
    // The refused connect leaves the existing default route in place.
    EXPECT_EQ(h->getRoute(DST_FILTER_IN, 3, 0), SRC_MIX);
    // The refused connects to DST_PAN above wrote nothing into any slot.
    for (int32_t s = 0; s < kInputSlots; ++s)
        EXPECT_EQ(h->getRoute(DST_PAN, 0, s), -1);
}

TEST(Routing, SameSourceTwiceTakesTwoSlotsAndDisconnectFreesBoth)
{
    EngineHarness h;
    // For DST_OSC1_FM a repeated source takes a second slot, unlike DST_PAN in the pan test, where
    // a repeat is not added.
    EXPECT_EQ(h->connect(SRC_LFO, DST_OSC1_FM, 0), 0);
    EXPECT_EQ(h->connect(SRC_LFO, DST_OSC1_FM, 0), 0);
    EXPECT_EQ(slotsHolding(*h, DST_OSC1_FM, 0, SRC_LFO), 2);
    // Routes are per voice, so voice 1 gets none of voice 0's slots.
    EXPECT_EQ(slotsHolding(*h, DST_OSC1_FM, 1, SRC_LFO), 0);
    // disconnect takes (destination, source, voice), in a different order from connect(source,
    // destination, voice). It empties every slot holding the source, both copies here.
    h->disconnect(DST_OSC1_FM, SRC_LFO, 0);
    EXPECT_EQ(slotsHolding(*h, DST_OSC1_FM, 0, SRC_LFO), 0);
}

TEST(Routing, SixSlotsThenRefusal)
{
    EngineHarness h;
    // Six distinct sources fill all six cutoff slots, so the seventh connect below returns 1.
    const int32_t sources[] = {SRC_LFO, SRC_VELOCITY, SRC_AFTERTOUCH, SRC_MOD_WHEEL, SRC_FOOT, SRC_SH1};
    for (int32_t s : sources)
        EXPECT_EQ(h->connect(s, DST_FILTER_CUTOFF, 2), 0);
    EXPECT_EQ(h->connect(SRC_SH2, DST_FILTER_CUTOFF, 2), 1);
    // A source of -1 empties every slot of the destination in that voice, which makes room for
    // SRC_SH2 again.
    h->disconnect(DST_FILTER_CUTOFF, -1, 2);
    for (int32_t s = 0; s < kInputSlots; ++s)
        EXPECT_EQ(h->getRoute(DST_FILTER_CUTOFF, 2, s), -1);
    EXPECT_EQ(h->connect(SRC_SH2, DST_FILTER_CUTOFF, 2), 0);
}

TEST(Routing, DisconnectEverywhereRemovesASourceFromOneVoice)
{
    EngineHarness h;
    h.command.mix = 0.5f;
    h.command.flag = 1; // filter modulation on: noise also feeds the modulation mix
    h.command.oscModulation = 0;
    h.send(CMD_MOD_SWITCHES);
    EXPECT_EQ(h->getRoute(DST_MODMIX_NOISE, 4, 0), SRC_NOISE);
    // A destination of -1 removes SRC_NOISE from all destinations of voice 4, both the mixer and
    // the modulation mix. Voice 5 keeps its route.
    h->disconnect(-1, SRC_NOISE, 4);
    EXPECT_EQ(h->getRoute(DST_MIX_NOISE, 4, 0), -1);
    EXPECT_EQ(h->getRoute(DST_MODMIX_NOISE, 4, 0), -1);
    EXPECT_EQ(h->getRoute(DST_MIX_NOISE, 5, 0), SRC_NOISE);
    // connect with a negative destination disconnects the same way.
    EXPECT_EQ(h->connect(SRC_NOISE, -1, 5), 0);
    EXPECT_EQ(h->getRoute(DST_MIX_NOISE, 5, 0), -1);
}

TEST(Routing, ModulationSwitchesRouteTheModulationMix)
{
    EngineHarness h;
    h.command.mix = 0.3f;
    h.command.flag = 0;
    // With oscModulation 1 and flag 0, the modulation mix drives both oscillator modulation inputs
    // and the filter modulation input stays empty.
    h.command.oscModulation = 1;
    h.send(CMD_MOD_SWITCHES);
    for (int32_t v : {0, 31})
    {
        EXPECT_EQ(h->getRoute(DST_OSC1_MOD, v, 0), SRC_MOD_MIX);
        EXPECT_EQ(h->getRoute(DST_OSC2_MOD, v, 0), SRC_MOD_MIX);
        EXPECT_EQ(h->getRoute(DST_FILTER_MOD, v, 0), -1);
        EXPECT_EQ(h->getRoute(DST_MODMIX_OSC3, v, 0), SRC_OSC3);
    }
    // Sending identical switches a second time leaves the routes as they were.
    h.send(CMD_MOD_SWITCHES); // again: nothing changes
    EXPECT_EQ(h->getRoute(DST_OSC1_MOD, 0, 0), SRC_MOD_MIX);
    h.command.flag = 1;
    h.command.oscModulation = 0;
    // Turning the filter switch on and the oscillator switch off moves the modulation mix from the
    // oscillators to the filter.
    h.send(CMD_MOD_SWITCHES);
    EXPECT_EQ(h->getRoute(DST_OSC1_MOD, 0, 0), -1);
    EXPECT_EQ(h->getRoute(DST_FILTER_MOD, 0, 0), SRC_MOD_MIX);
    h.command.flag = 0;
    // With both switches off, neither the filter input nor the modulation mix's OSC3 and noise
    // inputs are routed, although mix is still 0.3.
    h.send(CMD_MOD_SWITCHES);
    EXPECT_EQ(h->getRoute(DST_FILTER_MOD, 0, 0), -1);
    EXPECT_EQ(h->getRoute(DST_MODMIX_OSC3, 0, 0), -1);
    EXPECT_EQ(h->getRoute(DST_MODMIX_NOISE, 0, 0), -1);
}

TEST(Routing, PitchBendFollowsTheBendSwitchAndKeyboardSwitches)
{
    EngineHarness h;
    h.command.mix = 0.0f;
    h.command.flag = 0;
    h.command.oscModulation = 0;
    h.command.osc3Keyboard = 0;
    // Keyboard tracking is on for oscillator 2 and off for oscillator 3, which the bend routes
    // below follow.
    h.command.osc2Keyboard = 1;
    h.send(CMD_MOD_SWITCHES);
    h.command.flag = 1;
    h.command.bend = 2.0f / 12.0f;
    // Bend is on with a range of 2/12. It is routed to oscillators 1 and 2 only, because
    // oscillator 3's keyboard switch is off.
    h.send(CMD_BEND_RANGE);
    EXPECT_EQ(h->getRoute(DST_OSC1_BEND, 0, 0), SRC_PITCH_BEND);
    EXPECT_EQ(h->getRoute(DST_OSC2_BEND, 0, 0), SRC_PITCH_BEND);
    EXPECT_EQ(h->getRoute(DST_OSC3_BEND, 0, 0), -1);

    h.command.flag = 0;
    // Turning bend off clears all three bend routes.
    h.send(CMD_BEND_RANGE);
    for (int32_t d : {DST_OSC1_BEND, DST_OSC2_BEND, DST_OSC3_BEND})
        EXPECT_EQ(h->getRoute(d, 0, 0), -1);
}

TEST(Routing, EngineSummingDestinationDrivesGlide)
{
    // A positive glide modulation slows the jump: the voice glides although the base time is 0.
    EngineHarness h;
    h.voiceMode(KBD_POLY);
    // No glide command is sent. The only glide input is velocity 126 in voice 1, so the position
    // after one block lying strictly between 48 and 72 shows that the voice is still travelling.
    EXPECT_EQ(h->connect(SRC_VELOCITY, DST_GLIDE, 1), 0);
    h.noteOn(48, 126);
    h.blocks(1);
    EXPECT_LT(h->getGlidePosition(1), 72.0f);
    EXPECT_GT(h->getGlidePosition(1), 48.0f);
    // Once the route is removed, the next block puts the voice exactly on 48.
    h->disconnect(DST_GLIDE, SRC_VELOCITY, 1);
    h.blocks(1);
    EXPECT_EQ(h->getGlidePosition(1), 48.0f);
}

TEST(PanModulator, FullSourcePansHardRightAfterOneBlockRamp)
{
    EngineHarness h;
    h.voiceMode(KBD_POLY);
    EXPECT_EQ(h->connect(SRC_VELOCITY, DST_PAN, 1), 0);
    // The second connect still returns 0, but the source is not stored twice.
    EXPECT_EQ(h->connect(SRC_VELOCITY, DST_PAN, 1), 0); // a source already present is not added twice
    h.noteOn(60, 126);
    h.blocks(1);
    ASSERT_EQ(h->getVoiceState(1), VOICE_ACTIVE);
    // Pan starts at the centre, 0.5, and ramps over the first block. With 44 samples the last
    // sample is 43/44 of the way to 1.0, which is about 0.98864.
    EXPECT_FLOAT_EQ(h->getPan(1, 0), 0.5f);
    EXPECT_NEAR(h->getPan(1, kBlockLength - 1), 0.5f + 0.5f * 43.0f / 44.0f, 1e-5f);
    // From the second block on, every sample sits at 1.0.
    h.blocks(1);
    for (int32_t k = 0; k < kBlockLength; ++k)
        ASSERT_FLOAT_EQ(h->getPan(1, k), 1.0f);
    // Without a source the voice sits in the centre.
    h.noteOn(64, 126);
    h.blocks(1);
    ASSERT_EQ(h->getVoiceState(2), VOICE_ACTIVE);
    EXPECT_FLOAT_EQ(h->getPan(2, 20), 0.5f);
}

TEST(ModMatrix, SmoothingIsImmediateAtTheEngineRate)
{
    // At 44100 Hz with 44-sample blocks the smoothing coefficient is 1.0, so amount changes apply
    // at once.
    CModMatrix matrix;
    ModuleMessage m;
    m.count = 32;
    m.blockLength = 44;
    m.historyLength = 9;
    ASSERT_EQ(matrix.init(m, CModMatrix::kSizesFromMessage, 44100.0f), 0);
    EXPECT_EQ(matrix.getSmoothing(), 1.0f);
}

class ModMatrixFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        message.count = 32;
        message.blockLength = kBlockLength;
        message.historyLength = 9;
        ASSERT_EQ(matrix.init(message, CModMatrix::kSizesFromMessage, 44100.0f), 0);
        // data points 9 samples into the buffer, so data[-9..-1] is history and data[-1] is a
        // valid read. The fill sets data[k] to k × 0.01.
        input.data = inputBuffer + 9;
        input.historyLength = 9;
        input.blockLength = kBlockLength;
        for (int32_t k = 0; k < kBlockLength + 9; ++k)
            inputBuffer[k] = static_cast<float>(k - 9) * 0.01f;
        // Reads slot 0 of voice 3 and feeds it the test input. Voice 3 is made active and given an
        // amount of 0.5 on channel 0.
        output = matrix.sourcePort(0, 3);
        matrix.attachInput(0, &input, 3);
        setVoice(3, VOICE_ACTIVE);
        message.channel = 0;
        message.voice = 3;
        message.value = 0.5f;
        matrix.params(message, CModMatrix::kAmount);
    }

    // Sends a kVoiceState message for one voice, reusing the shared message.
    void setVoice(int32_t voice, int32_t state)
    {
        message.voice = voice;
        message.state = state;
        matrix.params(message, CModMatrix::kVoiceState);
    }

    CModMatrix matrix;
    ModuleMessage message;
    SignalPort input;
    float inputBuffer[kBlockLength + 9] = {};
    SignalPort* output = nullptr;
};

TEST_F(ModMatrixFixture, ControlRateInputGivesScaledControlRateOutput)
{
    input.controlRate = 1;
    // At control rate only data[0] is read: 0.8 × 0.5 = 0.4. The test expects the output's history
    // sample data[-1] to hold the same value.
    inputBuffer[9] = 0.8f;
    matrix.processBlock();
    EXPECT_EQ(output->controlRate, 1);
    EXPECT_FLOAT_EQ(output->data[0], 0.4f);
    EXPECT_FLOAT_EQ(output->data[-1], 0.4f);
}

TEST_F(ModMatrixFixture, AudioRateInputIsScaledSampleBySample)
{
    // At audio rate each sample is scaled, so data[10] = 0.10 becomes 0.05.
    input.controlRate = 0;
    matrix.processBlock();
    EXPECT_EQ(output->controlRate, 0);
    for (int32_t k = 0; k < kBlockLength; ++k)
        ASSERT_FLOAT_EQ(output->data[k], input.data[k] * 0.5f);
}

TEST_F(ModMatrixFixture, NeutralAmountPassesAndIdleVoiceIsClearedOnce)
{
    input.controlRate = 1;
    inputBuffer[9] = 0.6f;
    // An amount of 1.0 passes 0.6 through unchanged.
    message.value = 1.0f;
    matrix.params(message, CModMatrix::kAmount);
    matrix.processBlock();
    EXPECT_FLOAT_EQ(output->data[0], 0.6f);
    // The first block after the voice goes idle zeroes the output. Later blocks leave it alone, as
    // the 0.25 written below shows.
    setVoice(3, VOICE_IDLE);
    matrix.processBlock();
    EXPECT_EQ(output->data[0], 0.0f);
    // An idle voice outputs nothing new.
    output->data[0] = 0.25f;
    matrix.processBlock();
    EXPECT_EQ(output->data[0], 0.25f);
}

TEST_F(ModMatrixFixture, LastConsumerLeavingClearsTheSlotOnce)
{
    input.controlRate = 1;
    inputBuffer[9] = 0.6f;
    matrix.processBlock();
    EXPECT_NE(output->data[0], 0.0f);
    // After releasePort(0), the next block writes 0 to the slot.
    matrix.releasePort(0);
    matrix.processBlock();
    EXPECT_EQ(output->data[0], 0.0f);
}

TEST(ModMatrix, EngineRouteScalesVelocityByTheSlotAmount)
{
    EngineHarness h;
    h.voiceMode(KBD_POLY);
    // Velocity feeds matrix slot 1, whose output feeds pan, and voice 1 gets a slot 0 amount of
    // 0.5. Three blocks let the pan ramp settle.
    ASSERT_EQ(h->connect(SRC_VELOCITY, DST_MATRIX1, 1), 0);
    ASSERT_EQ(h->connect(SRC_MATRIX1, DST_PAN, 1), 0);
    h.command.voice = 1;
    h.command.slot = 0;
    h.command.value = 0.5f;
    h.send(CMD_MATRIX_AMOUNT);
    h.noteOn(60, 100);
    h.blocks(3);
    // Pan follows sign(x) x^2 of the matrix output x = 0.5 * velocity.
    const float x = 0.5f * 100.0f / 127.0f;
    EXPECT_NEAR(h->getPan(1, 10), 0.5f + x * x, 1e-5f);
}
