// What each parameter sends to the engine: command codes and fields, routing
// changes, direct setters, and the order of the multi-command rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "engine/KeyboardMode.h"
#include "engine/ModDestination.h"
#include "engine/ModSource.h"
#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/ParamValueCurves.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/road/ParameterRouter.h"
#include "tests/support/engine/RecordingEngineControl.h"

using tarn::ParamValueCurves;
using tarn::test::EngineCall;

namespace {

// Test double for ParameterRouter::Host that records each request the router makes, so tests can
// check editor notices, position requests and the channel filter after a call. It also answers
// tempo queries from a field the test can change.
class RecordingRouterHost : public ParameterRouter::Host
{
public:
    // One notifyEditor call, with the parameter id and value exactly as passed.
    struct Notice
    {
        int32_t id;
        float value;
    };
    // Every editor notice in call order. set() does not clear it, so tests that count notices
    // clear it first.
    std::vector<Notice> editor;
    // Ids passed to applyPosition, in call order.
    std::vector<int32_t> positions;
    // Starts at -100, which no test expects, so a matching value shows that the router called
    // setChannelFilter.
    int32_t channelFilter = -100;
    // Returned by currentTempo. The tempo-sync test sets it to 90 to tell the host tempo apart
    // from the 120 used when sync is off.
    double tempo = 120.0;

    void notifyEditor(int32_t id, float value) override { editor.push_back({id, value}); }
    double currentTempo() const override { return tempo; }
    void setChannelFilter(int32_t filter) override { channelFilter = filter; }
    void applyPosition(int32_t id) override { positions.push_back(id); }
};

// Fixture that wires a real ParameterRouter to a recording engine, a descriptor table, a preset
// record, the recording host and an array of eight loop points.
class ParameterRouterTest : public ::testing::Test
{
protected:
    // The router is declared last, so the objects it is given are already constructed when it is
    // built. The table is built and the default preset loaded in the constructor body, after the
    // router exists.
    ParameterRouterTest() : router(engine, table, record, host, loopPoints)
    {
        table.build();
        tarn::initDefaultPreset(record);
    }

    // Sets a record value without going through the road.
    void store(int32_t id, float value) { table.setValue(id, value, record); }
    // Clears only the engine recording before routing the value, so each check sees only the calls
    // made by this one setParameter. Host records and the preset record carry over between calls.
    void set(int32_t id, float value)
    {
        engine.clear();
        router.setParameter(id, value);
    }

