/*
 * Turns a Standard MIDI File of format 0 or 1 into a time-ordered list of channel messages stamped
 * in seconds. A bounds-checked Reader walks the bytes. readTrack decodes each track chunk, keeping
 * channel messages with their absolute tick and collecting tempo meta events, while it skips other
 * meta events and system exclusive data. parse then merges all tracks by tick, track and read
 * order, and converts ticks to seconds through the tempo map, or directly for an SMPTE division.
 * load reads a whole file into memory and hands it to parse.
 */
#include "tools/render/MidiFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// Applies from tick 0 until the first tempo event.
constexpr uint32_t kDefaultMicrosPerBeat = 500000; // 120 beats per minute

struct RawEvent
{
    uint64_t tick;
    int track;
    // Index in the list combined across all tracks, so it is unique and serves as the last
    // tiebreak when sorting.
    size_t order;
    uint8_t bytes[3];
};

struct TempoChange
{
    uint64_t tick;
    uint32_t microsPerBeat;
};

// Every advance is bounds-checked, so position never passes length and remaining cannot underflow.
class Reader
{
public:
    Reader(const uint8_t* begin, size_t size) : data(begin), length(size) {}
    bool atEnd() const { return position >= length; }
    size_t remaining() const { return length - position; }
    bool byte(uint8_t& out)
    {
        if (position >= length)
            return false;
        out = data[position++];
        return true;
    }
    bool peek(uint8_t& out) const
    {
        if (position >= length)
            return false;
        out = data[position];
        return true;
    }
    bool skip(uint64_t count)
    {
        if (count > remaining())
            return false;
        position += static_cast<size_t>(count);
        return true;
    }
    // Variable-length quantity: at most four bytes.
    bool vlq(uint32_t& out)
    {
        // Seven bits per byte, and a set high bit means more bytes follow: 0x81 0x00 reads as 128.
        // A fourth byte still flagged for more fails.
        out = 0;
        for (int i = 0; i < 4; ++i)
        {
            uint8_t b = 0;
            if (!byte(b))
                return false;
            out = (out << 7) | (b & 0x7f);
            if ((b & 0x80) == 0)
                return true;
        }
        return false;
    }
    // Big-endian, as are the file's fixed-size fields.
    bool u32(uint32_t& out)
    {
        if (remaining() < 4)
            return false;
        out = (uint32_t{data[position]} << 24) | (uint32_t{data[position + 1]} << 16)
              | (uint32_t{data[position + 2]} << 8) | data[position + 3];
        position += 4;
        return true;
    }
    bool u16(uint16_t& out)
    {
        if (remaining() < 2)
            return false;
        out = static_cast<uint16_t>((data[position] << 8) | data[position + 1]);
        position += 2;
        return true;
    }
    const uint8_t* current() const { return data + position; }

private:
    const uint8_t* data;
    size_t length;
    size_t position = 0;
};

// Program change and channel pressure carry one data byte, and other channel messages carry two.
// This is called only for statuses 0x80 to 0xEF.
int dataBytesOf(uint8_t status)
{
    switch (status & 0xf0)
    {
    case 0xc0:
    case 0xd0: return 1;
    default: return 2;
    }
}

bool readTrack(Reader& track, int trackIndex, std::vector<RawEvent>& events, std::vector<TempoChange>& tempos,
               std::string& error)
{
    uint64_t tick = 0;
    // 0 means there is no running status yet.
    uint8_t runningStatus = 0;
    while (!track.atEnd())
    {
        uint32_t delta = 0;
        if (!track.vlq(delta))
        {
            error = "bad delta time";
            return false;
        }
        tick += delta;
        uint8_t status = 0;
        // Peeked, not read, so that under running status a data byte stays in place to be read as
        // data.
        if (!track.peek(status))
        {
            error = "event missing";
            return false;
        }
        if (status & 0x80)
        {
            track.byte(status);
        }
        else
        {
            if (runningStatus == 0)
            {
                error = "data byte without status";
                return false;
            }
            status = runningStatus;
        }
        if (status == 0xff)
        {
            uint8_t type = 0;
            uint32_t size = 0;
            if (!track.byte(type) || !track.vlq(size) || size > track.remaining())
            {
                error = "bad meta event";
                return false;
            }
            if (type == 0x51 && size == 3)
            {
                const uint8_t* p = track.current();
                // A tempo is a 24-bit big-endian count of microseconds per beat. 0 is dropped so
                // it never becomes the divisor for startTempo.
                const uint32_t micros = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
                if (micros > 0)
                    tempos.push_back({tick, micros});
            }
            // This cannot fail, because size was checked against remaining above. End of track
            // returns at once and ignores any bytes after it; a track without one ends at its last
            // byte instead.
            track.skip(size);
            if (type == 0x2f)
                return true;
            continue;
        }
        if (status == 0xf0 || status == 0xf7)
        {
            uint32_t size = 0;
            if (!track.vlq(size) || !track.skip(size))
            {
                error = "bad system exclusive event";
                return false;
            }
            // Sysex cancels running status, so a following data byte with no status fails; meta
            // events leave running status as it was.
            runningStatus = 0;
            continue;
        }
        // Other system messages, 0xF1 to 0xFE, have no length handling here and stop the parse.
        if (status >= 0xf0)
        {
            error = "unexpected system message";
            return false;
        }
        runningStatus = status;
        // bytes[2] stays 0 for messages with one data byte.
        RawEvent event{tick, trackIndex, events.size(), {status, 0, 0}};
        const int count = dataBytesOf(status);
        for (int i = 0; i < count; ++i)
        {
            uint8_t value = 0;
            if (!track.byte(value) || (value & 0x80))
            {
                error = "bad data byte";
                return false;
            }
            event.bytes[1 + i] = value;
        }
        events.push_back(event);
    }
    return true;
}

} // namespace

