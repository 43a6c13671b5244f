// The Standard MIDI File reader: tempo map, track merge, running status, and
// refusal of malformed data.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/render/MidiFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Big-endian, as Standard MIDI File chunk lengths are.
Bytes u32(uint32_t v)
{
    return {static_cast<uint8_t>(v >> 24),
            static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

// An MThd chunk of length 6: format, track count and ticks per beat, each big-endian 16-bit.
Bytes header(uint16_t format, uint16_t tracks, uint16_t division)
{
    Bytes out = {'M', 'T', 'h', 'd'};
    append(out, u32(6));
    append(out,
           {static_cast<uint8_t>(format >> 8),
            static_cast<uint8_t>(format),
            static_cast<uint8_t>(tracks >> 8),
            static_cast<uint8_t>(tracks),
            static_cast<uint8_t>(division >> 8),
            static_cast<uint8_t>(division)});
    return out;
}

// An MTrk chunk whose length is counted from the bytes given.
Bytes track(const Bytes& events)
{
    Bytes out = {'M', 'T', 'r', 'k'};
    append(out, u32(static_cast<uint32_t>(events.size())));
    append(out, events);
    return out;
}

// The end-of-track meta event after a zero delta.
const Bytes kEndOfTrack = {0x00, 0xff, 0x2f, 0x00};

} // namespace

TEST(MidiFile, FormatZeroWithTempoChangeAndRunningStatus)
{
    // 480 ticks per beat; 120 bpm, then at beat 1 a change to 60 bpm.
    Bytes events = {0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20,       // 500000 us per beat
                    0x00, 0x90, 60,   100,                          // note on at 0
                    0x83, 0x60, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40, // 1000000 us at tick 480
                    0x00, 64,   90,                                 // running status note on at tick 480
                    0x83, 0x60, 0x80, 60,   0,                      // note off at tick 960
                    0x00, 0xb0, 1,    64,   0x00, 0xe0, 0x00, 0x40, 0x00, 0xc0, 5};
    append(events, kEndOfTrack);
    Bytes file = header(0, 1, 480);
    append(file, track(events));

    MidiFile midi;
    std::string error;
    ASSERT_TRUE(midi.parse(file, error)) << error;
    // 500000 microseconds per beat gives 60000000 / 500000 = 120 bpm.
    EXPECT_DOUBLE_EQ(midi.initialTempo(), 120.0);
    const auto& e = midi.events();
    // Six channel events; the tempo and end-of-track meta events are not listed.
    ASSERT_EQ(e.size(), 6u);
    EXPECT_DOUBLE_EQ(e[0].seconds, 0.0);
    EXPECT_EQ(e[1].bytes[0], 0x90);
    EXPECT_EQ(e[1].bytes[1], 64);
    EXPECT_DOUBLE_EQ(e[1].seconds, 0.5); // one beat at 120 bpm
    EXPECT_DOUBLE_EQ(e[2].seconds, 1.5); // one more beat at 60 bpm
    EXPECT_EQ(e[3].bytes[0], 0xb0);
    EXPECT_EQ(e[4].bytes[0], 0xe0);
    // Pitch bend keeps both data bytes as given.
    EXPECT_EQ(e[4].bytes[2], 0x40);
    EXPECT_EQ(e[5].bytes[0], 0xc0);
    EXPECT_EQ(e[5].bytes[1], 5);
}

TEST(MidiFile, FormatOneMergesTracksWithTheTempoTrack)
{
    Bytes tempoTrack = {0x00, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40}; // 60 bpm
    append(tempoTrack, kEndOfTrack);
    Bytes notes = {0x81, 0x70, 0x91, 62, 80, 0x00, 0xf0, 0x02, 0x01, 0xf7, 0x60, 0x81, 62, 0};
    append(notes, kEndOfTrack);
    Bytes file = header(1, 2, 240);
    append(file, track(tempoTrack));
    append(file, track(notes));

    MidiFile midi;
    std::string error;
    ASSERT_TRUE(midi.parse(file, error)) << error;
    EXPECT_DOUBLE_EQ(midi.initialTempo(), 60.0);
    // The tempo track adds no events and the system-exclusive message is not listed, leaving the
    // note on and its note off.
    ASSERT_EQ(midi.events().size(), 2u);
    EXPECT_DOUBLE_EQ(midi.events()[0].seconds, 1.0); // 240 ticks at 60 bpm
    // 96 ticks at 240 a beat and one second a beat is 0.4 s.
    EXPECT_DOUBLE_EQ(midi.events()[1].seconds, 1.4); // + 96 ticks
    EXPECT_EQ(midi.events()[0].bytes[0], 0x91);
}

TEST(MidiFile, MalformedDataIsRefused)
{
    struct Case
    {
        const char* what;
        Bytes data;
    };
    // Claims 50 bytes of events but holds two.
    Bytes truncatedTrack = header(0, 1, 96);
    append(truncatedTrack, {'M', 'T', 'r', 'k', 0, 0, 0, 50, 0x00, 0x90});
    // The note on lacks its velocity and the track has no end-of-track.
    Bytes cutEvent = header(0, 1, 96);
    append(cutEvent, track({0x00, 0x90, 60}));
    // A delta of five bytes, one more than a variable-length quantity may take.
    Bytes longVlq = header(0, 1, 96);
    append(longVlq, track({0xff, 0xff, 0xff, 0xff, 0x7f, 0x90, 60, 1}));
    // A data byte with no earlier status to reuse.
    Bytes orphanData = header(0, 1, 96);
    append(orphanData, track({0x00, 60, 100}));
    // Claims 0x40 bytes of text but holds one.
    Bytes metaTooLong = header(0, 1, 96);
    append(metaTooLong, track({0x00, 0xff, 0x01, 0x40, 'a'}));
    // Zero ticks per beat would make every delta time undefined.
    Bytes zeroDivision = header(0, 1, 0);
    append(zeroDivision, track(kEndOfTrack));
    // Format 2 must be refused as well.
    Bytes formatTwo = header(2, 1, 96);
    append(formatTwo, track(kEndOfTrack));
    const Case cases[] = {
        {"empty", {}},
        {"wrong tag", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
        {"short header", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}},
        {"truncated track", truncatedTrack},
        {"cut event", cutEvent},
        {"five-byte length", longVlq},
        {"data without status", orphanData},
        {"meta past the end", metaTooLong},
        {"zero division", zeroDivision},
        {"format 2", formatTwo},
    };
    // Each case gets a fresh reader and must both fail and say why.
    for (const Case& c : cases)
    {
        MidiFile midi;
        std::string error;
        EXPECT_FALSE(midi.parse(c.data, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}