    tarn::ParamDescriptorTable table;
    tarn::PresetRecord record{};
    RecordingRouterHost host;
    tarn::test::RecordingEngineControl engine;
    // Shared with the router as the motion loop points. The layout shown by the motion test is
    // which * 4 + track, so track 1's first point is index 1 and track 3's second point is index
    // 7.
    float loopPoints[8] = {-0.99f, -0.99f, -0.99f, -0.99f, 0.99f, 0.99f, 0.99f, 0.99f};
    ParameterRouter router;
};

// Asserts exactly 32 calls whose voice fields run 0 to 31 in order. A failed ASSERT returns from
// this helper only, and the calling test goes on.
void expectEveryVoice(const std::vector<EngineCall>& calls, const char* what)
{
    ASSERT_EQ(calls.size(), 32u) << what;
    for (int32_t v = 0; v < 32; ++v)
        EXPECT_EQ(calls[v].voice, v) << what;
}

// ---- per-id commands -------------------------------------------------------

struct CommandCase
{
    // One row of the per-id table. type is the command code counted, count is 1 for global
    // commands or 32 for per-voice ones, prepare optionally edits the record before the call, and
    // check runs on every sent command of that type.
    const char* name;
    int32_t id;
    float value;
    int32_t type;
    size_t count; // commands of that type
    std::function<void(tarn::PresetRecord&)> prepare;
    std::function<void(const EngineCommand&)> check;
};

TEST_F(ParameterRouterTest, EachParameterSendsItsCommand)
{
    // Only passed as the curves' second argument, and never checked itself.
    float display = 0.0f;
    // Switch fields in these cases read as on from 0.5 upward and off at 0.49. For example,
    // ON_DELAI 0.5 gives enable 1, and PEDAL_GLIDE 0.49 gives enable 0.
    const CommandCase cases[] = {
        {"VOLUME",
         0,
         0.5f,
         CMD_VOLUME,
         32,
         nullptr,
         [](const EngineCommand& c) { EXPECT_FLOAT_EQ(c.value, ParamValueCurves::levelGainCurve(0.5f, 0.0f)); }},
        {"PORTAMENTO",
         1,
         0.3f,
         CMD_GLIDE,
         1,
         [](tarn::PresetRecord& r) { r.ON_GLIDE = 1.0f; },
         [&display](const EngineCommand& c) {
             // ON_GLIDE = 1 comes back as flag 1, and enable 0 follows from PEDAL_GLIDE left at
             // its default.
             EXPECT_FLOAT_EQ(c.glideMs, ParamValueCurves::glideTimeCurve(0.3f, display));
             EXPECT_EQ(c.enable, 0);
             EXPECT_EQ(c.flag, 1);
         }},
        {"TUNE",
         2,
         0.7f,
         CMD_MASTER_TUNE,
         1,
         nullptr,
         [](const EngineCommand& c) { EXPECT_FLOAT_EQ(c.tune, ParamValueCurves::masterTuneRatio(0.7f)); }},
        {"DRY_WET_DELAI",
         11,
         0.4f,
         CMD_DELAY_MIX,
         1,
         [](tarn::PresetRecord& r) { r.ON_DELAI = 0.5f; },
         [](const EngineCommand& c) {
             // The delay mix goes out raw, 0.4 in and 0.4 out, while enable comes from ON_DELAI.
             EXPECT_EQ(c.enable, 1);
             EXPECT_FLOAT_EQ(c.amount, 0.4f);
         }},
        {"PITCH_WHEEL_CONTROL",
         12,
         0.75f,
         CMD_PITCH_BEND,
         1,
         nullptr,
         [](const EngineCommand& c) { EXPECT_FLOAT_EQ(c.bend, 0.5f); }},
        {"MODULATION_WHEEL_CONTROL",
         13,
         0.25f,
         CMD_MOD_WHEEL,
         1,
         nullptr,
         [](const EngineCommand& c) { EXPECT_FLOAT_EQ(c.wheel, 0.25f); }},
        {"FOOT_WHEEL_CONTROL",
         14,
         0.6f,
         CMD_EXPRESSION,
         1,
         nullptr,
         [](const EngineCommand& c) { EXPECT_FLOAT_EQ(c.wheel, 0.6f); }},
        {"FINE_OSC2",
         16,
         0.8f,
         CMD_OSC2_FINE,
         32,
         nullptr,
         [](const EngineCommand& c) { EXPECT_FLOAT_EQ(c.tune, ParamValueCurves::fineTuneRatio(0.8f)); }},
        {"FINE_OSC3",
         17,
         0.2f,
         CMD_OSC3_FINE,
         32,
         nullptr,
         [](const EngineCommand& c) { EXPECT_FLOAT_EQ(c.tune, ParamValueCurves::fineTuneRatio(0.2f)); }},
        {"CUT_OFF",
         26,
         0.6f,
         CMD_FILTER,
         32,
         [](tarn::PresetRecord& r) { r.EMPHASIS = 0.3f; },
         [&display](const EngineCommand& c) {
             EXPECT_FLOAT_EQ(c.cutoff, ParamValueCurves::cutoffCurve(0.6f, display));
             EXPECT_FLOAT_EQ(c.emphasis, ParamValueCurves::emphasisCurve(0.3f, display));
         }},
        {"AMOUNT",
         28,
         0.35f,
         CMD_FILTER_CONTOUR,
         32,
         nullptr,
         [](const EngineCommand& c) { EXPECT_FLOAT_EQ(c.amount, 0.35f); }},
        {"ON_GLIDE",
         100,
         1.0f,
         CMD_GLIDE_ENABLE,
         1,
         [](tarn::PresetRecord& r) { r.PEDAL_GLIDE = 0.49f; },
         [](const EngineCommand& c) {
             // flag comes from the value set (1.0), and enable from PEDAL_GLIDE 0.49, which is
             // below the threshold.
             EXPECT_EQ(c.flag, 1);
             EXPECT_EQ(c.enable, 0);
         }},
        {"PEDAL_RELEASE",
         103,
         0.5f,
         CMD_RELEASE_ENABLE,
         1,
         [](tarn::PresetRecord& r) { r.ON_RELEASE = 0.0f; },
         [](const EngineCommand& c) {
             // The pedal value 0.5 turns enable on, while ON_RELEASE 0 leaves flag off.
             EXPECT_EQ(c.flag, 0);
             EXPECT_EQ(c.enable, 1);
         }},
        {"ON_A440", 104, 0.5f, CMD_A440, 1, nullptr, [](const EngineCommand& c) { EXPECT_EQ(c.flag, 1); }},
        {"PITCH_BEND_COARSE",
         117,
         0.25f,
         CMD_BEND_RANGE,
         1,
         [](tarn::PresetRecord& r) { r.PITCH_BEND_ACTIF = 1.0f; },
         [](const EngineCommand& c) {
             // The coarse bend range is passed raw, and flag mirrors PITCH_BEND_ACTIF.
             EXPECT_EQ(c.flag, 1);
             EXPECT_FLOAT_EQ(c.bend, 0.25f);
         }},
        {"SYNCHRO_OSC1", 133, 0.5f, CMD_OSC_SYNC, 32, nullptr, [](const EngineCommand& c) { EXPECT_EQ(c.sync, 1); }},
        {"ON_ROSE", 139, 1.0f, CMD_NOISE, 1, nullptr, [](const EngineCommand& c) { EXPECT_EQ(c.flag, 5); }},
        {"ON_ROSE white", 139, 0.49f, CMD_NOISE, 1, nullptr, [](const EngineCommand& c) { EXPECT_EQ(c.flag, 3); }},
        {"MIXE_MODULATION",
         15,
         0.3f,
         CMD_MOD_SWITCHES,
         1,
         [](tarn::PresetRecord& r) {
             // Four switches straddle the threshold, so each maps to a distinct 0 or 1 in the
             // command. MODUL_OSC is 1, MODUL_FILTRE is 0, KEYB_OSC3 at 0.5 counts as on and
             // KEYB_OSC2 at 0.49 counts as off.
             r.MODUL_OSC = 1.0f;
             r.MODUL_FILTRE = 0.0f;
             r.KEYB_OSC3 = 0.5f;
             r.KEYB_OSC2 = 0.49f;
         },
         [](const EngineCommand& c) {
             // flag carries the filter-modulation switch. The mix level 0.3 is sent unchanged.
             EXPECT_EQ(c.oscModulation, 1);
             EXPECT_EQ(c.flag, 0);
             EXPECT_EQ(c.osc3Keyboard, 1);
             EXPECT_EQ(c.osc2Keyboard, 0);
             EXPECT_FLOAT_EQ(c.mix, 0.3f);
         }},
    };
    // Each case starts from the default preset, so no prepare step leaks into the next case.
    for (const CommandCase& c : cases)
    {
        tarn::initDefaultPreset(record);
        if (c.prepare)
            c.prepare(record);
        set(c.id, c.value);
        const auto sent = engine.commands(c.type);
        ASSERT_EQ(sent.size(), c.count) << c.name;
        // Only per-voice cases have their voice order checked. Global commands leave the voice
        // field unchecked.
        if (c.count == 32)
            expectEveryVoice(sent, c.name);
        for (const EngineCall& call : sent)
            c.check(call.command);
    }
}

// Checks the envelope command sent to all 32 voices for a VCF decay (slot 0, id 30) and a VCA
// decay (slot 1, id 33). It verifies stages 1 to 4.
TEST_F(ParameterRouterTest, EnvelopesCarrySixStagesAndOnlyTheVcaDecayNegatesAtOne)
{
    float display = 0.0f;
    struct Case
    {
        int32_t id;
        float decay;
        int32_t slot;
        bool negated;
    };
    // Only the VCA decay at exactly 1.0 sends stage 2 negated. 0.999 on the VCA and 1.0 on the VCF
    // both send it positive.
    const Case cases[] = {{33, 1.0f, 1, true}, {33, 0.999f, 1, false}, {30, 1.0f, 0, false}};
    for (const Case& c : cases)
    {
        set(c.id, c.decay);
        const auto sent = engine.commands(CMD_ENVELOPE);
        expectEveryVoice(sent, "envelope");
        const EngineCommand& e = sent[0].command;
        EXPECT_EQ(e.slot, c.slot);
        // Slot 0 uses the VCF decay curve and slot 1 the VCA curve, so each expectation matches
        // its own envelope.
        const float decay = c.slot == 0 ? ParamValueCurves::vcfDecayCurve(c.decay, display)
                                        : ParamValueCurves::vcaDecayCurve(c.decay, display);
        EXPECT_FLOAT_EQ(e.stage[1], decay);
        EXPECT_FLOAT_EQ(e.stage[2], c.negated ? -decay : decay) << c.id << " " << c.decay;
        EXPECT_FLOAT_EQ(e.stage[3], 0.0f);
        EXPECT_FLOAT_EQ(e.stage[4], 1.0f);
    }
}

TEST_F(ParameterRouterTest, MixerLevelsSendAllFiveChannelsForEveryVoice)
{
    // SOFT_DIST = 1 becomes the second argument of levelGainCurve for every channel.
    record.SOFT_DIST = 1.0f;
    set(24, 0.7f);
    // 160 is 32 voices times 5 channels, sent voice by voice. Index i belongs to voice i / 5 and
    // channel i % 5, so i = 7 is voice 1, channel 2 (osc 3).
    const auto sent = engine.commands(CMD_MIXER_LEVEL);
    ASSERT_EQ(sent.size(), 160u);
    // Id 24 changes the fourth mixer level, so channel 3 carries the new 0.7 and the other
    // channels carry their stored levels.
    const float levels[5] = {record.LEVEL_OSC1, record.LEVEL_OSC2, record.LEVEL_OSC3, 0.7f, record.LEVEL_EXT};
    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ(sent[i].voice, static_cast<int32_t>(i / 5));
        EXPECT_EQ(sent[i].command.slot, static_cast<int32_t>(i % 5));
        EXPECT_FLOAT_EQ(sent[i].command.value, ParamValueCurves::levelGainCurve(levels[i % 5], 1.0f));
    }
}

