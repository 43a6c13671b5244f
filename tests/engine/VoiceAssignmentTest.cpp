/*
 * Checks how the engine hands held notes to voices under each keyboard mode, and what note
 * commands, voice-count changes, reset and sample-rate changes do to voices. Notes go in through
 * the harness and are applied by flushNoteQueue or by rendering blocks. Tests then read each
 * voice's note, gate flags, state, velocity and glide position. A released voice keeps its note
 * negated, for example -60 after note 60. Clamping of notes and velocities, sample-and-hold draws
 * and glide timing are covered too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/tables/NoteFrequencyTable.h"
#include "tests/engine/EngineHarness.h"

using tarn::test::EngineHarness;

namespace {
// The voice that plays note, or -1.
int32_t voiceOf(CTarn& engine, int32_t note, int32_t voices)
{
    // Returns the first of the first `voices` voices playing the note. Released voices hold
    // negated notes, so they never match.
    for (int32_t v = 0; v < voices; ++v)
        if (engine.getVoiceNote(v) == note)
            return v;
    return -1;
}

struct PolyFixture
{
    PolyFixture()
    {
        h.voiceCount(4);
        h.voiceMode(KBD_POLY);
    }
    EngineHarness h;
};
} // namespace

TEST(VoiceAssignment, PolyRoundRobinAndStealing)
{
    PolyFixture f;
    auto& h = f.h;
    const int32_t notes[] = {60, 64, 67, 70};
    // Round robin starts at voice 1 and wraps around to voice 0 on the fourth note.
    const int32_t voices[] = {1, 2, 3, 0};
    for (int32_t i = 0; i < 4; ++i)
    {
        h.noteOn(notes[i]);
        h.blocks(1);
        EXPECT_EQ(voiceOf(*h, notes[i], 4), voices[i]) << notes[i];
        EXPECT_EQ(h->getVoiceGate(voices[i]), 1);
        EXPECT_EQ(h->getVoiceState(voices[i]), VOICE_ACTIVE);
    }
    // All four voices are busy. Note 72 takes voice 1, the earliest assigned, and note 74 takes
    // voice 2. Both stolen voices are flagged legato and retrigger.
    h.noteOn(72);
    h.noteOn(74);
    h->flushNoteQueue();
    EXPECT_EQ(voiceOf(*h, 72, 4), 1);
    EXPECT_EQ(voiceOf(*h, 74, 4), 2);
    EXPECT_EQ(h->getGate(1).legato, 1); // stolen, not started free
    EXPECT_EQ(h->getGate(1).retrigger, 1);
    // The held count includes the two notes whose voices were stolen: 4 + 2 = 6.
    EXPECT_EQ(h->getHeldCount(), 6);

    // Releasing a note that stole a voice hands the voice, ungated again, to
    // the lowest held note without one.
    h.noteOff(72);
    // Notes 60 and 64 lost their voices, so releasing 72 gives voice 1 to 60, at its table pitch
    // and with the gate open.
    h->flushNoteQueue();
    EXPECT_EQ(h->getVoiceNote(1), 60);
    EXPECT_EQ(h->getVoicePitch(1), NoteFrequencyTable[60]);
    EXPECT_EQ(h->getGate(1).gate, 1);
    EXPECT_EQ(h->getHeldCount(), 5);
}

TEST(VoiceAssignment, ReleasedVoicesGoIdleWithTheirVelocityCleared)
{
    PolyFixture f;
    auto& h = f.h;
    h.noteOn(60, 100);
    h.blocks(1);
    ASSERT_EQ(h->getVoiceState(1), VOICE_ACTIVE);
    // Velocity 100 appears on the velocity source as 100/127.
    EXPECT_FLOAT_EQ(h->peekSourcePort(SRC_VELOCITY, 1)->data[0], 100.0f / 127.0f);
    h.noteOff(60);
    h->flushNoteQueue();
    EXPECT_EQ(h->getVoiceNote(1), -60);
    EXPECT_EQ(h->getGate(1).gate, 0);
    EXPECT_EQ(h->getGate(1).release, 1);
    // Renders at most 50 blocks while the release runs out.
    for (int32_t i = 0; i < 50 && h->getVoiceState(1) == VOICE_ACTIVE; ++i)
        h.blocks(1);
    EXPECT_EQ(h->getVoiceState(1), VOICE_IDLE);
    EXPECT_EQ(h->peekSourcePort(SRC_VELOCITY, 1)->data[0], 0.0f);
    EXPECT_EQ(h->getVoiceVelocity(1), 0.0f);
}

TEST(VoiceAssignment, FirstFreeAndReuse)
{
    EngineHarness h; // first-free after init
    h.voiceCount(3);
    h.voiceMode(KBD_FIRST_FREE);
    for (int32_t n : {60, 62, 64})
        h.noteOn(n);
    h->flushNoteQueue();
    // Each new note takes the lowest-numbered free voice.
    EXPECT_EQ(voiceOf(*h, 60, 3), 0);
    EXPECT_EQ(voiceOf(*h, 62, 3), 1);
    EXPECT_EQ(voiceOf(*h, 64, 3), 2);
    h.noteOn(65); // none free: the last voice
    h->flushNoteQueue();
    EXPECT_EQ(voiceOf(*h, 65, 3), 2);
}

TEST(VoiceAssignment, ReuseTakesTheVoiceThatLastPlayedTheNote)
{
    EngineHarness h;
    h.voiceCount(3);
    h.voiceMode(KBD_REUSE);
    h.noteOn(60);
    h.noteOn(62);
    h.noteOff(62);
    h.noteOff(60);
    h.noteOn(62); // voice 1 last played 62, although voice 0 is free too
    h.noteOn(67); // a new note takes the first free voice
    h->flushNoteQueue();
    EXPECT_EQ(voiceOf(*h, 62, 3), 1);
    EXPECT_EQ(voiceOf(*h, 67, 3), 0);
}

TEST(VoiceAssignment, RandomTakesOnlyFreeVoices)
{
    EngineHarness h;
    h.voiceCount(8);
    h.voiceMode(KBD_RANDOM);
    std::vector<int32_t> seen;
    // Eight notes on eight voices must land on eight distinct voices.
    for (int32_t n = 60; n < 68; ++n)
    {
        h.noteOn(n);
        h->flushNoteQueue();
        const int32_t v = voiceOf(*h, n, 8);
        ASSERT_GE(v, 0);
        for (int32_t other : seen)
            ASSERT_NE(v, other);
        seen.push_back(v);
    }
    h.noteOn(70); // nothing free: no voice
    h->flushNoteQueue();
    EXPECT_EQ(voiceOf(*h, 70, 8), -1);
}

TEST(VoiceAssignment, UnisonTakesEveryVoice)
{
    EngineHarness h;
    h.voiceCount(6);
    h.voiceMode(KBD_LAST);
    // Six voices in KBD_LAST give mono style 1. Every one of them takes the note, voice 6 stays
    // unused, and a new note retunes all six.
    EXPECT_EQ(h->getMonoStyle(), 1);
    h.noteOn(60);
    h->flushNoteQueue();
    for (int32_t v = 0; v < 6; ++v)
        EXPECT_EQ(h->getVoiceNote(v), 60);
    EXPECT_LT(h->getVoiceNote(6), 0);
    h.noteOn(67);
    h->flushNoteQueue();
    for (int32_t v = 0; v < 6; ++v)
        EXPECT_EQ(h->getVoiceNote(v), 67);
}

TEST(VoiceAssignment, LowNotePriority)
{
    EngineHarness h;
    h.voiceCount(2);
    h.voiceMode(KBD_LOW);
    h.noteOn(60);
    h.noteOn(64); // higher: ignored, but held
    h->flushNoteQueue();
    EXPECT_EQ(h->getVoiceNote(0), 60);
    EXPECT_EQ(h->getVoiceNote(1), 60);
    h.blocks(1);
    h.noteOff(60);
    h->flushNoteQueue();
    // Releasing 60 moves both voices to the held note 64 with the gate still open and no
    // retrigger.
    EXPECT_EQ(h->getVoiceNote(0), 64);
    EXPECT_EQ(h->getVoiceNote(1), 64);
    EXPECT_EQ(h->getGate(0).gate, 1);
    EXPECT_EQ(h->getGate(0).retrigger, 0); // moved without a new gate
}

TEST(VoiceAssignment, HighNotePriority)
{
    EngineHarness h;
    h.voiceCount(2);
    h.voiceMode(KBD_HIGH);
    h.noteOn(60);
    h.noteOn(57); // not higher: ignored
    h->flushNoteQueue();
    EXPECT_EQ(h->getVoiceNote(0), 60);
    h.noteOn(64);
    h->flushNoteQueue();
    EXPECT_EQ(h->getVoiceNote(0), 64);
    // Note 57 never got a voice, so releasing it changes nothing. Releasing 64 returns both voices
    // to 60.
    h.noteOff(57);
    h.noteOff(64); // back to the highest held note without a voice
    h->flushNoteQueue();
    EXPECT_EQ(h->getVoiceNote(0), 60);
    EXPECT_EQ(h->getVoiceNote(1), 60);
}

TEST(VoiceAssignment, LegatoRetunesWithoutRegating)
{
    struct Case
    {
        int32_t legato;
        int32_t secondRetriggers;
    };
    // Legato 0 retriggers the second note, while modes 1 and 2 only retune it.
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 0}})
    {
        EngineHarness h;
        h.voiceCount(2);
        h.voiceMode(KBD_LAST, c.legato);
        h.noteOn(60);
        h.blocks(1);
        h.noteOn(62);
        h->flushNoteQueue();
        EXPECT_EQ(h->getVoiceNote(0), 62) << "legato " << c.legato;
        EXPECT_EQ(h->getGate(0).retrigger, c.secondRetriggers) << "legato " << c.legato;
        EXPECT_EQ(h->getGate(1).gate, 1);
    }
}

TEST(VoiceAssignment, VoiceCountChangeDropsEveryVoice)
{
    PolyFixture f;
    auto& h = f.h;
    h.noteOn(60);
    h.noteOn(64);
    h.blocks(1);
    // A count of 0 becomes 1 and 500 becomes 32. Any count change releases every playing voice.
    h.command.count = 0; // clamped to 1
    h.send(CMD_VOICE_COUNT);
    EXPECT_EQ(h->getVoiceCount(), 1);
    EXPECT_TRUE(h.playingVoices().empty());
    EXPECT_EQ(h->getGate(1).release, 1);
    h.command.count = 500;
    h.send(CMD_VOICE_COUNT);
    EXPECT_EQ(h->getVoiceCount(), 32);
}

TEST(VoiceAssignment, MonoStyleFollowsModeAndVoiceCount)
{
    EngineHarness h;
    h.voiceCount(3);
    h.voiceMode(KBD_POLY);
    EXPECT_EQ(h->getMonoStyle(), 1);
    // Raising the count to 8 keeps mono style 1. Only the next mode command recomputes it, and it
    // gives 0 for poly with 8 voices.
    h.voiceCount(8); // kept until the next mode command
    EXPECT_EQ(h->getMonoStyle(), 1);
    h.voiceMode(KBD_POLY);
    EXPECT_EQ(h->getMonoStyle(), 0);
    h.voiceMode(KBD_HIGH);
    EXPECT_EQ(h->getMonoStyle(), 1);
}

TEST(NoteCommands, ClampNoteAndVelocity)
{
    PolyFixture f;
    auto& h = f.h;
    // Note 10 is raised to 21 and note 200 is lowered to 127. The test expects velocity 127 to
    // read as 126/127 and velocity -4 to read as 0.
    h.noteOn(10, 127);
    h.noteOn(200, -4);
    h->flushNoteQueue();
    EXPECT_EQ(h->getVoiceNote(1), 21);
    EXPECT_FLOAT_EQ(h->getVoiceVelocity(1), 126.0f * 0.007874016f);
    EXPECT_EQ(h->getVoiceNote(2), 127);
    EXPECT_EQ(h->getVoiceVelocity(2), 0.0f);
}

TEST(NoteCommands, NoteOffOfNoteOneIsNotAllNotesOff)
{
    PolyFixture f;
    auto& h = f.h;
    h.noteOn(60);
    h.noteOn(64);
    // Note-off for note 1 releases nothing, while note -1 releases every voice.
    h.noteOff(1);
    h.blocks(1);
    EXPECT_EQ(h.playingVoices().size(), 2u);
    h.noteOff(-1);
    h.blocks(1);
    EXPECT_TRUE(h.playingVoices().empty());
}

TEST(NoteCommands, BurstOfNoteEventsLeavesNoStuckNote)
{
    EngineHarness h;
    h.voiceMode(KBD_POLY);
    // 128 note-ons then 128 note-offs before one block: far more than the queue holds.
    for (int32_t i = 0; i < 128; ++i)
        h.noteOn(21 + (i % 100));
    for (int32_t i = 0; i < 128; ++i)
        h.noteOff(21 + (i % 100));
    h.blocks(1);
    EXPECT_TRUE(h.playingVoices().empty());
    EXPECT_EQ(h->getHeldCount(), 0);
    for (int32_t v = 0; v < kMaxVoices; ++v)
        EXPECT_EQ(h->getVoiceGate(v), 0) << v;
}

TEST(NoteCommands, ResetReleasesEverything)
{
    PolyFixture f;
    auto& h = f.h;
    h.noteOn(60);
    h.blocks(1);
    // Reset leaves no playing voice after the next block.
    h->reset();
    h.blocks(1);
    EXPECT_TRUE(h.playingVoices().empty());
}

TEST(NoteCommands, SampleRateChangeKeepsNotesAndGates)
{
    PolyFixture f;
    auto& h = f.h;
    h.noteOn(60);
    h.blocks(2);
    ASSERT_EQ(h->getVoiceState(1), VOICE_ACTIVE);
    h.command.sampleRate = 48000.0f;
    h.send(CMD_SAMPLE_RATE);
    // The voice goes idle but keeps note 60 and an open gate, so the next block starts it again.
    EXPECT_EQ(h->getVoiceState(1), VOICE_IDLE);
    EXPECT_EQ(h->getVoiceNote(1), 60);
    EXPECT_EQ(h->getVoiceGate(1), 1);
    h.blocks(1); // the open gate starts the envelopes again
    EXPECT_EQ(h->getVoiceState(1), VOICE_ACTIVE);
}

TEST(SampleHold, EachVoiceStartDrawsANewPair)
{
    PolyFixture f;
    auto& h = f.h;
    // With the generator seeded at 0, 0, the first note draws a fixed value that is equal in both
    // readings. The next note's draw differs.
    h->randomPair().seed(0u, 0u);
    h.noteOn(60);
    h->flushNoteQueue();
    EXPECT_NEAR(h->getSampleHold(0, 1), 0.42265f, 1e-5f);
    EXPECT_EQ(h->getSampleHold(0, 1), h->getSampleHold(1, 1));
    h.noteOn(62);
    h->flushNoteQueue();
    EXPECT_NE(h->getSampleHold(0, 2), h->getSampleHold(0, 1));
}

TEST(Glide, ConstantRateInSemitones)
{
    EngineHarness h;
    h.voiceMode(KBD_POLY);
    h.command.glideMs = 100.0f;
    h.command.flag = 1;
    // Glide is on with a time of 100 ms.
    h.send(CMD_GLIDE);
    h.noteOn(60);
    h.blocks(1);
    h.noteOff(60);
    h.blocks(250); // a new chord starts after the chord window
    h.noteOn(72);  // glides from the previous chord's first note, 60
    h.blocks(1);
    const int32_t v = voiceOf(*h, 72, 32);
    ASSERT_GE(v, 0);
    // Counts blocks until voice v reaches 72. 12 semitones at 127 semitones per 2000 blocks is 12
    // × 2000 / 127 ≈ 188.98, which rounds up to 189.
    int32_t blocks = 1;
    while (h->getGlidePosition(v) < 72.0f && blocks < 1000)
    {
        h.blocks(1);
        ++blocks;
    }
    // 12 semitones at 127 semitones per 20 x 100 blocks.
    EXPECT_EQ(blocks, 189);
}

TEST(Glide, ZeroTimeJumps)
{
    EngineHarness h;
    h.voiceMode(KBD_POLY);
    h.command.glideMs = 0.0f;
    h.command.flag = 1;
    h.send(CMD_GLIDE);
    h.noteOn(40);
    h.blocks(1);
    // With a glide time of 0 the position equals the note after one block.
    EXPECT_EQ(h->getGlidePosition(1), 40.0f);
}

TEST(Glide, ChordNotesGlideFromTheChordsFirstNote)
{
    EngineHarness h;
    h.voiceMode(KBD_POLY);
    h.command.glideMs = 100.0f;
    h.command.flag = 1;
    h.send(CMD_GLIDE);
    h.noteOn(48);
    h.blocks(1);
    h.noteOn(55); // within the chord window: starts at 48
    h->flushNoteQueue();
    const int32_t v = voiceOf(*h, 55, 32);
    ASSERT_GE(v, 0);
    // A note inside the chord window starts its glide at the chord's first note, 48.
    EXPECT_EQ(h->getGlidePosition(v), 48.0f);
}
