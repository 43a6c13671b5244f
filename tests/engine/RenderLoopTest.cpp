/*
 * Checks the engine's output paths and shared tables. It covers the A440 reference tone's pitch,
 * level and purity, and how the renderReplacing and renderAccumulating pull entries split host
 * requests into engine blocks. It also covers the external-input FIFO with its start-up delay and
 * oversized pushes, the note-frequency, semitone, sine and tan tables, and the voice spread's
 * panning. Most tests drive the engine through EngineHarness; one builds a bare CTarn that is
 * never initialised.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/tables/NoteFrequencyTable.h"
#include "tests/engine/EngineHarness.h"
#include "tests/support/audio/AudioMeasure.h"

using tarn::test::EngineHarness;
using namespace audiomeasure;

TEST(ReferenceTone, IsA440SineOfQuarterPeakOnBothChannels)
{
    EngineHarness h;
    h.command.flag = 1;
    h.send(CMD_A440);
    std::vector<float> left;
    std::vector<float> right;
    // 44100 samples at 44100 Hz is one second of tone, long enough for the zero-crossing count to
    // hold the pitch within 0.005 Hz.
    h.render(left, right, 44100, 512);

    EXPECT_NEAR(crossingFrequency(left, 0.0f, 44100.0), 440.0, 0.005);
    EXPECT_NEAR(peakLevel(left), 0.25f, 0.0005f);
    EXPECT_NEAR(peakLevel(right), 0.25f, 0.0005f);
    // Both channels must carry exactly the same samples.
    EXPECT_EQ(left, right);
    const double fundamental = toDb(magnitudeAt(left, 44100.0, 440.0));
    // Harmonics 2 to 8 must each sit more than 70 dB below the fundamental.
    for (int32_t harmonic = 2; harmonic <= 8; ++harmonic)
        EXPECT_LT(toDb(magnitudeAt(left, 44100.0, 440.0 * harmonic)) - fundamental, -70.0) << "harmonic " << harmonic;
}

TEST(ReferenceTone, KeepsItsPitchAtOtherRates)
{
    EngineHarness h;
    h.command.sampleRate = 96000.0f;
    h.send(CMD_SAMPLE_RATE);
    h.command.flag = 1;
    h.send(CMD_A440);
    std::vector<float> left;
    std::vector<float> right;
    // 96000 samples is again one second, so the pitch is measured to the same precision as at
    // 44100 Hz.
    h.render(left, right, 96000, 256);
    EXPECT_NEAR(crossingFrequency(left, 0.0f, 96000.0), 440.0, 0.005);
}

TEST(RenderEntries, DeliverAtMostOneBlockPerCall)
{
    EngineHarness h;
    std::vector<float> left(100);
    std::vector<float> right(100);
    // A request for 100 samples is met as 44, 44 and 12, because each call renders at most one
    // engine block.
    const std::vector<int32_t> expected = {44, 44, 12};
    int32_t done = 0;
    for (int32_t want : expected)
    {
        int32_t count = 100 - done;
        int32_t more = -1;
        h->renderReplacing(left.data() + done, right.data() + done, count, more);
        EXPECT_EQ(count, want);
        done += count;
        // more stays 0 while each call ends on a block boundary, and becomes 1 after the last
        // call, which used only part of a fresh block.
        EXPECT_EQ(more, done == 100 ? 1 : 0) << "after " << done; // 32 samples left over
    }
    EXPECT_EQ(done, 100);
}

TEST(RenderEntries, ZeroRequestRendersNothing)
{
    EngineHarness h;
    float left[4] = {1, 1, 1, 1};
    float right[4] = {1, 1, 1, 1};
    int32_t count = 0;
    int32_t more = -1;
    h->renderReplacing(left, right, count, more);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(more, 0);
    // With a count of 0 the caller's buffers keep their values.
    EXPECT_EQ(left[0], 1.0f);
}

TEST(RenderEntries, OutputIsIndependentOfHostBlockSize)
{
    std::vector<float> reference;
    // Host block 1 makes one call per sample, 37 splits engine blocks unevenly, and 64 and 512
    // each span several blocks; every size must give the same samples as the first.
    for (int32_t hostBlock : {1, 37, 64, 512})
    {
        EngineHarness h;
        h.command.flag = 1;
        h.send(CMD_A440);
        std::vector<float> left;
        std::vector<float> right;
        h.render(left, right, 3000, hostBlock);
        if (reference.empty())
            reference = left;
        else
            EXPECT_EQ(left, reference) << "host block " << hostBlock;
    }
}

TEST(RenderEntries, AccumulatingAddsToTheCallersBuffers)
{
    EngineHarness replacing;
    EngineHarness accumulating;
    for (auto* h : {&replacing, &accumulating})
    {
        h->command.flag = 1;
        h->send(CMD_A440);
    }
    // The accumulating buffers start at 0.5, so every sample must come out as the replacing
    // engine's value plus 0.5.
    std::vector<float> l1(44, 0.0f), r1(44, 0.0f), l2(44, 0.5f), r2(44, 0.5f);
    int32_t count = 44;
    int32_t more = 0;
    replacing->renderReplacing(l1.data(), r1.data(), count, more);
    count = 44;
    accumulating->renderAccumulating(l2.data(), r2.data(), count, more);
    ASSERT_EQ(count, 44);
    for (int32_t k = 0; k < 44; ++k)
    {
        EXPECT_FLOAT_EQ(l2[k], l1[k] + 0.5f);
        EXPECT_FLOAT_EQ(r2[k], r1[k] + 0.5f);
    }
}

TEST(RenderEntries, MonoOutputNeverWritesTheRightBuffer)
{
    // One output channel, passed to init through command.count.
    EngineHarness h(1);
    h.command.flag = 1;
    h.send(CMD_A440);
    std::vector<float> left(200, 0.0f);
    // The right buffer is prefilled with 7 as a marker that any write would change.
    std::vector<float> right(200, 7.0f);
    int32_t done = 0;
    while (done < 200)
    {
        int32_t count = 200 - done;
        int32_t more = 0;
        h->renderReplacing(left.data() + done, right.data() + done, count, more);
        done += count;
    }
    // The left channel must still carry the tone, whose peak is 0.25.
    EXPECT_GT(peakLevel(left), 0.2f);
    for (float v : right)
        ASSERT_EQ(v, 7.0f);
}

TEST(RenderEntries, UninitialisedEngineDeliversSilence)
{
    CTarn engine;
    std::vector<float> left(100, 3.0f);
    std::vector<float> right(100, 3.0f);
    int32_t done = 0;
    // The cap on calls keeps the loop finite if the uninitialised engine writes nothing.
    for (int32_t calls = 0; done < 100 && calls < 10; ++calls)
    {
        int32_t count = 100 - done;
        int32_t more = 0;
        engine.renderReplacing(left.data() + done, right.data() + done, count, more);
        done += count;
    }
    EXPECT_EQ(done, 100);
    for (int32_t i = 0; i < 100; ++i)
    {
        ASSERT_EQ(left[static_cast<size_t>(i)], 0.0f);
        ASSERT_EQ(right[static_cast<size_t>(i)], 0.0f);
    }
    // Routing is refused with 1 before init.
    EXPECT_EQ(engine.connect(SRC_LFO, DST_PAN, 0), 1);
    EngineCommand command;
    // These last two calls carry no expectation; the test only needs them to return.
    engine.handleEngineMessage(command, CMD_NOTE);
    float block[kBlockLength] = {};
    engine.renderBlock(block, block);
}

TEST(ExternalInput, SilentBeforeFirstPushThenTwoBlocksLate)
{
    EngineHarness h;
    const SignalPort* port = h->peekSourcePort(SRC_EXT_IN, 0);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->controlRate, 0);
    // With nothing pushed, three blocks leave the port at zero.
    h.blocks(3);
    for (int32_t k = 0; k < kBlockLength; ++k)
        ASSERT_EQ(port->data[k], 0.0f);

    // Stereo input is mixed to mono; it arrives after the 88 samples of start-up silence.
    std::vector<float> left(kBlockLength, 0.5f);
    std::vector<float> right(kBlockLength, 0.25f);
    // The first two pushes wait behind two blocks of start-up silence, so the port reads zero for
    // the next two blocks.
    h->pushAudioInput(left.data(), right.data(), kBlockLength);
    h.blocks(1);
    EXPECT_EQ(port->data[0], 0.0f);
    h->pushAudioInput(left.data(), right.data(), kBlockLength);
    h.blocks(1);
    EXPECT_EQ(port->data[0], 0.0f);
    h->pushAudioInput(left.data(), nullptr, kBlockLength);
    h.blocks(1);
    // 0.375 is (0.5 + 0.25) / 2, the average of the two pushed channels.
    EXPECT_FLOAT_EQ(port->data[0], 0.375f);
    EXPECT_FLOAT_EQ(port->data[kBlockLength - 1], 0.375f);
    // Starved, the port repeats its last block (the next waiting block is the mono one).
    h.blocks(1);
    EXPECT_FLOAT_EQ(port->data[0], 0.375f);
    h.blocks(1);
    // The third push, left channel only with right null, comes through at 0.5, the left value
    // unchanged.
    EXPECT_FLOAT_EQ(port->data[0], 0.5f);
    h.blocks(1);
    EXPECT_FLOAT_EQ(port->data[0], 0.5f);
    EXPECT_FLOAT_EQ(port->data[-1], 0.5f);
}

TEST(ExternalInput, OversizedPushesNeverOverflowTheFifo)
{
    EngineHarness h;
    // Each push is three times the FIFO capacity and is repeated four times; then comes a push
    // with a negative count.
    std::vector<float> huge(3 * CTarn::kInputCapacity, 0.125f);
    for (int32_t round = 0; round < 4; ++round)
        h->pushAudioInput(huge.data(), huge.data(), static_cast<int32_t>(huge.size()));
    h->pushAudioInput(huge.data(), nullptr, -5);
    h.blocks(3);
    const SignalPort* port = h->peekSourcePort(SRC_EXT_IN, 0);
    // The two silent start-up blocks were kept, then the input that fitted.
    EXPECT_FLOAT_EQ(port->data[0], 0.125f);
}

TEST(Tables, NoteFrequenciesAreTruncatedEqualTemperament)
{
    // Notes below 21 hold 1.0 rather than a pitch.
    for (int32_t n = 0; n < 21; ++n)
        EXPECT_EQ(NoteFrequencyTable[n], 1.0f);
    for (int32_t n = 21; n < kNoteFrequencyCount; ++n)
    {
        const double exact = 440.0 * std::pow(2.0, (n - 69) / 12.0);
        const bool rounded = n == 108 || n == 110 || n == 115 || n == 120;
        // Most entries are the equal-temperament value truncated to cents; the four listed notes
        // are rounded instead. For example, note 60 is exactly about 261.6256 Hz, which truncates
        // to 261.62.
        const double cents = rounded ? std::round(exact * 100.0) : std::floor(exact * 100.0 + 1e-7);
        EXPECT_FLOAT_EQ(NoteFrequencyTable[n], static_cast<float>(cents / 100.0)) << "note " << n;
    }
    EXPECT_EQ(NoteFrequencyTable[60], 261.62f);
    EXPECT_EQ(NoteFrequencyTable[69], 440.0f);
    EXPECT_EQ(NoteFrequencyTable[127], 12543.85f);
    // Entry 128 lies past the last MIDI note and holds zero.
    EXPECT_EQ(NoteFrequencyTable[128], 0.0f);
}

TEST(Tables, SharedTablesHoldTheirRanges)
{
    SemitoneTable semitones;
    // With the semitone ratio, index 120 is unity and every 12 steps double the value: 132 gives
    // 2, 108 gives 0.5, 240 gives 2^10 and 0 gives 2^-10.
    ASSERT_EQ(semitones.build(std::pow(2.0, 1.0 / 12.0)), 0);
    EXPECT_FLOAT_EQ(semitones.data[120], 1.0f);
    EXPECT_FLOAT_EQ(semitones.data[132], 2.0f);
    EXPECT_FLOAT_EQ(semitones.data[108], 0.5f);
    EXPECT_NEAR(semitones.data[240], 1024.0f, 0.01f);
    EXPECT_NEAR(semitones.data[0], 1.0f / 1024.0f, 1e-7f);
    SineTable sine;
    ASSERT_EQ(sine.build(), 0);
    // Index 8192 repeats index 0, and 2048, a quarter of the way, is the peak, so one cycle spans
    // 8192 entries.
    EXPECT_EQ(sine.data[8192], sine.data[0]);
    EXPECT_NEAR(sine.data[2048], 1.0f, 1e-6f);
    TanTable tan;
    ASSERT_EQ(tan.build(), 0);
    EXPECT_NEAR(tan.data[8191], 5215.0f, 2.0f);
    semitones.release();
    sine.release();
    tan.release();
}

TEST(ReferenceTone, PhaseWrapStaysInsideTheTableAtAnyRate)
{
    // Below 440 Hz of sample rate one step spans more than the whole table.
    for (float rate : {300.0f, 440.0f, 881.0f, 192000.0f})
    {
        EngineHarness h;
        h.command.sampleRate = rate;
        h.send(CMD_SAMPLE_RATE);
        h.command.flag = 1;
        h.send(CMD_A440);
        std::vector<float> left;
        std::vector<float> right;
        h.render(left, right, 4000, 100);
        // The tone peaks at 0.25, so a non-finite value or one beyond 0.2501 at any of these rates
        // fails the check.
        for (float v : left)
            ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 0.2501f) << rate;
    }
}

// The voice spread pans each voice a little to one side or the other of the
// centre: eight notes of one octave (no note a harmonic of another), each on
// a voice of its own, lean both ways and none further than the spread allows.
TEST(VoiceSum, TheVoiceSpreadPansVoicesToBothSidesOfTheCentre)
{
    constexpr float kSpread = 0.1f; // no fixed detune pattern, so every voice plays its note
    for (const bool command : {false, true})
    {
        // Made at init with the spread of each voice's own random value.
        const double widest = command ? 0.1 * kSpread + 0.01 : 0.11;
        // This bounds the level ratio between the channels, with gains of 0.5 plus and minus
        // widest. At init, widest is 0.11, giving about 3.9 dB. After the command it is 0.1 × 0.1
        // + 0.01 = 0.02, giving about 0.70 dB.
        const double widestDb = 20.0 * std::log10((0.5 + widest) / (0.5 - widest));
        EngineHarness h;
        h.plainPatch(1.0f, 0.0f, 2000.0f);
        h.voiceCount(8);
        h.voiceMode(KBD_POLY);
        if (command)
        {
            h.command.tune = kSpread;
            h.send(CMD_VOICE_SPREAD);
        }
        for (int32_t note = 60; note < 68; ++note)
            h.noteOn(note);
        std::vector<float> left;
        std::vector<float> right;
        // The first 4096 samples, covering the attack, are rendered and then dropped, leaving
        // exactly one second to measure.
        h.render(left, right, 44100 + 4096, 512);
        left.erase(left.begin(), left.begin() + 4096);
        right.erase(right.begin(), right.begin() + 4096);
        int32_t leftward = 0;
        int32_t rightward = 0;
        for (int32_t note = 60; note < 68; ++note)
        {
            const double hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
            // A positive lean means louder on the right, measured at each note's own frequency.
            const double leanDb = 20.0 * std::log10(magnitudeAt(right, 44100.0, hz) / magnitudeAt(left, 44100.0, hz));
            EXPECT_LE(std::fabs(leanDb), widestDb + 0.05) << note;
            // Leans within 0.01 dB of zero count as centred and fall on neither side.
            leftward += leanDb < -0.01 ? 1 : 0;
            rightward += leanDb > 0.01 ? 1 : 0;
        }
        EXPECT_GE(leftward, 2) << (command ? "after the spread command" : "after init");
        EXPECT_GE(rightward, 2) << (command ? "after the spread command" : "after init");
    }
}