TEST_F(ParameterRouterTest, SoftClipSwitchesFiveChannelsThenResendsLevels)
{
    set(149, 0.6f);
    // The soft-clip switch is sent before the full mixer resend, so the levels are computed with
    // the new soft-clip state.
    EXPECT_EQ(engine.commandOrder(), (std::vector<int32_t>{CMD_SOFT_CLIP, CMD_MIXER_LEVEL}));
    const auto clips = engine.commands(CMD_SOFT_CLIP);
    // Five soft-clip commands, one per mixer channel rather than one per voice. 0.6 turns each one
    // on.
    ASSERT_EQ(clips.size(), 5u);
    for (int32_t c = 0; c < 5; ++c)
    {
        EXPECT_EQ(clips[c].command.slot, c);
        EXPECT_EQ(clips[c].command.enable, 1);
    }
    EXPECT_EQ(engine.commands(CMD_MIXER_LEVEL).size(), 160u);
}

TEST_F(ParameterRouterTest, MatrixAmountGoesToItsSlot)
{
    // Ids 36 to 43 map to matrix slots 0 to 7. The record keeps the raw 0.9, while the engine
    // receives the value through matrixAmountCurve.
    for (int32_t k = 0; k < 8; ++k)
    {
        set(36 + k, 0.9f);
        const auto sent = engine.commands(CMD_MATRIX_AMOUNT);
        expectEveryVoice(sent, "matrix amount");
        EXPECT_EQ(sent[0].command.slot, k);
        EXPECT_FLOAT_EQ(sent[0].command.value, ParamValueCurves::matrixAmountCurve(0.9f));
        EXPECT_FLOAT_EQ(record.matrix[k].amount, 0.9f);
    }
}

// A width change is stored as given even when the current wave makes the engine use a different
// width.
TEST_F(ParameterRouterTest, WidthChangesNeverRewriteTheStoredWidth)
{
    record.WAVE_OSC1 = 0.4f; // sawtooth: the engine gets its fixed width
    set(21, 0.3f);
    const auto sent = engine.commands(CMD_OSC1_WAVE);
    expectEveryVoice(sent, "width");
    // With the sawtooth wave the engine gets width 0.5 and sawSwitch 1, whatever width was set.
    EXPECT_FLOAT_EQ(sent[0].command.width, 0.5f);
    EXPECT_EQ(sent[0].command.sawSwitch, 1);
    EXPECT_FLOAT_EQ(record.WIDTH_OSC1, 0.3f);

    record.WAVE_OSC3 = 0.9f; // narrow rectangle keeps the given width
    set(23, 0.2f);
    EXPECT_FLOAT_EQ(engine.commands(CMD_OSC3_WAVE)[0].command.width, 0.2f);
}

// ---- rules with thresholds --------------------------------------------------

TEST_F(ParameterRouterTest, ChorusTypeByThirdsWithTheEdgeInTheUpperRange)
{
    // Chorus type splits the range into thirds: below 1/3 gives 0, from 1/3 below 2/3 gives 1, and
    // from 2/3 to 1 gives 2. nextafter toward 0 probes the largest float just under each edge, and
    // NaN falls to type 0.
    const float third = 1.0f / 3.0f;
    const float twoThirds = 2.0f / 3.0f;
    const struct
    {
        float type;
        int32_t expected;
    } cases[] = {{0.0f, 0},
                 {std::nextafter(third, 0.0f), 0},
                 {third, 1},
                 {std::nextafter(twoThirds, 0.0f), 1},
                 {twoThirds, 2},
                 {1.0f, 2},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    // The other chorus fields are fixed, so each command also shows enable from ON_CHORUS, rate
    // through chorusRateCurve, and depth and mix passed raw.
    record.ON_CHORUS = 1.0f;
    record.SPEED_CHORUS = 0.4f;
    record.DEPTH_CHORUS = 0.3f;
    record.DRY_WET_CHORUS = 0.2f;
    for (const auto& c : cases)
    {
        set(114, c.type);
        const auto sent = engine.commands(CMD_CHORUS);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].command.type, c.expected) << c.type;
        EXPECT_EQ(sent[0].command.enable, 1);
        EXPECT_FLOAT_EQ(sent[0].command.rate, ParamValueCurves::chorusRateCurve(0.4f));
        EXPECT_FLOAT_EQ(sent[0].command.amount, 0.3f);
        EXPECT_FLOAT_EQ(sent[0].command.chorusMix, 0.2f);
    }
}

