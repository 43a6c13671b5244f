/*
 * Drives the engine's arpeggiator through EngineHarness. startArpeggiator fills the harness
 * command and sends CMD_ARPEGGIATOR, and the keys go down through noteOn. played() then steps one
 * block at a time and logs a note each time a different single voice starts sounding. The tests
 * compare the logged sequences with the expected order for each mode, the step spacing in blocks,
 * both hold styles, octave folding, voice clearing on switch-on and the tempo-synced period.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/engine/EngineHarness.h"

using tarn::test::EngineHarness;

namespace {
// A short free-running period, so a whole sequence plays within a few hundred blocks; tempoSync is
// cleared below so this value applies.
constexpr float kPeriodMs = 10.0f;

// Mode values, as the cases below name them, are 0 up, 1 down, 2 up-down, 3 random and 4 as
// played; hold 1 latches notes and hold 2 keeps a chord.
struct ArpSettings
{
    int32_t mode = 0;
    int32_t octaves = 1;
    int32_t repeats = 1;
    int32_t hold = 0;
};

void startArpeggiator(EngineHarness& h, const ArpSettings& s)
{
    h.voiceMode(KBD_POLY);
    h.command.arpOn = 1;
    h.command.arpHold = s.hold;
    h.command.tempoSync = 0;
    h.command.periodMs = kPeriodMs;
    h.command.arpOctaves = s.octaves;
    h.command.arpRepeats = s.repeats;
    h.command.arpMode = s.mode;
    h.send(CMD_ARPEGGIATOR);
}

// The single sounding voice, or -1 when none or several sound.
int32_t soundingVoice(EngineHarness& h)
{
    const auto voices = h.playingVoices();
    // Returning -1 while two voices overlap keeps played() from logging a step until the old voice
    // has gone quiet.
    return voices.size() == 1 ? voices[0] : -1;
}

// Notes in the order they start over the next blocks. In polyphonic mode every
// step takes the next voice, so a repeated note shows as a change of voice.
std::vector<int32_t> played(EngineHarness& h, int32_t count)
{
    std::vector<int32_t> notes;
    int32_t last = soundingVoice(h);
    // The block cap ends the loop if the arpeggiator stalls, so the test fails on a short list
    // instead of hanging.
    for (int32_t block = 0; block < 100000 && static_cast<int32_t>(notes.size()) < count; ++block)
    {
        h.blocks(1);
        const int32_t now = soundingVoice(h);
        // A move to -1 is skipped, and any other change of voice logs the new voice's note once.
        if (now != last && now >= 0)
            notes.push_back(h->getVoiceNote(now));
        last = now;
    }
    return notes;
}

} // namespace

TEST(Arpeggiator, OrderPerMode)
{
    struct Case
    {
        const char* name;
        ArpSettings settings;
        std::vector<int32_t> keys;
        std::vector<int32_t> expected;
    };
    // With 2 octaves, up plays 60 64 67, then 72 76 79, then wraps to 60. With 2 repeats, each
    // octave's pass plays twice. Up-down turns at 67 and 60 without repeating them. As played
    // keeps the key order 67 60 64.
    const std::vector<Case> cases = {
        {"up, 2 octaves", {0, 2, 1, 0}, {60, 64, 67}, {60, 64, 67, 72, 76, 79, 60, 64}},
        {"up, 2 repeats", {0, 2, 2, 0}, {60, 64, 67}, {60, 64, 67, 60, 64, 67, 72, 76, 79, 72, 76, 79, 60}},
        {"down, 2 octaves", {1, 2, 1, 0}, {60, 64, 67}, {79, 76, 72, 67, 64, 60, 79}},
        {"up-down", {2, 1, 1, 0}, {60, 64, 67}, {60, 64, 67, 64, 60, 64, 67, 64, 60}},
        {"as played", {4, 1, 1, 0}, {67, 60, 64}, {67, 60, 64, 67, 60}},
    };
    for (const Case& c : cases)
    {
        EngineHarness h;
        startArpeggiator(h, c.settings);
        for (int32_t k : c.keys)
            h.noteOn(k);
        EXPECT_EQ(played(h, static_cast<int32_t>(c.expected.size())), c.expected) << c.name;
    }
}

TEST(Arpeggiator, RandomStaysWithinTheHeldNotes)
{
    EngineHarness h;
    startArpeggiator(h, {3, 2, 1, 0});
    for (int32_t k : {60, 64, 67})
        h.noteOn(k);
    // These are the held keys plus the same keys one octave up, because the settings ask for 2
    // octaves.
    const std::vector<int32_t> allowed = {60, 64, 67, 72, 76, 79};
    for (int32_t note : played(h, 30))
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), note), allowed.end()) << note;
}

TEST(Arpeggiator, StepsEveryPeriodInBlocks)
{
    EngineHarness h;
    startArpeggiator(h, {0, 1, 1, 0});
    // Resending changes only the period and keeps the other fields startArpeggiator left in
    // h.command.
    h.command.periodMs = 500.0f;
    h.send(CMD_ARPEGGIATOR);
    h.noteOn(60);
    h.noteOn(62);
    std::vector<int32_t> changes;
    int32_t last = soundingVoice(h);
    for (int32_t block = 0; block < 2600; ++block)
    {
        h.blocks(1);
        const int32_t now = soundingVoice(h);
        if (now != last && now >= 0)
            changes.push_back(block);
        last = now;
    }
    // 500 ms at 44 / 44.1 ms per block: a step every 501 or 502 blocks.
    ASSERT_GE(changes.size(), 5u);
    for (size_t i = 1; i < changes.size(); ++i)
    {
        const int32_t gap = changes[i] - changes[i - 1];
        EXPECT_TRUE(gap == 501 || gap == 502) << gap;
    }
}

TEST(Arpeggiator, ReleasedKeyLeavesAtTheNextStepWithoutHold)
{
    EngineHarness h;
    startArpeggiator(h, {0, 1, 1, 0});
    h.noteOn(60);
    h.noteOn(64);
    // Lets both keys take a step first, so the release of 64 lands mid-cycle.
    played(h, 2);
    h.noteOff(64);
    const auto notes = played(h, 3);
    for (int32_t n : notes)
        EXPECT_EQ(n, 60);
}

TEST(Arpeggiator, ChordHoldKeepsTheChordUntilANewChord)
{
    EngineHarness h;
    // Hold 2 keeps the chord playing after both keys are up.
    startArpeggiator(h, {0, 1, 1, 2});
    h.noteOn(60);
    h.noteOn(64);
    h.noteOff(60);
    h.noteOff(64);
    EXPECT_EQ(played(h, 4), (std::vector<int32_t>{60, 64, 60, 64}));
    h.blocks(250); // past the chord window, no key down
    h.noteOn(70);
    // A key pressed after the window starts a new chord that replaces 60 and 64 instead of joining
    // them.
    const auto notes = played(h, 3);
    for (int32_t n : notes)
        EXPECT_EQ(n, 70);
}

TEST(Arpeggiator, LatchHoldKeepsEveryNoteAndAddsNewOnes)
{
    EngineHarness h;
    startArpeggiator(h, {0, 1, 1, 1});
    h.noteOn(60);
    h.noteOff(60);
    played(h, 2);
    h.noteOn(64); // joins the latched note instead of replacing it
    h.noteOff(64);
    const auto notes = played(h, 4);
    EXPECT_NE(std::find(notes.begin(), notes.end(), 60), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), 64), notes.end());
}

TEST(Arpeggiator, NotesAboveTheKeyboardFoldDownByOctaves)
{
    EngineHarness h;
    startArpeggiator(h, {0, 3, 1, 0});
    h.noteOn(110);
    h.noteOn(120);
    // Octave 1: 122 and 132 -> 120; octave 2: 134 -> 122, 144 -> 120.
    EXPECT_EQ(played(h, 6), (std::vector<int32_t>{110, 120, 122, 120, 122, 120}));
    // Without hold, releasing the keys silences everything within 20 blocks, folded notes
    // included.
    h.noteOff(110);
    h.noteOff(120);
    h.blocks(20);
    EXPECT_TRUE(h.playingVoices().empty());
}

TEST(Arpeggiator, SwitchingDropsVoicesAndEmptiesTheQueue)
{
    EngineHarness h;
    h.voiceMode(KBD_POLY);
    h.noteOn(60);
    h.blocks(1);
    h.noteOn(64); // still queued when the arpeggiator switches on
    startArpeggiator(h, {0, 1, 1, 0});
    EXPECT_TRUE(h.playingVoices().empty());
    // Voice 1, which the first key took, has its gate put into release.
    EXPECT_EQ(h->getGate(1).release, 1);
    h.blocks(50);
    EXPECT_TRUE(h.playingVoices().empty());
}

TEST(Arpeggiator, TempoSyncedPeriod)
{
    struct Case
    {
        float ratio;
        float periodMs;
    };
    // At the default 120 bpm a beat is 500 ms, so ratio 2 halves it to 250 ms, -2 doubles it to
    // 1000 ms and 1 keeps it.
    for (const Case c : {Case{2.0f, 250.0f}, Case{-2.0f, 1000.0f}, Case{1.0f, 500.0f}})
    {
        EngineHarness h;
        h.command.tempoSync = 1;
        // A host tempo of 0 is replaced by 120, and that value is written back into the command.
        h.command.hostTempo = 0.0f;
        h.command.syncRatio = c.ratio;
        h.command.arpOn = 0;
        h.send(CMD_ARPEGGIATOR);
        EXPECT_FLOAT_EQ(h->getArpPeriodMs(), c.periodMs) << c.ratio;
        EXPECT_EQ(h.command.hostTempo, 120.0f);
    }
}
