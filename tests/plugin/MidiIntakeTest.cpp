// MIDI intake: which events become queued notes and which reach the plug-in
// at once, the channel filter, the order of controller handling, and the
// note queue's behaviour when a call brings more notes than it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/midi/HeldMidiEvents.h"
#include "plugin/midi/MidiClock.h"
#include "plugin/midi/MidiIntake.h"
#include "plugin/midi/NoteQueue.h"

namespace {

// Records each intake call as one line of kind, integer and value to four decimals, so a test
// compares the whole call sequence as strings; parserConsumes is what parseController answers, and
// markMidiActivity only counts into activity, outside the log.
class RecordingMidiHost : public MidiIntake::Host
{
public:
    std::vector<std::string> log;
    bool parserConsumes = false;

    void changeParameter(int32_t id, float value) override { add("param", id, value); }
    void sendPressure(int32_t note, float pressure) override { add("pressure", note, pressure); }
    bool parseController(int32_t number, int32_t value) override
    {
        add("parse", number, static_cast<float>(value));
        return parserConsumes;
    }
    void handleController(int32_t number, int32_t value) override
    {
        add("controller", number, static_cast<float>(value));
    }
    void programChange(int32_t program) override { add("program", program, 0.0f); }
    void clockTick(int32_t deltaFrames) override { add("clock", deltaFrames, 0.0f); }
    void markMidiActivity() override { ++activity; }

    int activity = 0;

private:
    // snprintf into the fixed 96-byte buffer truncates any longer line.
    void add(const char* what, int32_t a, float b)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "%s %d %.4f", what, a, static_cast<double>(b));
        log.push_back(text);
    }
};

// One message with the host log, queue growth and activity count it must produce; the data bytes
// go in unmasked, so cases can check masking.
struct MidiCase
{
    const char* name;
    uint8_t status, data1, data2;
    std::vector<std::string> expectedLog;
    int32_t queued; // entries added to the note queue
    int activity;
};

class MidiIntakeTest : public ::testing::Test
{
protected:
    // intake is declared after queue and host, so both are constructed before it is given them; a
    // filter of 0 takes every channel tried in the filter matrix below.
    MidiIntakeTest() : intake(queue, host) { queue.channelFilter = 0; }
    NoteQueue queue;
    RecordingMidiHost host;
    MidiIntake intake;
};

TEST_F(MidiIntakeTest, EventsBecomeQueuedNotesOrImmediateCalls)
{
    // Each case runs alone at offset 7, which reappears in the clock line. Bend joins two 7-bit
    // bytes, LSB first: 0x00, 0x40 gives 8192 / 16384 = 0.5, and 0xFF, 0xFF masked to 0x7F, 0x7F
    // gives 16383 / 16384 ≈ 0.9999. Pressure is data / 127, with -1 as the note for channel
    // pressure. Controllers 1, 4 and 11 set a parameter between parse and controller; 123 and 127
    // are queued after parse; channel messages mark activity, the clock does not.
    const MidiCase cases[] = {
        {"note on", 0x92, 60, 100, {}, 1, 1},
        {"note off", 0x82, 60, 64, {}, 1, 1},
        {"poly pressure", 0xA0, 61, 127, {"pressure 61 1.0000"}, 0, 1},
        {"channel pressure", 0xD5, 127, 0, {"pressure -1 1.0000"}, 0, 1},
        {"bend centre", 0xE0, 0x00, 0x40, {"param 12 0.5000"}, 0, 1},
        {"bend bytes masked", 0xE0, 0xFF, 0xFF, {"param 12 0.9999"}, 0, 1},
        {"mod wheel then on", 0xB0, 1, 127, {"parse 1 127.0000", "param 13 1.0000", "controller 1 127.0000"}, 0, 1},
        {"foot", 0xB0, 4, 0, {"parse 4 0.0000", "param 14 0.0000", "controller 4 0.0000"}, 0, 1},
        {"expression", 0xB0, 11, 127, {"parse 11 127.0000", "param 14 1.0000", "controller 11 127.0000"}, 0, 1},
        {"sustain", 0xB0, 64, 127, {"parse 64 127.0000", "controller 64 127.0000"}, 0, 1},
        {"bank select", 0xB1, 0, 3, {"parse 0 3.0000", "controller 0 3.0000"}, 0, 1},
        {"all notes off", 0xB0, 123, 0, {"parse 123 0.0000"}, 1, 1},
        {"all sound off family end", 0xB0, 127, 0, {"parse 127 0.0000"}, 1, 1},
        {"program", 0xC0, 5, 0, {"program 5 0.0000"}, 0, 1},
        {"bank select on channel 16 is a program", 0xBF, 0, 5, {"program 5 0.0000"}, 0, 1},
        {"clock", 0xF8, 0, 0, {"clock 7 0.0000"}, 0, 0},
        {"start is ignored", 0xFA, 0, 0, {}, 0, 0},
        {"sysex is ignored", 0xF0, 1, 2, {}, 0, 0},
        {"a data byte as status is ignored", 0x40, 1, 2, {}, 0, 0},
    };
    for (const MidiCase& c : cases)
    {
        host.log.clear();
        host.activity = 0;
        // Resetting count directly empties the queue, so each case's queued count starts from
        // zero.
        queue.count = 0;
        intake.handleMidi(c.status, c.data1, c.data2, 7);
        EXPECT_EQ(host.log, c.expectedLog) << c.name;
        EXPECT_EQ(queue.count, c.queued) << c.name;
        EXPECT_EQ(host.activity, c.activity) << c.name;
    }
}