// Mode, repeat and octave share one fifths scale. [0, 0.2) gives mode 4 with 1 repeat and 1
// octave, each fifth above lowers the mode by one and raises the counts by one, and 0.8 up to 1
// gives mode 0 with 5.
TEST_F(ParameterRouterTest, ArpeggiatorRangesByFifthsAndThirds)
{
    const struct
    {
        float value;
        int32_t mode;
        int32_t count;
    } fifths[] = {{0.0f, 4, 1},
                  {std::nextafter(0.2f, 0.0f), 4, 1},
                  {0.2f, 3, 2},
                  {0.4f, 2, 3},
                  {0.6f, 1, 4},
                  {std::nextafter(0.8f, 0.0f), 1, 4},
                  {0.8f, 0, 5},
                  {1.0f, 0, 5}};
    // The three fields are set to the same value, and id 110 at 1.0 turns the arpeggiator on so
    // the command carries all of them.
    for (const auto& c : fifths)
    {
        record.ARP_MODE = record.ARP_REPEAT = record.ARP_OCTAVE = c.value;
        set(110, 1.0f);
        const EngineCommand a = engine.commands(CMD_ARPEGGIATOR).at(0).command;
        EXPECT_EQ(a.arpMode, c.mode) << c.value;
        EXPECT_EQ(a.arpRepeats, c.count) << c.value;
        EXPECT_EQ(a.arpOctaves, c.count) << c.value;
        EXPECT_EQ(a.arpOn, 1);
    }
    const struct
    {
        float value;
        int32_t hold;
    } thirds[] = {{0.0f, 0}, {1.0f / 3.0f, 2}, {2.0f / 3.0f, 1}};
    for (const auto& c : thirds)
    {
        set(108, c.value);
        EXPECT_EQ(engine.commands(CMD_ARPEGGIATOR).at(0).command.arpHold, c.hold) << c.value;
    }
}

// For the arpeggiator (id 107), the left delay (id 116) and the LFO (id 151), sync off sends tempo
// 120 and ratio 1, ignoring the host's 90. Sync on sends the host tempo and a ratio from the sync
// curves.
TEST_F(ParameterRouterTest, TempoSyncFollowsTheHostTempoOnlyWhenSynced)
{
    host.tempo = 90.0;
    record.ARP_SPEED = 0.3f;
    record.SPEED_DELAI_LEFT = 0.6f;
    record.DEPTH_DELAI_LEFT = 0.45f;
    record.LFO_RATE = 0.7f;
    record.LFO_WAVE_EXT = 0.0f;
    for (float sync : {0.0f, 1.0f})
    {
        const bool synced = sync >= 0.5f;
        set(107, sync);
        const EngineCommand arp = engine.commands(CMD_ARPEGGIATOR).at(0).command;
        EXPECT_EQ(arp.tempoSync, synced ? 1 : 0);
        EXPECT_FLOAT_EQ(arp.hostTempo, synced ? 90.0f : 120.0f);
        EXPECT_FLOAT_EQ(arp.syncRatio, synced ? ParamValueCurves::tempoSyncRatioReversed(0.7f) : 1.0f);
        EXPECT_FLOAT_EQ(arp.periodMs, ParamValueCurves::delayTimeCurve(0.7f));

        set(116, sync);
        // The delay switch sends left, right and mix, in that order.
        EXPECT_EQ(engine.commandOrder(), (std::vector<int32_t>{CMD_DELAY_LEFT, CMD_DELAY_RIGHT, CMD_DELAY_MIX}));
        const EngineCommand left = engine.commands(CMD_DELAY_LEFT).at(0).command;
        EXPECT_EQ(left.tempoSync, synced ? 1 : 0);
        EXPECT_FLOAT_EQ(left.hostTempo, synced ? 90.0f : 120.0f);
        EXPECT_FLOAT_EQ(left.syncRatio, synced ? ParamValueCurves::tempoSyncRatio(0.6f) : 1.0f);
        EXPECT_FLOAT_EQ(left.periodMs, ParamValueCurves::delayTimeCurve(0.6f));
        EXPECT_FLOAT_EQ(left.value, 0.45f);

        set(151, sync);
        const EngineCommand lfo = engine.commands(CMD_LFO).at(0).command;
        // The expected LFO type is 64 with LFO_WAVE_EXT at 0.
        EXPECT_EQ(lfo.type, 64);
        EXPECT_EQ(lfo.tempoSync, synced ? 1 : 0);
        EXPECT_FLOAT_EQ(lfo.hostTempo, synced ? 90.0f : 120.0f);
        EXPECT_FLOAT_EQ(lfo.syncRatio, synced ? ParamValueCurves::tempoSyncRatio(0.7f) : 1.0f);
        EXPECT_FLOAT_EQ(lfo.rate, ParamValueCurves::lfoRateCurve(0.7f));
    }
}

TEST_F(ParameterRouterTest, KeyboardFollowAmountsBySwitches)
{
    // Id 141 sets the first follow switch and KEYB_FOLLOW2_ON the second. The amounts add, 4 for
    // the first and 8 for the second, so both on gives 12. flag is 1 whenever either switch is on.
    const struct
    {
        float first, second, amount;
        int32_t flag;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 4, 1}, {0, 1, 8, 1}, {1, 1, 12, 1}};
    for (const auto& c : cases)
    {
        record.KEYB_FOLLOW2_ON = c.second;
        set(141, c.first);
        const EngineCommand k = engine.commands(CMD_KBD_FOLLOW).at(0).command;
        EXPECT_FLOAT_EQ(k.amount, c.amount);
        EXPECT_EQ(k.flag, c.flag);
    }
}

// Id 3 at 0.4 always sends two commands, spread and detune. Poly and the neither-mode case send
// spread first. Only unison without poly sends detune first.
TEST_F(ParameterRouterTest, VoiceDetuneOrderAndValuesByVoiceMode)
{
    const struct
    {
        float poly, unison;
        int32_t first;
        float firstTune;
        int32_t second;
        float secondTune;
    } cases[] = {
        {1, 0, CMD_VOICE_SPREAD, 0.5f, CMD_VOICE_DETUNE, 0.41f},
        {0, 0, CMD_VOICE_SPREAD, 0.1f, CMD_VOICE_DETUNE, 0.81f},
        {0, 1, CMD_VOICE_DETUNE, 0.9f, CMD_VOICE_SPREAD, 0.41f},
    };
    for (const auto& c : cases)
    {
        record.POLY_ON = c.poly;
        record.UNISSON_ON = c.unison;
        set(3, 0.4f);
        const auto sent = engine.ofKind(EngineCall::kCommand);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].type, c.first);
        EXPECT_FLOAT_EQ(sent[0].command.tune, c.firstTune);
        EXPECT_EQ(sent[1].type, c.second);
        EXPECT_FLOAT_EQ(sent[1].command.tune, c.secondTune);
    }
}