bool MidiFile::parse(const std::vector<uint8_t>& data, std::string& error)
{
    timedEvents.clear();
    startTempo = 120.0;
    Reader file(data.data(), data.size());
    uint32_t tag = 0;
    uint32_t headerLength = 0;
    uint16_t format = 0;
    uint16_t trackCount = 0;
    uint16_t division = 0;
    // headerLength - 6 skips any header bytes beyond the three fields read.
    if (!file.u32(tag) || tag != 0x4d546864 || !file.u32(headerLength) || headerLength < 6 || !file.u16(format)
        || !file.u16(trackCount) || !file.u16(division) || !file.skip(headerLength - 6))
    {
        error = "not a Standard MIDI File";
        return false;
    }
    if (format > 1)
    {
        error = "only formats 0 and 1 are supported";
        return false;
    }
    if (division == 0)
    {
        error = "zero time division";
        return false;
    }
    fileFormat = format;

    std::vector<RawEvent> raw;
    std::vector<TempoChange> tempos;
    int tracksRead = 0;
    // Only track chunks count toward trackCount; having fewer tracks than declared is not an
    // error.
    while (tracksRead < trackCount && !file.atEnd())
    {
        uint32_t chunkTag = 0;
        uint32_t chunkLength = 0;
        if (!file.u32(chunkTag) || !file.u32(chunkLength) || chunkLength > file.remaining())
        {
            error = "truncated chunk";
            return false;
        }
        const uint8_t* chunk = file.current();
        // This cannot fail, because chunkLength was checked against remaining.
        file.skip(chunkLength);
        if (chunkTag != 0x4d54726b)
            continue; // unknown chunks are skipped
        Reader track(chunk, chunkLength);
        if (!readTrack(track, tracksRead, raw, tempos, error))
        {
            // A failure reads like "track 2: bad data byte". timedEvents stays empty, since it is
            // filled only after every track parses.
            error = "track " + std::to_string(tracksRead) + ": " + error;
            return false;
        }
        ++tracksRead;
    }

    // Equal ticks keep read order, so the tempo read last at a tick is applied last and wins.
    std::stable_sort(
        tempos.begin(), tempos.end(), [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    std::sort(raw.begin(), raw.end(), [](const RawEvent& a, const RawEvent& b) {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        if (a.track != b.track)
            return a.track < b.track;
        return a.order < b.order;
    });

    // Ticks to seconds: SMPTE division counts ticks per second directly.
    const bool smpte = (division & 0x8000) != 0;
    double ticksPerSecond = 0.0;
    if (smpte)
    {
        // The high byte is a negative frame rate: 0xE7 gives 25, and with 40 ticks per frame that
        // makes 1000 ticks per second. 29 is taken as 29.97.
        const int framesPerSecond = -static_cast<int8_t>(division >> 8);
        const int ticksPerFrame = division & 0xff;
        ticksPerSecond = (framesPerSecond == 29 ? 29.97 : framesPerSecond) * ticksPerFrame;
        if (ticksPerSecond <= 0.0)
        {
            error = "bad SMPTE division";
            return false;
        }
    }
    const double ticksPerBeat = division;
    // Only a tempo at tick 0 sets startTempo; otherwise it stays 120.
    if (!tempos.empty() && tempos.front().tick == 0)
        startTempo = 60e6 / tempos.front().microsPerBeat;

    // Tempo changes are consumed in order as events pass them, adding up the seconds at each
    // change. With division 480 and 500000 until a change to 250000 at tick 960, an event at tick
    // 1440 lands at 1.0 + 0.25 = 1.25 seconds.
    size_t tempoIndex = 0;
    uint64_t segmentTick = 0;
    double segmentSeconds = 0.0;
    uint32_t micros = kDefaultMicrosPerBeat;
    for (const RawEvent& event : raw)
    {
        double seconds = 0.0;
        if (smpte)
        {
            // SMPTE timing ignores tempo events.
            seconds = event.tick / ticksPerSecond;
        }
        else
        {
            while (tempoIndex < tempos.size() && tempos[tempoIndex].tick <= event.tick)
            {
                segmentSeconds += (tempos[tempoIndex].tick - segmentTick) / ticksPerBeat * micros * 1e-6;
                segmentTick = tempos[tempoIndex].tick;
                micros = tempos[tempoIndex].microsPerBeat;
                ++tempoIndex;
            }
            seconds = segmentSeconds + (event.tick - segmentTick) / ticksPerBeat * micros * 1e-6;
        }
        TimedMidiEvent timed;
        timed.seconds = seconds;
        for (int i = 0; i < 3; ++i)
            timed.bytes[i] = event.bytes[i];
        timedEvents.push_back(timed);
    }
    return true;
}

bool MidiFile::load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot open " + path;
        return false;
    }
    // Reads the whole file; istreambuf_iterator keeps every byte, and binary mode stops any
    // translation of line endings.
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse(data, error);
}