TEST_F(MidiIntakeTest, QueuedEntriesCarryNoteVelocityChannelAndOffset)
{
    intake.handleMidi(0x93, 0xC5, 0xFF, 12); // data bytes masked
    intake.handleMidi(0x83, 69, 90, 30);     // note off: velocity 0
    intake.handleMidi(0xB3, 124, 0, 40);     // all notes off
    ASSERT_EQ(queue.count, 3);
    // 0xC5 masked to 7 bits is 0x45 (69), 0xFF becomes 0x7F, and the channel is the status byte's
    // low nibble, 3.
    EXPECT_EQ(queue.note[0], 0x45);
    EXPECT_EQ(queue.velocity[0], 0x7F);
    EXPECT_EQ(queue.channel[0], 3);
    EXPECT_EQ(queue.delta[0], 12);
    // A note off is queued with velocity 0 whatever release velocity it carried, 90 here.
    EXPECT_EQ(queue.velocity[1], 0);
    EXPECT_EQ(queue.delta[1], 30);
    // Controller 124 is queued as note -1, the entry the note queue tests treat as ending every
    // note.
    EXPECT_EQ(queue.note[2], -1);
    EXPECT_EQ(queue.velocity[2], 0);
}

// When parseController answers true, a controller stops there: no parameter, no controller call,
// and even 123 is not queued, yet activity is marked for all three.
TEST_F(MidiIntakeTest, ParserConsumesControllersBeforeAnyOtherHandling)
{
    host.parserConsumes = true;
    intake.handleMidi(0xB0, 6, 12, 0);
    intake.handleMidi(0xB0, 123, 0, 0);
    intake.handleMidi(0xB0, 1, 100, 0);
    EXPECT_EQ(host.log, (std::vector<std::string>{"parse 6 12.0000", "parse 123 0.0000", "parse 1 100.0000"}));
    EXPECT_EQ(queue.count, 0);
    EXPECT_EQ(host.activity, 3);
}

// A message counts as taken if it queued a note or made any host call. The filter is matched
// against the status nibble plus one (2 takes 0x91, 16 takes 0x9F), 0 and -1 take the channels
// tried, 17 rejects 0x90, and the clock passes filters 0 and 9 but not 2.
TEST_F(MidiIntakeTest, ChannelFilterMatrix)
{
    struct Case
    {
        int32_t filter;
        uint8_t status;
        bool taken;
    };
    const Case cases[] = {
        {0, 0x90, true},
        {0, 0x9F, true},
        {-1, 0x95, true},
        {2, 0x90, false},
        {2, 0x91, true},
        {16, 0x9F, true},
        {16, 0x90, false},
        {2, 0xF8, false},
        {9, 0xF8, true},
        {0, 0xF8, true},
        {17, 0x90, false},
    };
    for (const Case& c : cases)
    {
        queue.channelFilter = c.filter;
        queue.count = 0;
        host.log.clear();
        intake.handleMidi(c.status, 60, 100, 0);
        const bool taken = queue.count > 0 || !host.log.empty();
        EXPECT_EQ(taken, c.taken) << "filter " << c.filter << " status " << int(c.status);
    }
    // The channel-16 bank select becomes a program change on channel 1 before filtering.
    queue.channelFilter = 1;
    host.log.clear();
    intake.handleMidi(0xBF, 0, 5, 0);
    EXPECT_EQ(host.log, (std::vector<std::string>{"program 5 0.0000"}));
    // Filtering sees channel 1, so a filter of 16 rejects it although its status byte is on
    // channel 16.
    queue.channelFilter = 16;
    host.log.clear();
    intake.handleMidi(0xBF, 0, 5, 0);
    EXPECT_TRUE(host.log.empty());
}