// Id 147 sets the voice count and resends detune, spread, count and mode in that order. It also
// passes CANAL_MIDI to the host's channel filter.
TEST_F(ParameterRouterTest, VoiceRuleCountsModesAndChannel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float poly, unison, zone, voices;
        int32_t mode, count;
    } cases[] = {
        // clang-format off
        {1, 0, 0, 8.0f, KBD_POLY, 16},   {1, 0, 0, 9.0f, KBD_POLY, 32},  {1, 0, 0, 8.5f, KBD_POLY, 1},
        {1, 0, 0, 3.0f, KBD_POLY, 4},    {1, 0, 0, 7.5f, KBD_POLY, 8},   {1, 0, 0, -5.0f, KBD_POLY, 1},
        {1, 0, 0, nan, KBD_POLY, 1},     {1, 0, 0, 1e30f, KBD_POLY, 1},  {1, 0, 0, -1e30f, KBD_POLY, 1},
        {0, 0, 0, 9.0f, KBD_LOW, 1},     {0, 0, 1, 9.0f, KBD_HIGH, 1},   {0, 0, 2, 9.0f, KBD_LAST, 1},
        {0, 0, nan, 9.0f, KBD_LAST, 1},  {0, 1, 1.5f, 9.0f, KBD_HIGH, 32}, {0, 1, -1e30f, 2.0f, KBD_LAST, 3},
        // clang-format on
    };
    for (const auto& c : cases)
    {
        record.POLY_ON = c.poly;
        record.UNISSON_ON = c.unison;
        record.MODE_ZONE = c.zone;
        record.CANAL_MIDI = 3.0f;
        set(147, c.voices);
        // The first two expected codes reproduce the detune-order rule of the previous test for
        // each case's switches.
        EXPECT_EQ(engine.commandOrder(),
                  (std::vector<int32_t>{c.poly >= 0.5f ? CMD_VOICE_SPREAD
                                                       : (c.unison >= 0.5f ? CMD_VOICE_DETUNE : CMD_VOICE_SPREAD),
                                        c.poly >= 0.5f || c.unison < 0.5f ? CMD_VOICE_DETUNE : CMD_VOICE_SPREAD,
                                        CMD_VOICE_COUNT,
                                        CMD_VOICE_MODE}))
            << c.voices;
        EXPECT_EQ(engine.commands(CMD_VOICE_COUNT).at(0).command.count, c.count) << c.voices << " " << c.zone;
        EXPECT_EQ(engine.commands(CMD_VOICE_MODE).at(0).command.keyboardMode, c.mode) << c.zone;
        EXPECT_EQ(host.channelFilter, 3);
    }
    const struct
    {
        float legato;
        int32_t mode;
    } legato[] = {{0.0f, 0}, {1.0f / 3.0f, 2}, {2.0f / 3.0f, 1}};
    for (const auto& c : legato)
    {
        set(144, c.legato);
        EXPECT_EQ(engine.commands(CMD_VOICE_MODE).at(0).command.legatoMode, c.mode);
    }
    // Id 148 sets the channel filter directly. NaN gives -1, and 16.9 is truncated to 16.
    for (const auto& c : {std::make_pair(nan, -1), std::make_pair(16.9f, 16), std::make_pair(0.0f, 0)})
    {
        set(148, c.first);
        EXPECT_EQ(host.channelFilter, c.second);
    }
}

// ---- routing -----------------------------------------------------------------

TEST_F(ParameterRouterTest, OscillatorSwitchRoutesItsMixerChannelOnlyOnChange)
{
    // Ids 134 to 137 switch osc 1, osc 2, osc 3 and noise into their mixer channels, with
    // sourceStates indexes 0 to 3. Values below 0.5 are off.
    const struct
    {
        int32_t id;
        int32_t source;
        int32_t destination;
        int32_t state;
    } oscillators[] = {{134, SRC_OSC1, DST_MIX_OSC1, 0},
                       {135, SRC_OSC2, DST_MIX_OSC2, 1},
                       {136, SRC_OSC3, DST_MIX_OSC3, 2},
                       {137, SRC_NOISE, DST_MIX_NOISE, 3}};
    for (const auto& o : oscillators)
    {
        set(o.id, 0.0f);
        auto cut = engine.ofKind(EngineCall::kDisconnect);
        expectEveryVoice(cut, "off");
        EXPECT_EQ(cut[0].source, o.source);
        EXPECT_EQ(cut[0].destination, o.destination);
        EXPECT_EQ(router.routing().sourceStates[o.state], 0);

        set(o.id, 0.2f);
        EXPECT_TRUE(engine.ofKind(EngineCall::kDisconnect).empty());
        EXPECT_TRUE(engine.ofKind(EngineCall::kConnect).empty());

        set(o.id, 0.5f);
        auto made = engine.ofKind(EngineCall::kConnect);
        expectEveryVoice(made, "on");
        EXPECT_EQ(made[0].source, o.source);
        EXPECT_EQ(made[0].destination, o.destination);
        EXPECT_EQ(router.routing().sourceStates[o.state], 1);
    }
}

// Id 125 resends osc 3's range and wave to all 32 voices, interleaved per voice: range at 2v, then
// wave at 2v + 1. This gives 64 commands.
TEST_F(ParameterRouterTest, OscillatorRuleSendsRangeThenWavePerVoice)
{
    record.RANGE_OSC3 = 0.0f; // low mono
    record.WAVE_OSC3 = 0.2f;  // inverted saw
    set(125, 0.0f);
    const auto sent = engine.ofKind(EngineCall::kCommand);
    ASSERT_EQ(sent.size(), 64u);
    for (int32_t v = 0; v < 32; ++v)
    {
        EXPECT_EQ(sent[2 * v].type, CMD_OSC3_RANGE);
        EXPECT_EQ(sent[2 * v].voice, v);
        EXPECT_EQ(sent[2 * v].command.enable, 1);
        EXPECT_EQ(sent[2 * v + 1].type, CMD_OSC3_WAVE);
        EXPECT_EQ(sent[2 * v + 1].command.enable, 1);
    }
    // The router remembers osc 3's wave at index 2, and the wave-change rule later compares
    // against it.
    EXPECT_FLOAT_EQ(router.previousWave(2), 0.2f);
}

