/*
 * Tests for CMotionTrack, which records one parameter's movement into a shared curve of
 * kCurvePoints floats while a voice holds a note, and plays the curve back per voice. The fixture
 * places the curve between two kGuard-sized canary regions, so guardsIntact can detect writes
 * outside the curve, and wires one gate port per voice. block() mimics one engine block:
 * voiceUpdate for each voice with its state and the curve pointer, then processBlock, then
 * clearing retrigger. RecorderLog captures the start and stop callbacks. The last test repeats
 * recording through CTarn and checks the posted start and stop messages and the loop end written
 * to the loop-point array.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "engine/CTarn.h"
#include "engine/modules/modulation/CMotionTrack.h"
#include "tests/support/audio/AudioMeasure.h"

namespace {
constexpr int32_t kPoints = CMotionTrack::kCurvePoints;
// The playhead advances this many curve points per block at speed 1; for example, 384 points at
// speed 8 take 384 / 0.192 = 2000 blocks.
constexpr float kPointsPerBlock = 0.024f;
// Fills the guard regions; any other value found there means something wrote outside the curve.
constexpr float kCanary = 1234.5f;

struct RecorderLog : IAutomationRecorderEvent
{
    struct Stop
    {
        int32_t track;
        int32_t parameter;
        int32_t slot;
        float loopEnd;
    };
    void recordingStarted(int32_t track) override { started.push_back(track); }
    void recordingStopped(int32_t track, int32_t parameter, int32_t slot, float loopEnd) override
    {
        stopped.push_back({track, parameter, slot, loopEnd});
    }
    std::vector<int32_t> started;
    std::vector<Stop> stopped;
};

class MotionTrackTest : public ::testing::Test
{
protected:
    static constexpr int32_t kGuard = 64;

    void SetUp() override
    {
        storage.fill(kCanary);
        std::fill(curve(), curve() + kPoints, 0.0f);
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            gatePorts[v].kind = SignalPort::kGate;
            gatePorts[v].gate = &gates[v];
            track.connectGate(1, &gatePorts[v], v);
            states[v] = VOICE_IDLE;
        }
        // Voice 3's output, the voice that the playback tests gate.
        output = track.outputPort(3);
    }

    float* curve() { return storage.data() + kGuard; }
    bool guardsIntact() const
    {
        for (int32_t i = 0; i < kGuard; ++i)
            if (storage[static_cast<size_t>(i)] != kCanary
                || storage[storage.size() - 1 - static_cast<size_t>(i)] != kCanary)
                return false;
        return true;
    }

    void gateOn(int32_t v)
    {
        gates[v].gate = 1;
        states[v] = VOICE_ACTIVE;
    }
    // Lowering the gate leaves the voice state active; tests set it idle themselves when a voice
    // should stop.
    void gateOff(int32_t v) { gates[v].gate = 0; }

    // One engine block: voice updates, the track's block, then the one-block flags cleared.
    void block()
    {
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            message.voice = v;
            message.state = states[v];
            message.curve = curve();
            // Every voice gets an update each block, idle ones included, each carrying the same
            // curve pointer.
            track.voiceUpdate(message);
        }
        track.processBlock();
        for (auto& g : gates)
            g.retrigger = 0;
    }
    std::vector<float> play(int32_t blocks)
    {
        std::vector<float> out;
        for (int32_t b = 0; b < blocks; ++b)
        {
            block();
            out.push_back(output->first());
        }
        return out;
    }
    void rampCurve()
    {
        for (int32_t p = 0; p < kPoints; ++p)
            curve()[p] = static_cast<float>(p) / kPoints - 0.5f;
    }

    RecorderLog log;
    CMotionTrack track{&log, 2};
    std::array<float, kPoints + 2 * kGuard> storage{};
    VoiceGate gates[kMaxVoices];
    SignalPort gatePorts[kMaxVoices];
    int32_t states[kMaxVoices] = {};
    ModuleMessage message;
    SignalPort* output = nullptr;
};

// A slow sine around 0.5 with amplitude 0.4 and a period of 4000 blocks.
float movement(int32_t b) { return 0.5f + 0.4f * static_cast<float>(std::sin(2.0 * M_PI * b / 4000.0)); }
} // namespace

TEST_F(MotionTrackTest, RecordedMovementPlaysBack)
{
    track.setRecord(1.0f);
    // Arming sets state 1; the first block with a held gate turns it into 2, recording.
    EXPECT_EQ(track.getRecordState(), 1);
    gateOn(0);
    const int32_t silentBlocks = 2000; // about 2 s before the knob moves
    const int32_t blocks = 8000;
    for (int32_t b = 0; b < blocks; ++b)
    {
        if (b >= silentBlocks)
            track.offerParameter(12, movement(b));
        block();
        if (b == 0)
        {
            EXPECT_EQ(track.getRecordState(), 2);
        }
    }
    gateOff(0);
    block();
    // Voice 0 goes idle only after the block in which its gate fell.
    states[0] = VOICE_IDLE;

    ASSERT_EQ(log.started, std::vector<int32_t>{2});
    ASSERT_EQ(log.stopped.size(), 1u);
    EXPECT_EQ(log.stopped[0].track, 2);
    EXPECT_EQ(log.stopped[0].slot, 2);
    EXPECT_EQ(log.stopped[0].parameter, 12);
    // loopEnd maps the recorded length onto -1 to 1: 8000 blocks x 0.024 = 192 points, and 192 x 2
    // / 384 - 1 = 0.
    EXPECT_NEAR(log.stopped[0].loopEnd, blocks * kPointsPerBlock * 2.0f / kPoints - 1.0f, 0.01f);
    EXPECT_EQ(track.getRecordState(), 0);
    EXPECT_FLOAT_EQ(track.getLoopEnd(), log.stopped[0].loopEnd);

    // Before the first movement the curve holds the first value; after the
    // release it holds the last one.
    const int32_t firstMoved = static_cast<int32_t>(silentBlocks * kPointsPerBlock);
    for (int32_t p = 0; p < firstMoved; ++p)
        EXPECT_NEAR(curve()[p], movement(silentBlocks) - 0.5f, 1e-6f) << p;
    for (int32_t p = 200; p < kPoints; ++p)
        EXPECT_NEAR(curve()[p], movement(blocks - 1) - 0.5f, 0.01f) << p;

    // Playback on another voice follows the recorded movement.
    gateOn(3);
    gates[3].retrigger = 1;
    const std::vector<float> out = play(blocks - 100);
    // Playback is checked from 100 blocks after the movement starts, at every seventh block,
    // within 0.03.
    for (int32_t b = silentBlocks + 100; b < blocks - 100; b += 7)
        ASSERT_NEAR(out[static_cast<size_t>(b)], movement(b) - 0.5f, 0.03f) << b;
    EXPECT_TRUE(guardsIntact());
}

TEST_F(MotionTrackTest, SpeedScalesThePlaybackRate)
{
    rampCurve();
    for (const float speed : {0.125f, 1.0f, 8.0f})
    {
        SCOPED_TRACE(speed);
        track.setSpeed(speed);
        gateOn(3);
        gates[3].retrigger = 1;
        const std::vector<float> out = play(400);
        // The ramp turns positions into values: the slope is the speed.
        const float perBlock = (out[399] - out[0]) / 399.0f;
        EXPECT_NEAR(perBlock * kPoints, speed * kPointsPerBlock, speed * kPointsPerBlock * 0.01f);
        gateOff(3);
        block();
    }
}

TEST_F(MotionTrackTest, LoopsBetweenTheLoopPoints)
{
    rampCurve();
    track.setLoop(1);
    track.setLoopPoint(0, -0.5f);
    track.setLoopPoint(1, 0.5f);
    track.setSpeed(8.0f);
    gateOn(3);
    gates[3].retrigger = 1;
    const std::vector<float> out = play(6000);
    const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
    // Loop points map as (x + 1) / 2 x 384, so -0.5 and 0.5 become points 96 and 288.
    EXPECT_NEAR(*lo, 96.0f / kPoints - 0.5f, 0.002f);
    EXPECT_NEAR(*hi, 288.0f / kPoints - 0.5f, 0.002f);
    // 192 points at 0.192 points per block: one cycle every 1000 blocks.
    EXPECT_NEAR(audiomeasure::crossingFrequency(out, 0.0f, 1.0), 1.0 / 1000.0, 0.02 / 1000.0);
}

TEST_F(MotionTrackTest, HoldsAtTheEndWithoutLoop)
{
    rampCurve();
    track.setLoop(0);
    track.setSpeed(8.0f);
    gateOn(3);
    gates[3].retrigger = 1;
    std::vector<float> out = play(2500); // 384 points take 2000 blocks at speed 8
    // Without a loop the playhead stops on the last point, 383.
    EXPECT_FLOAT_EQ(out.back(), 383.0f / kPoints - 0.5f);
    EXPECT_FLOAT_EQ(out[2300], out.back());

    // With the loop end moved to 0.5, a retriggered voice holds at point 288 even though looping
    // is off.
    track.setLoopPoint(1, 0.5f);
    gates[3].retrigger = 1;
    out = play(2500);
    EXPECT_FLOAT_EQ(out.back(), 288.0f / kPoints - 0.5f);
}

TEST_F(MotionTrackTest, QuantiseStepsTheOutput)
{
    rampCurve();
    const struct
    {
        float steps;
        int32_t points;
    } cases[] = {{16.0f, 3}, {12.0f, 4}, {6.0f, 8}, {2.0f, 24}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.steps);
        track.setQuantize(c.steps);
        EXPECT_EQ(track.getQuantize(), c.steps);
        gateOn(3);
        gates[3].retrigger = 1;
        std::set<int32_t> held;
        // 16000 blocks at 0.024 points per block cover all 384 points once.
        for (const float v : play(16000))
        {
            const float point = (v + 0.5f) * kPoints;
            EXPECT_NEAR(point, std::round(point), 1e-3f);
            EXPECT_EQ(static_cast<int32_t>(std::lround(point)) % c.points, 0) << point;
            held.insert(static_cast<int32_t>(std::lround(point)));
        }
        EXPECT_EQ(static_cast<int32_t>(held.size()), kPoints / c.points);
    }
}

TEST_F(MotionTrackTest, RecordingToTheEndOfTheCurveStaysInside)
{
    track.setRecord(1.0f);
    gateOn(0);
    for (int32_t b = 0; b < 16100; ++b)
    {
        // The value changes only in the last blocks, when the curve end has been reached; point
        // 383 keeps 0.25 and loopEnd is exactly 1.
        track.offerParameter(40, b < 15990 ? 0.25f : 0.75f);
        block();
    }
    ASSERT_EQ(log.stopped.size(), 1u);
    EXPECT_FLOAT_EQ(log.stopped[0].loopEnd, 1.0f);
    EXPECT_EQ(log.stopped[0].parameter, 40);
    EXPECT_FLOAT_EQ(curve()[383], 0.25f - 0.5f);
    EXPECT_TRUE(guardsIntact());
    // The write sequence is expected to be even once recording has stopped, and to have advanced
    // more than 380 times.
    EXPECT_EQ(track.curveWriteSequence() % 2, 0u);
    EXPECT_GT(track.curveWriteSequence(), 380u);
}

TEST_F(MotionTrackTest, ArmingAndReleasingWithoutARecordingChangesNothing)
{
    rampCurve();
    gateOn(5);
    gateOn(3);
    play(3000); // voice 3 plays; voice 5 holds its note
    // Arming happens while voice 5 already holds its note, so no recording starts, and releasing
    // that note must neither write the curve nor report a stop.
    track.setRecord(1.0f);
    track.offerParameter(3, 0.9f);
    block();
    gateOff(5);
    block();
    for (int32_t p = 0; p < kPoints; ++p)
        ASSERT_FLOAT_EQ(curve()[p], static_cast<float>(p) / kPoints - 0.5f) << p;
    EXPECT_TRUE(log.started.empty());
    EXPECT_TRUE(log.stopped.empty());
    EXPECT_FLOAT_EQ(track.getLoopEnd(), 1.0f);
}

TEST_F(MotionTrackTest, PlayheadsShiftEveryHistoryInterval)
{
    rampCurve();
    track.setSampleRate(44100.0f); // 200 blocks
    gateOn(3);
    gates[3].retrigger = 1;
    play(200);
    // The playheads-changed flag rises only on block 201, after 200 blocks have passed.
    EXPECT_EQ(track.playheadsChangedFlag(), 0);
    play(1);
    EXPECT_EQ(track.playheadsChangedFlag(), 1);
    // kPlayheads entries per voice; heads[0] is the newest position and each interval shifts it
    // into heads[1].
    const float* heads = track.getPlayheads() + 3 * CMotionTrack::kPlayheads;
    EXPECT_EQ(heads[0], std::floor(201 * kPointsPerBlock));
    play(201);
    EXPECT_EQ(heads[1], std::floor(201 * kPointsPerBlock));
    EXPECT_EQ(heads[0], std::floor(402 * kPointsPerBlock));
}

TEST_F(MotionTrackTest, ExtremeSettingsNeverLeaveTheCurve)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    rampCurve();
    // A NaN point in the curve must not reach the output.
    curve()[17] = nan;
    track.setLoop(1);
    const float loopValues[] = {-1e9f, 1e9f, nan, inf, -inf, 0.999999f, -1.0f};
    const float speeds[] = {1e30f, inf, -1.0f, nan, 1e-30f, 8.0f};
    const float quantise[] = {0.0f, 1000.0f, -5.0f, nan, 0.5f, 16.0f};
    int32_t round = 0;
    for (const float a : loopValues)
        for (const float s : speeds)
        {
            track.setLoopPoint(0, a);
            // The end loop value is offset by three so that each round pairs different start and
            // end values.
            track.setLoopPoint(1, loopValues[(round + 3) % 7]);
            track.setSpeed(s);
            track.setQuantize(quantise[round % 6]);
            // Every fifth round also sets the amount to NaN.
            track.setAmount(round % 5 == 0 ? nan : 1.0f);
            gateOn(3);
            gates[3].retrigger = round % 2;
            const std::vector<float> out = play(30);
            ASSERT_TRUE(audiomeasure::allFinite(out.data(), 30)) << a << " " << s;
            EXPECT_GE(track.getLoopStart(), -1.0f);
            EXPECT_LE(track.getLoopEnd(), 1.0f);
            EXPECT_GE(track.getPosition(3), 0.0f);
            // The position must stay within 0 to kPoints whatever the settings.
            EXPECT_LE(track.getPosition(3), static_cast<float>(kPoints));
            ++round;
        }
    EXPECT_TRUE(guardsIntact());
}

TEST(MotionTrackEngine, RecordingPostsStartedAndStoppedMessagesAndTheLoopEnd)
{
    CTarn engine;
    EngineCommand command;
    command.count = 2;
    ASSERT_EQ(engine.init(command), 0);
    command.sampleRate = 44100.0f;
    engine.handleEngineMessage(command, CMD_SAMPLE_RATE);
    std::array<float, kPoints> curve{};
    float loopPoints[8] = {};
    engine.setCurveLoopPoints(loopPoints);
    engine.setMotionCurve(1, curve.data());
    engine.setMotionRecorderOn(1.0f);
    // Recording needs both the global recorder switch and track 1 armed.
    engine.setMotionRecord(1, 1.0f);
    EXPECT_EQ(engine.getMotionRecordState(1), 1);

    float left[kBlockLength];
    float right[kBlockLength];
    command.flag = NOTE_EVENT_ON;
    command.note = 60;
    command.velocity = 100;
    engine.handleEngineMessage(command, CMD_NOTE);
    for (int32_t b = 0; b < 5000; ++b)
    {
        if (b == 10)
            engine.feedMotionRecorders(7, 0.8f);
        engine.renderBlock(left, right);
    }
    EXPECT_EQ(engine.getMotionRecordState(1), 2);
    command.flag = NOTE_EVENT_OFF;
    engine.handleEngineMessage(command, CMD_NOTE);
    engine.renderBlock(left, right);
    EXPECT_EQ(engine.getMotionRecordState(1), 0);

    int32_t message[4] = {};
    ASSERT_TRUE(engine.messageQueue().pop(message));
    // Each message has four ints: the kind, track 1, and for a stop the parameter 7.
    EXPECT_EQ(std::vector<int32_t>(message, message + 4), (std::vector<int32_t>{CTarn::MOTION_MSG_STARTED, 1, 0, 0}));
    ASSERT_TRUE(engine.messageQueue().pop(message));
    EXPECT_EQ(std::vector<int32_t>(message, message + 4), (std::vector<int32_t>{CTarn::MOTION_MSG_STOPPED, 1, 7, 0}));
    EXPECT_FALSE(engine.messageQueue().pop(message));
    // 5000 blocks x 0.024 = 120 points, and 120 x 2 / 384 - 1 = -0.375.
    EXPECT_NEAR(loopPoints[5], 5000 * kPointsPerBlock * 2.0f / kPoints - 1.0f, 0.01f);
    // The single offered value fills the curve before and after the point where it was offered:
    // 0.8 - 0.5 = 0.3.
    EXPECT_NEAR(curve[100], 0.3f, 1e-6f);
    EXPECT_NEAR(curve[383], 0.3f, 1e-6f);
}