TEST_F(MidiIntakeTest, ProcessEventsSkipsNullAndNonMidiEvents)
{
    vst::VstMidiEvent note{};
    note.type = vst::kVstMidiType;
    note.byteSize = 24;
    note.deltaFrames = 5;
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 64;
    note.midiData[2] = 80;
    vst::VstEvent sysex{};
    sysex.type = vst::kVstSysExType;
    // A local struct with the VstEvents fields and room for three pointers, cast to VstEvents*
    // below: a MIDI note, a null slot and a sysex event.
    struct
    {
        vst::VstInt32 numEvents;
        vst::VstIntPtr reserved;
        vst::VstEvent* events[3];
    } list{3, 0, {reinterpret_cast<vst::VstEvent*>(&note), nullptr, &sysex}};
    // Only the note is queued, at its deltaFrames of 5; the null and sysex slots are passed over
    // and the call still returns 1.
    EXPECT_EQ(intake.processEvents(reinterpret_cast<vst::VstEvents*>(&list)), 1);
    EXPECT_EQ(queue.count, 1);
    EXPECT_EQ(queue.delta[0], 5);
    // A null list and a negative numEvents each return 1 and add nothing, as the unchanged count
    // shows.
    EXPECT_EQ(intake.processEvents(nullptr), 1);
    list.numEvents = -4;
    EXPECT_EQ(intake.processEvents(reinterpret_cast<vst::VstEvents*>(&list)), 1);
    EXPECT_EQ(queue.count, 1);
}

// With the last argument true, pressure, bend, controllers other than all-notes-off and program
// changes, the channel-16 bank select included, are stored with no host call and no activity mark;
// notes, all-notes-off and the clock act at once.
TEST_F(MidiIntakeTest, WhileHoldingOnlyNotesAndTheClockAreTakenTheRestComesLaterInOrder)
{
    const MidiCase held[] = {
        // clang-format off
        {"poly pressure", 0xA0, 61, 127, {}, 0, 0},     {"channel pressure", 0xD5, 127, 0, {}, 0, 0},
        {"bend", 0xE0, 0x00, 0x40, {}, 0, 0},           {"mod wheel", 0xB0, 1, 127, {}, 0, 0},
        {"sustain", 0xB0, 64, 127, {}, 0, 0},           {"bank select", 0xB1, 0, 3, {}, 0, 0},
        {"nrpn number", 0xB0, 99, 2, {}, 0, 0},         {"program", 0xC0, 5, 0, {}, 0, 0},
        // clang-format on
        {"channel 16 bank select", 0xBF, 0, 7, {}, 0, 0},
    };
    const MidiCase atOnce[] = {
        {"note on", 0x92, 60, 100, {}, 1, 1},
        {"all notes off", 0xB0, 123, 0, {"parse 123 0.0000"}, 1, 1},
        {"clock", 0xF8, 0, 0, {"clock 7 0.0000"}, 0, 0},
    };
    for (const MidiCase& c : held)
    {
        host.log.clear();
        intake.handleMidi(c.status, c.data1, c.data2, 7, true);
        EXPECT_TRUE(host.log.empty()) << c.name;
        EXPECT_EQ(host.activity, 0) << c.name;
    }
    for (const MidiCase& c : atOnce)
    {
        host.log.clear();
        host.activity = 0;
        queue.count = 0;
        intake.handleMidi(c.status, c.data1, c.data2, 7, true);
        EXPECT_EQ(host.log, c.expectedLog) << c.name;
        EXPECT_EQ(queue.count, c.queued) << c.name;
    }
    // All nine messages of held are stored; the three of atOnce add none.
    EXPECT_EQ(intake.heldEventCount(), 9);

    // Taken later exactly as they would have been taken at once.
    host.log.clear();
    // Replaying must give the same log as handling the nine messages unheld, in the order they
    // arrived, and leave the store empty.
    intake.takeHeldEvents();
    const std::vector<std::string> later = host.log;
    host.log.clear();
    for (const MidiCase& c : held)
        intake.handleMidi(c.status, c.data1, c.data2, 7);
    EXPECT_EQ(later, host.log);
    EXPECT_EQ(intake.heldEventCount(), 0);
}