// Id 126 sets osc 1's wave. Moving from triangle to square resets the stored width to 0.48, except
// while a program is being applied, when the stored 0.1 stays.
TEST_F(ParameterRouterTest, WaveChangeResetsTheWidthOnlyOutsideProgramLoading)
{
    for (bool applying : {false, true})
    {
        record.WAVE_OSC1 = 0.1f; // triangle
        set(126, 0.1f);
        record.WIDTH_OSC1 = 0.1f;
        router.setApplyingProgram(applying);
        set(126, 0.6f); // square
        // The flag is cleared after each pass so it cannot affect the next iteration.
        router.setApplyingProgram(false);
        EXPECT_FLOAT_EQ(record.WIDTH_OSC1, applying ? 0.1f : 0.48f) << applying;
    }
}

// Id 138 has three states. Below 1/3 is none (state 0), from 1/3 is feedback from the VCA output
// (state 2), and from 2/3 is the external input (state 1). A change disconnects the old source and
// connects the new one for every voice, and sends no command.
TEST_F(ParameterRouterTest, ExternalInputStatesSwitchTheSourceOfItsChannel)
{
    const struct
    {
        float value;
        int32_t removed; // -1 none
        int32_t added;
        int32_t state;
    } steps[] = {
        {0.0f, SRC_EXT_IN, -1, 0},                 // from the initial input route to nothing
        {0.0f, -1, -1, 0},                         // same state: nothing
        {1.0f / 3.0f, -1, SRC_VCA_OUT, 2},         // feedback
        {2.0f / 3.0f, SRC_VCA_OUT, SRC_EXT_IN, 1}, // input
    };
    for (const auto& s : steps)
    {
        set(138, s.value);
        const auto cut = engine.ofKind(EngineCall::kDisconnect);
        const auto made = engine.ofKind(EngineCall::kConnect);
        EXPECT_EQ(cut.size(), s.removed >= 0 ? 32u : 0u) << s.value;
        EXPECT_EQ(made.size(), s.added >= 0 ? 32u : 0u) << s.value;
        if (!cut.empty())
        {
            EXPECT_EQ(cut[0].source, s.removed);
        }
        if (!made.empty())
        {
            EXPECT_EQ(made[0].source, s.added);
        }
        for (const auto& c : engine.calls)
            EXPECT_NE(c.kind, EngineCall::kCommand);
        EXPECT_EQ(router.routing().sourceStates[4], s.state);
    }
}

// Matrix slot 5 takes its source from id 179 and its destination from id 178. Each value selects
// an entry in the maps below, where -1 means off.
TEST_F(ParameterRouterTest, MatrixRoutesFollowTheSourceAndDestinationMaps)
{
    const int32_t sources[16] = {SRC_OSC3,
                                 SRC_EG_VCF,
                                 SRC_EG_VCA,
                                 SRC_PITCH_BEND,
                                 SRC_MOD_WHEEL,
                                 SRC_AFTERTOUCH,
                                 SRC_FOOT,
                                 SRC_VELOCITY,
                                 SRC_LFO,
                                 SRC_KBD_FOLLOW,
                                 SRC_EXT_IN,
                                 SRC_VCA_OUT,
                                 -1,
                                 SRC_VOICE_NUM,
                                 SRC_SH1,
                                 SRC_SH2};
    const int32_t destinations[36] = {DST_OSC1_FM,
                                      DST_OSC1_PWM,
                                      DST_OSC1_AM,
                                      DST_OSC2_FM,
                                      DST_OSC2_PWM,
                                      DST_OSC2_AM,
                                      DST_OSC3_FM,
                                      DST_OSC3_PWM,
                                      DST_OSC3_AM,
                                      DST_NOISE_AM,
                                      DST_EXT_AM,
                                      DST_FILTER_CUTOFF,
                                      DST_FILTER_EMPHASIS,
                                      DST_EG_VCF_ATTACK,
                                      DST_EG_VCF_DECAY,
                                      DST_EG_VCF_SUSTAIN,
                                      DST_EG_VCF_LEVEL,
                                      DST_EG_VCA_ATTACK,
                                      DST_EG_VCA_DECAY,
                                      DST_EG_VCA_SUSTAIN,
                                      DST_EG_VCA_LEVEL,
                                      DST_GLIDE,
                                      DST_MIX_MOD,
                                      DST_MOD_WHEEL,
                                      DST_AMP_AM,
                                      DST_LFO_FM,
                                      DST_LFO_AM,
                                      DST_OSC12_FM,
                                      DST_OSC123_FM,
                                      DST_OSC12_PWM,
                                      DST_OSC123_PWM,
                                      DST_OSC12_AM,
                                      -1,
                                      DST_PAN,
                                      DST_FORMANT_X,
                                      DST_FORMANT_Y};
    // TRAPPE_MODUL at 1 opens the matrix gate. Otherwise route changes are only stored, as the
    // gate test shows.
    record.TRAPPE_MODUL = 1.0f;
    const int32_t slot = 5;
    // Every change first disconnects the previous side for all voices. Even the first change does
    // this, with source -1, because nothing was routed yet.
    int32_t previous = -1;
    for (int32_t value = 0; value < 16; ++value)
    {
        set(169 + 2 * slot, static_cast<float>(value));
        const auto cut = engine.ofKind(EngineCall::kDisconnect);
        const auto made = engine.ofKind(EngineCall::kConnect);
        expectEveryVoice(cut, "input cut");
        EXPECT_EQ(cut[0].destination, DST_MATRIX1 + slot);
        EXPECT_EQ(cut[0].source, previous);
        // Entry 12 of the source map is off, so that step only disconnects.
        if (sources[value] < 0)
        {
            EXPECT_TRUE(made.empty());
        }
        else
        {
            expectEveryVoice(made, "input made");
            EXPECT_EQ(made[0].source, sources[value]) << value;
            EXPECT_EQ(made[0].destination, DST_MATRIX1 + slot);
        }
        previous = sources[value];
        EXPECT_EQ(router.routing().matrixSources[slot], previous);
    }
    previous = -1;
    for (int32_t value = 0; value < 36; ++value)
    {
        set(168 + 2 * slot, static_cast<float>(value) + 0.7f); // the integer part counts
        const auto cut = engine.ofKind(EngineCall::kDisconnect);
        const auto made = engine.ofKind(EngineCall::kConnect);
        expectEveryVoice(cut, "output cut");
        EXPECT_EQ(cut[0].source, SRC_MATRIX1 + slot);
        EXPECT_EQ(cut[0].destination, previous);
        // Entry 32 of the destination map is off, so that step only disconnects.
        if (destinations[value] < 0)
        {
            EXPECT_TRUE(made.empty());
        }
        else
        {
            expectEveryVoice(made, "output made");
            EXPECT_EQ(made[0].source, SRC_MATRIX1 + slot);
            EXPECT_EQ(made[0].destination, destinations[value]) << value;
        }
        previous = destinations[value];
        EXPECT_EQ(router.routing().matrixDestinations[slot], previous);
    }
}

