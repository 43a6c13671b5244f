/*
 * Sends engine commands through EngineHarness and reads the results from the command struct or
 * from the per-voice source ports. Covered are wave-width clamping, unknown codes, per-key and
 * channel aftertouch, controller smoothing, and the voice-number and keyboard-follow sources. The
 * Serialisation tests race a render thread against routing and note calls. They also count lock
 * acquisitions to show that a CTarn::CommandBatch takes the lock once for a run of calls and keeps
 * a render waiting until the batch ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/engine/EngineHarness.h"

using tarn::test::EngineHarness;

TEST(Commands, WaveCommandClampsAndWritesBackTheWidth)
{
    EngineHarness h;
    struct Case
    {
        float width;
        float stored;
    };
    // For all three oscillators the width is clamped to the range 0 to 0.99 and written back, so
    // 1.5 returns 0.99, -0.2 returns 0.0 and 0.4 is unchanged.
    for (const Case c : {Case{1.5f, 0.99f}, Case{-0.2f, 0.0f}, Case{0.4f, 0.4f}})
        for (int32_t type : {CMD_OSC1_WAVE, CMD_OSC2_WAVE, CMD_OSC3_WAVE})
        {
            h.command.voice = 40; // clamped to 31
            h.command.width = c.width;
            h.send(type);
            EXPECT_EQ(h.command.width, c.stored);
        }
}

TEST(Commands, UnknownCodesAndOutOfRangeFieldsAreHarmless)
{
    EngineHarness h;
    h.command.voice = -7;
    h.command.footage = 99;
    h.command.tuneIndex = 5000;
    h.command.slot = -3;
    // Unknown and negative codes, plus known codes carrying out-of-range voice, footage, tune
    // index and slot, pass when neither they nor the two blocks rendered after them crash.
    for (int32_t type : std::initializer_list<int32_t>{0,
                                                       10,
                                                       19,
                                                       99,
                                                       255,
                                                       277,
                                                       100000,
                                                       -1,
                                                       CMD_OSC1_RANGE,
                                                       CMD_OSC3_RANGE,
                                                       CMD_ENVELOPE,
                                                       CMD_MATRIX_AMOUNT,
                                                       CMD_MIXER_LEVEL,
                                                       CMD_SOFT_CLIP,
                                                       CMD_OSC_SYNC,
                                                       CMD_VOICE_PARAM_276})
        h.send(type);
    // Checks the other bound of the tune index on its own.
    h.command.tuneIndex = -5000;
    h.send(CMD_OSC2_RANGE);
    h.blocks(2);
    SUCCEED();
}

TEST(Commands, AftertouchReachesOnlyMatchingActiveVoices)
{
    EngineHarness h;
    h.voiceMode(KBD_POLY);
    h.noteOn(60);
    h.noteOn(64);
    h.blocks(1);
    // Note 64 reaches only the second key's voice, 2, so the first key's voice, 1, stays at 0.
    h.command.note = 64;
    h.command.pressure = 1.0f;
    h.send(CMD_AFTERTOUCH);
    h.blocks(1500);
    EXPECT_EQ(h->peekSourcePort(SRC_AFTERTOUCH, 1)->data[0], 0.0f);
    EXPECT_NEAR(h->peekSourcePort(SRC_AFTERTOUCH, 2)->data[0], 1.0f, 1e-4f);
    // Note -1 sends channel pressure, which reaches voice 1 as well.
    h.command.note = -1;
    h.command.pressure = 0.5f;
    h.send(CMD_AFTERTOUCH);
    h.blocks(1500);
    EXPECT_NEAR(h->peekSourcePort(SRC_AFTERTOUCH, 1)->data[0], 0.5f, 1e-4f);
}

// Channel pressure held before a key goes down is the pressure that key
// starts with, and a later key starts at the pressure held by then; a key's
// own pressure does not carry over to the next key.
TEST(Commands, ANewVoiceStartsAtTheChannelsPressure)
{
    EngineHarness h;
    h.voiceMode(KBD_POLY);
    h.command.note = -1;
    h.command.pressure = 0.7f;
    h.send(CMD_AFTERTOUCH);
    h.noteOn(60);
    h.blocks(1);
    EXPECT_NEAR(h->peekSourcePort(SRC_AFTERTOUCH, 1)->data[0], 0.7f, 1e-4f);

    // Per-key pressures on 60 come before and after a channel value of 0.4. Key 64 starts at 0.4,
    // so neither the earlier 0.7 nor the last per-key 1.0 carries over.
    h.command.note = 60;
    h.command.pressure = 0.2f;
    h.send(CMD_AFTERTOUCH);
    h.command.note = -1;
    h.command.pressure = 0.4f;
    h.send(CMD_AFTERTOUCH);
    h.command.note = 60;
    h.command.pressure = 1.0f;
    h.send(CMD_AFTERTOUCH);
    h.noteOn(64);
    h.blocks(1);
    EXPECT_NEAR(h->peekSourcePort(SRC_AFTERTOUCH, 2)->data[0], 0.4f, 1e-4f);
}

TEST(Commands, PerformanceControllersAreSmoothedTowardTheirTargets)
{
    EngineHarness h;
    h.command.wheel = 1.0f;
    h.send(CMD_EXPRESSION);
    h.command.bend = 1.0f;
    h.send(CMD_PITCH_BEND);
    // Expression arrives on SRC_FOOT from the command's wheel field, and its port is flagged
    // shared.
    const SignalPort* expression = h->peekSourcePort(SRC_FOOT, 0);
    const SignalPort* bend = h->peekSourcePort(SRC_PITCH_BEND, 5);
    EXPECT_EQ(expression->shared, 1);
    EXPECT_EQ(bend, h->peekSourcePort(SRC_PITCH_BEND, 0)); // one port for all voices
    h.blocks(1);
    // After one block the value has moved only part of the way toward the target of 1: above 0 and
    // below 0.5.
    const float firstExpression = expression->data[0];
    EXPECT_GT(firstExpression, 0.0f);
    EXPECT_LT(firstExpression, 0.5f);
    h.blocks(1500); // the controllers move once per block
    EXPECT_NEAR(expression->data[0], 1.0f, 1e-3f);
    EXPECT_NEAR(bend->data[0], 1.0f, 1e-3f);
}

TEST(Commands, VoiceNumberSpreadsAcrossTheVoiceCount)
{
    struct Case
    {
        int32_t voices;
        int32_t voice;
        float value;
    };
    // The expected values match (v / (count − 0.99) − 0.5) × 2, so voice 0 is -1 for any count and
    // voice 31 of 32 gives about 0.99935.
    for (const Case c : {Case{1, 0, -1.0f}, Case{32, 0, -1.0f}, Case{32, 31, (31.0f / 31.01f - 0.5f) * 2.0f}})
    {
        EngineHarness h;
        h.voiceCount(c.voices);
        h.blocks(1);
        EXPECT_FLOAT_EQ(h->peekSourcePort(SRC_VOICE_NUM, c.voice)->data[0], c.value);
    }
}

TEST(Commands, KeyboardFollowSourceFollowsTheGlidePosition)
{
    EngineHarness h;
    h.voiceMode(KBD_POLY);
    // The first key takes voice 1, and after one block its keyboard-follow port reads 1 for note
    // 95.
    h.noteOn(95);
    h.blocks(1);
    EXPECT_NEAR(h->peekSourcePort(SRC_KBD_FOLLOW, 1)->data[0], 1.0f, 1e-5f);
}

TEST(Serialisation, CommandsAndRoutingRaceCleanlyWithRendering)
{
    EngineHarness h;
    h.voiceMode(KBD_POLY);
    std::atomic<bool> stop{false};
    // Renders 256-frame calls without pause until told to stop, so any call below may land
    // mid-render.
    std::thread audio([&] {
        float left[256];
        float right[256];
        while (!stop.load())
        {
            int32_t count = 256;
            int32_t more = 0;
            h->renderReplacing(left, right, count, more);
        }
    });
    EngineCommand command;
    for (int32_t i = 0; i < 3000; ++i)
    {
        const int32_t v = i % kMaxVoices;
        h->connect(SRC_LFO, DST_OSC1_FM, v);
        h->connect(SRC_VELOCITY, DST_MATRIX1 + (i % 8), v);
        h->connect(SRC_MATRIX1 + (i % 8), DST_PAN, v);
        command.flag = NOTE_EVENT_ON;
        command.note = 40 + (i % 50);
        command.velocity = 90;
        h->handleEngineMessage(command, CMD_NOTE);
        command.count = 1 + (i % 32);
        // Every 97th pass sets the voice count to 1 + i % 32, which is somewhere from 1 to 32.
        if (i % 97 == 0)
            h->handleEngineMessage(command, CMD_VOICE_COUNT);
        command.arpOn = (i / 500) % 2;
        command.periodMs = 5.0f;
        h->handleEngineMessage(command, CMD_ARPEGGIATOR);
        h->disconnect(DST_OSC1_FM, SRC_LFO, v);
        // Removes the matrix routes made above, with -1 first in place of the destination and then
        // of the source.
        h->disconnect(-1, SRC_MATRIX1 + (i % 8), v);
        h->disconnect(DST_MATRIX1 + (i % 8), -1, v);
        command.flag = NOTE_EVENT_OFF;
        h->handleEngineMessage(command, CMD_NOTE);
        if (i % 1000 == 0)
        {
            // Changes the sample rate every 1000 passes: 48000 on multiples of 2000 and 44100 on
            // the others.
            command.sampleRate = i % 2000 == 0 ? 48000.0f : 44100.0f;
            h->handleEngineMessage(command, CMD_SAMPLE_RATE);
        }
    }
    stop = true;
    audio.join();
    // Each FM route is disconnected in the same pass that made it, so the route read back ends at
    // -1.
    EXPECT_EQ(h->getRoute(DST_OSC1_FM, 0, 0), -1);
}

// A batch takes the engine lock once for a run of calls from its thread and
// holds every other thread, a render included, off until it ends; without
// one, each call takes the lock by itself.
TEST(Serialisation, ACommandBatchTakesTheLockOnceAndHoldsOffOtherThreads)
{
    EngineHarness h;
    auto commandRun = [&h] {
        for (int32_t i = 0; i < 50; ++i)
        {
            h.noteOn(40 + i);
            h->connect(SRC_LFO, DST_OSC1_FM, i % kMaxVoices);
        }
    };
    // 50 notes plus 50 connects, each taking the lock by itself, give 100 acquisitions.
    uint64_t before = h->getLockAcquisitions();
    commandRun();
    EXPECT_EQ(h->getLockAcquisitions() - before, 100u);

    std::atomic<bool> rendered{false};
    std::thread audio;
    {
        CTarn::CommandBatch batch(*h);
        before = h->getLockAcquisitions();
        commandRun();
        EXPECT_EQ(h->getLockAcquisitions() - before, 0u);
        // The render thread starts inside the batch, and the 30 ms sleep gives it time to finish
        // if the lock were free.
        audio = std::thread([&] {
            float left[kBlockLength];
            float right[kBlockLength];
            int32_t count = kBlockLength;
            int32_t more = 0;
            h->renderReplacing(left, right, count, more);
            rendered = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(rendered.load()) << "a render ran inside the batch";
    }
    // Joined only after the batch's scope closes, because joining inside it would wait on a render
    // that cannot get the lock.
    audio.join();
    EXPECT_TRUE(rendered.load());
}