// Fills the store with controllers on channel 1, numbers i % 100 and values i % 128. Once full,
// hold still accepts a controller already present by replacing its value, but refuses a new
// controller or a bend on a new channel, and the size stays at capacity.
TEST(HeldMidiEventsTest, AFullStoreKeepsTheLatestValueOfEachControl)
{
    HeldMidiEvents store;
    for (int32_t i = 0; i < HeldMidiEvents::kCapacity; ++i)
        ASSERT_TRUE(store.hold(0xB0, static_cast<uint8_t>(i % 100), static_cast<uint8_t>(i % 128)));
    EXPECT_TRUE(store.hold(0xB0, 7, 99));   // controller 7 again: its last value is replaced
    EXPECT_FALSE(store.hold(0xB0, 120, 1)); // a controller not held yet finds no room
    EXPECT_FALSE(store.hold(0xE1, 0, 64));  // a bend on a channel not held yet either
    EXPECT_EQ(store.size(), HeldMidiEvents::kCapacity);
    int32_t lastOf7 = -1;
    // Scans the whole store and keeps the last value seen for controller 7.
    for (const HeldMidiEvents::Event& e : store)
        if (e.data1 == 7)
            lastOf7 = e.data2;
    EXPECT_EQ(lastOf7, 99);
}

// The queue holds 128 entries, so the 128 offs arrive with no room; replaying the queue, where -1
// ends every note, must leave nothing sounding, and offsets must not go backwards.
TEST(NoteQueueTest, ABurstOfMoreThan128NotesLosesNoNoteOff)
{
    NoteQueue queue;
    // 128 note-ons fill the queue; their 128 offs must all still be played.
    for (int32_t n = 0; n < 128; ++n)
        queue.push(n, 100, 0, n);
    for (int32_t n = 0; n < 128; ++n)
        queue.push(n, 0, 0, 200 + n);
    ASSERT_EQ(queue.count, 128);
    // Every note still sounding at the end of the queue has its off after its on.
    bool sounding[128] = {};
    for (int32_t i = 0; i < queue.count; ++i)
    {
        if (queue.note[i] < 0)
        {
            for (bool& s : sounding)
                s = false;
        }
        else
        {
            sounding[queue.note[i]] = queue.velocity[i] != 0;
        }
    }
    for (int32_t n = 0; n < 128; ++n)
        EXPECT_FALSE(sounding[n]) << n;
    // Offsets stay in arrival order.
    for (int32_t i = 1; i < queue.count; ++i)
        EXPECT_LE(queue.delta[i - 1], queue.delta[i]);
}

TEST(NoteQueueTest, WhenFullOnsAreDroppedAndRedundantOffsMerge)
{
    NoteQueue queue;
    for (int32_t n = 0; n < 128; ++n)
        queue.push(n, 0, 0, n);               // offs only
    EXPECT_FALSE(queue.push(5, 100, 0, 300)); // an on that does not fit
    EXPECT_TRUE(queue.push(5, 0, 0, 301));    // already being ended
    // Accepting the off for note 5, which already ends at index 5, added nothing: the last entry
    // is still note 127.
    EXPECT_EQ(queue.note[127], 127);
    EXPECT_TRUE(queue.push(-1, 0, 0, 302)); // a new kind of off: everything ends
    // All-notes-off, though there is no room, replaces the last entry and takes its offset 302,
    // while count stays 128.
    EXPECT_EQ(queue.note[127], -1);
    EXPECT_EQ(queue.delta[127], 302);
    EXPECT_EQ(queue.count, 128);
}

} // namespace

namespace {

// tick returns beats per minute from the samples since the previous tick at 24 clocks per beat:
// 880 samples at 44100 Hz make 880 × 24 / 44100 ≈ 0.479 s per beat, and 60 / 0.479 ≈ 125.3. A zero
// interval gives 350.
TEST(MidiClockTest, TempoFromSamplesBetweenMessages)
{
    const double period = 1.0 / 44100.0;
    MidiClock clock;
    clock.tick(0, period);
    clock.advance(880);
    EXPECT_NEAR(clock.tick(0, period), 60.0 / (880.0 * 24.0 / 44100.0), 1e-9); // about 125.3
    EXPECT_DOUBLE_EQ(clock.tick(0, period), 350.0);                            // same sample
    clock.advance(44100 * 60);
    EXPECT_DOUBLE_EQ(clock.tick(0, period), 1.0); // a minute apart
    // Offsets inside one call count: two messages 1000 samples apart in a 1024-sample call.
    clock.tick(10, period);
    EXPECT_NEAR(clock.tick(1010, period), 60.0 / (1000.0 * 24.0 / 44100.0), 1e-9);
    // tick's first argument is an offset within the current call, and advance moves past a call of
    // that many samples: after ticks at 10 and 1010 and an advance of 1024, offset 986 lies 1024 -
    // 1010 + 986 = 1000 samples after the last tick.
    clock.advance(1024);
    EXPECT_NEAR(clock.tick(986, period), 60.0 / (1000.0 * 24.0 / 44100.0), 1e-9);
}

} // namespace