// Out-of-range values behave differently on the two sides. A bad source is stored as 12 (off) and
// disconnects. A bad destination on id 170 (slot 1) is dropped with no engine call.
TEST_F(ParameterRouterTest, MatrixValuesOutOfRange)
{
    record.TRAPPE_MODUL = 1.0f;
    set(171, 20.0f); // slot 1 input: rewritten to "Off", disconnect only
    EXPECT_FLOAT_EQ(record.matrix[1].source, 12.0f);
    EXPECT_EQ(engine.ofKind(EngineCall::kDisconnect).size(), 32u);
    EXPECT_TRUE(engine.ofKind(EngineCall::kConnect).empty());

    set(173, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(record.matrix[2].source, 12.0f);

    for (float bad : {36.0f, -1.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()})
    {
        set(170, bad);
        EXPECT_TRUE(engine.calls.empty()) << bad; // nothing at all, not even a disconnect
    }
}

// Slot 2 is routed from the LFO to destination 11, then id 119 at 0 closes the gate. That releases
// both sides of all 8 slots for each of the 32 voices, 512 disconnects.
TEST_F(ParameterRouterTest, MatrixGateHoldsAndReappliesEveryRoute)
{
    record.TRAPPE_MODUL = 1.0f;
    set(172, 11.0f); // slot 2 -> cutoff
    set(173, 8.0f);  // slot 2 <- LFO
    set(119, 0.0f);
    // Both sides of every slot are released.
    EXPECT_EQ(engine.ofKind(EngineCall::kDisconnect).size(), 8u * 32u * 2u);
    EXPECT_EQ(router.routing().matrixDestinations[2], -1);
    EXPECT_EQ(router.routing().matrixSources[2], -1);

    set(172, 0.0f); // stored, not routed
    EXPECT_FLOAT_EQ(record.matrix[2].destination, 0.0f);
    EXPECT_TRUE(engine.calls.empty());

    set(119, 1.0f);
    std::vector<int32_t> reapplied;
    for (const auto& notice : host.editor)
        reapplied.push_back(notice.id);
    std::vector<int32_t> expected{119};
    for (int32_t id = 168; id <= 187; ++id)
        expected.push_back(id);
    EXPECT_EQ(std::vector<int32_t>(reapplied.end() - 21, reapplied.end()), expected);
    EXPECT_EQ(router.routing().matrixDestinations[2], DST_OSC1_FM);
    EXPECT_EQ(router.routing().matrixSources[2], SRC_LFO);
}

// Id 200 is track 1's destination and uses the same destination map as the matrix: 11 routes
// SRC_MOTION2 to the cutoff, and 32 is off.
TEST_F(ParameterRouterTest, CurveDestinationsRouteTheTrackOutput)
{
    set(200, 11.0f); // track 1 -> cutoff
    auto made = engine.ofKind(EngineCall::kConnect);
    expectEveryVoice(made, "curve");
    EXPECT_EQ(made[0].source, SRC_MOTION2);
    EXPECT_EQ(made[0].destination, DST_FILTER_CUTOFF);
    EXPECT_EQ(router.routing().curveDestinations[1], DST_FILTER_CUTOFF);

    set(200, 32.0f);
    const auto cut = engine.ofKind(EngineCall::kDisconnect);
    expectEveryVoice(cut, "curve off");
    EXPECT_EQ(cut[0].destination, DST_FILTER_CUTOFF);
    EXPECT_TRUE(engine.ofKind(EngineCall::kConnect).empty());
    EXPECT_EQ(router.routing().curveDestinations[1], -1);

    // Id 224 with a value past the map or NaN produces no engine call at all.
    for (float bad : {36.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        set(224, bad);
        EXPECT_TRUE(engine.calls.empty());
    }
}

// ---- motion tracks, formant and the rest ---------------------------------------

TEST_F(ParameterRouterTest, MotionTrackSettersWithClampedLoopPoints)
{
    // Each motion id reaches one setter with its track and, for loop points, which point, or -1
    // otherwise. Loop points are clamped to [-1, 1] before they are sent and written into
    // loopPoints.
    const struct
    {
        int32_t id;
        float value;
        const char* setter;
        int32_t track;
        int32_t which;
        float sent;
    } cases[] = {
        {201, 1.7f, "setMotionLoopPoint", 1, 0, 1.0f},
        {190, -3.0f, "setMotionLoopPoint", 0, 1, -1.0f},
        {226, 0.25f, "setMotionLoopPoint", 3, 1, 0.25f},
        {193, 0.7f, "setMotionLoop", 0, -1, 0.7f},
        {207, 0.3f, "setMotionSpeed", 1, -1, 0.3f},
        {220, 0.3f, "setMotionRead", 2, -1, 0.3f},
        {233, 0.75f, "setMotionRecord", 3, -1, 0.75f},
        {198, 0.6f, "setMotionAmount", 0, -1, 0.6f},
    };
    for (const auto& c : cases)
    {
        set(c.id, c.value);
        const auto calls = engine.setters(c.setter);
        ASSERT_EQ(calls.size(), 1u) << c.id;
        EXPECT_EQ(calls[0].index, c.track);
        EXPECT_EQ(calls[0].which, c.which);
        EXPECT_FLOAT_EQ(calls[0].value, c.sent) << c.id;
    }
    // Index is which * 4 + track: id 201 (track 1, point 0) fills index 1, id 190 (track 0, point
    // 1) fills index 4, and id 226 (track 3, point 1) fills index 7.
    EXPECT_FLOAT_EQ(loopPoints[1], 1.0f);
    EXPECT_FLOAT_EQ(loopPoints[4], -1.0f);
    EXPECT_FLOAT_EQ(loopPoints[7], 0.25f);
    EXPECT_FLOAT_EQ(record.curves[1].settings.start, 1.7f); // the record keeps what was set
}

TEST_F(ParameterRouterTest, MotionQuantizeSteps)
{
    // Only the whole part counts. For example, 3.5 selects entry 3, which is 8. Wholes 0, 8 and 9
    // give 0.
    const float expected[] = {0, 16, 12, 8, 6, 4, 3, 2, 0, 0};
    for (int32_t whole = 0; whole < 10; ++whole)
    {
        set(194, static_cast<float>(whole) + 0.5f);
        EXPECT_FLOAT_EQ(engine.setters("setMotionQuantize").at(0).value, expected[whole]) << whole;
    }
    // Id 230 with a negative, NaN or huge value sends quantize 0.
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f})
    {
        set(230, bad);
        EXPECT_FLOAT_EQ(engine.setters("setMotionQuantize").at(0).value, 0.0f) << bad;
    }
}

// Formant ids pass the value unchanged. Point ids carry their point index, 5 for ids 44/45, 0 for
// 153/154 and 4 for 161/162, and the others pass -1.
TEST_F(ParameterRouterTest, FormantSettersTakeTheArgument)
{
    const struct
    {
        int32_t id;
        const char* setter;
        int32_t index;
    } cases[] = {{44, "setFormantPointX", 5},
                 {45, "setFormantPointY", 5},
                 {46, "setFormantMix", -1},
                 {47, "setFormantResonance", -1},
                 {153, "setFormantPointX", 0},
                 {154, "setFormantPointY", 0},
                 {161, "setFormantPointX", 4},
                 {162, "setFormantPointY", 4},
                 {163, "setFormantLfoRate", -1},
                 {164, "setFormantLfoOn", -1},
                 {166, "setFormantOn", -1},
                 {167, "setMotionRecorderOn", -1}};
    for (const auto& c : cases)
    {
        set(c.id, 1.0f);
        const auto calls = engine.setters(c.setter);
        ASSERT_EQ(calls.size(), 1u) << c.id;
        EXPECT_EQ(calls[0].index, c.index) << c.id;
        EXPECT_FLOAT_EQ(calls[0].value, 1.0f);
    }
}

// Every id, including -3 and 234, gives exactly one editor notice with its own id. Only some ids
// also feed the motion recorders: 44, 45, 100 and 234 do not.
TEST_F(ParameterRouterTest, CommonStepsStoreNotifyAndFeedTheRecorder)
{
    const struct
    {
        int32_t id;
        bool fed;
    } cases[] = {{0, true},
                 {43, true},
                 {44, false},
                 {45, false},
                 {47, true},
                 {60, true},
                 {-3, true},
                 {100, false},
                 {234, false}};
    for (const auto& c : cases)
    {
        host.editor.clear();
        set(c.id, 0.25f);
        ASSERT_EQ(host.editor.size(), 1u);
        EXPECT_EQ(host.editor[0].id, c.id);
        EXPECT_EQ(engine.setters("feedMotionRecorders").size(), c.fed ? 1u : 0u) << c.id;
    }
    // VOLUME still holds 0.25 from the id 0 case, because no later case writes it.
    EXPECT_FLOAT_EQ(record.VOLUME, 0.25f);
}

// These ids produce one editor notice each and, at most, a feedMotionRecorders call, with no
// command or routing.
TEST_F(ParameterRouterTest, IdsWithoutMeaningReachOnlyTheEditor)
{
    const tarn::PresetRecord before = record;
    for (int32_t id : {300, 112, 184, 187, 199, 191, 248, -7})
    {
        host.editor.clear();
        set(id, 0.9f);
        EXPECT_EQ(host.editor.size(), 1u);
        for (const auto& call : engine.calls)
            EXPECT_TRUE(call.kind == EngineCall::kSetter && call.setter == "feedMotionRecorders") << id;
    }
    const tarn::PresetRecord after = record;
    // Only the spare float row 191 stores; the curve notifications and absent ids store nothing.
    EXPECT_FLOAT_EQ(after.curves[0].settings.spare3, 0.9f);
    // The curve points compare equal byte for byte, so none of these ids wrote into track 0's
    // points.
    EXPECT_EQ(std::memcmp(before.curves[0].points, after.curves[0].points, sizeof(before.curves[0].points)), 0);
}

// Ids 120 to 122 are handed to the host's applyPosition in call order, and no engine command is
// sent.
TEST_F(ParameterRouterTest, PositionParametersGoToTheHost)
{
    for (int32_t id : {120, 121, 122})
        set(id, 0.5f);
    EXPECT_EQ(host.positions, (std::vector<int32_t>{120, 121, 122}));
    EXPECT_TRUE(engine.ofKind(EngineCall::kCommand).empty());
}

// Sends NaN, ±1e30 and infinity to every id from -2 to 239, 968 calls in all, without clearing the
// recording. The checks then cover every call made.
TEST_F(ParameterRouterTest, NanAndHugeValuesIntoEveryIdStayHarmless)
{
    const float bad[] = {
        std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f, std::numeric_limits<float>::infinity()};
    for (float value : bad)
    {
        for (int32_t id = -2; id < 240; ++id)
            router.setParameter(id, value);
    }
    for (const auto& call : engine.ofKind(EngineCall::kCommand))
    {
        // However bad the input, a voice count command stays within 1 to 32.
        if (call.type == CMD_VOICE_COUNT)
        {
            EXPECT_GE(call.command.count, 1);
            EXPECT_LE(call.command.count, 32);
        }
    }
    for (const auto& call : engine.setters("setMotionLoopPoint"))
    {
        EXPECT_GE(call.value, -1.0f);
        EXPECT_LE(call.value, 1.0f);
    }
    // No connection is ever made with a negative source or destination.
    for (const auto& call : engine.ofKind(EngineCall::kConnect))
    {
        EXPECT_GE(call.source, 0);
        EXPECT_GE(call.destination, 0);
    }
}

} // namespace
