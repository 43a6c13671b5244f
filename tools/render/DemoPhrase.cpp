/*
 * Builds the demo phrase as one list of timed MIDI messages: each chord and melody note becomes a
 * note-on and a note-off at beat times converted to seconds at kTempo, followed by
 * modulation-wheel and pitch-bend steps. A final stable sort by time puts everything in order
 * while keeping, for equal times, the order in which they were added.
 */
#include "tools/render/DemoPhrase.h"

#include <algorithm>

namespace DemoPhrase {

namespace {

struct Note
{
    double startBeat;
    double lengthBeats;
    int note;
    int velocity;
};

// Chords: one bar each (C, Am, F, G), voiced around middle C.
constexpr Note kChords[] = {
    // clang-format off
    {0, 3.9, 48, 70},  {0, 3.9, 55, 64},  {0, 3.9, 60, 64},  {0, 3.9, 64, 64},
    {4, 3.9, 45, 70},  {4, 3.9, 57, 64},  {4, 3.9, 60, 64},  {4, 3.9, 64, 64},
    {8, 3.9, 41, 70},  {8, 3.9, 57, 64},  {8, 3.9, 60, 64},  {8, 3.9, 65, 64},
    // clang-format on
    {12, 3.9, 43, 70},
    {12, 3.9, 55, 64},
    {12, 3.9, 59, 64},
    {12, 3.9, 62, 64},
};

// Melody above the chords.
constexpr Note kMelody[] = {
    // clang-format off
    {0, 1, 72, 100},     {1, 0.5, 74, 90},   {1.5, 0.5, 76, 92}, {2, 1.5, 79, 105},
    {3.5, 0.5, 76, 88},  {4, 1, 76, 98},     {5, 0.5, 74, 88},   {5.5, 0.5, 72, 90},
    {6, 2, 69, 100},     {8, 0.5, 69, 92},   {8.5, 0.5, 72, 94}, {9, 1, 77, 104},
    {10, 1, 76, 96},     {11, 1, 74, 92},    {12, 1.5, 74, 100}, {13.5, 0.5, 76, 90},
    {14, 0.5, 74, 88},   {14.5, 0.5, 71, 90}, {15, 1, 67, 96},
    // clang-format on
};

constexpr double kSecondsPerBeat = 60.0 / kTempo;
constexpr int kChordChannel = 0;
constexpr int kMelodyChannel = 0;

TimedMidiEvent message(double beat, int status, int data1, int data2)
{
    TimedMidiEvent event;
    event.seconds = beat * kSecondsPerBeat;
    event.bytes[0] = static_cast<uint8_t>(status);
    event.bytes[1] = static_cast<uint8_t>(data1);
    event.bytes[2] = static_cast<uint8_t>(data2);
    return event;
}

void addNote(std::vector<TimedMidiEvent>& out, const Note& note, int channel)
{
    // The note-off carries velocity 0. A chord note of length 3.9 ends at beat 3.9, before the
    // next bar's note-on at 4, so keys repeated across bars, such as 60 and 64, are released
    // before being struck again.
    out.push_back(message(note.startBeat, 0x90 | channel, note.note, note.velocity));
    out.push_back(message(note.startBeat + note.lengthBeats, 0x80 | channel, note.note, 0));
}

} // namespace

std::vector<TimedMidiEvent> events()
{
    std::vector<TimedMidiEvent> out;
    // Resets the modulation wheel at time 0; pushed first, it stays ahead of the notes at time 0
    // after the stable sort.
    out.push_back(message(0, 0xb0, 1, 0));
    for (const Note& note : kChords)
        addNote(out, note, kChordChannel);
    for (const Note& note : kMelody)
        addNote(out, note, kMelodyChannel);
    // Modulation-wheel swell over bar 3, back to 0 in bar 4.
    for (int step = 0; step <= 16; ++step)
        out.push_back(message(8 + step * 0.25, 0xb0, 1, step * 6));
    // Beat 12 also gets the swell's last step, value 96; added later, this 0 follows it after the
    // stable sort and is the value left standing.
    out.push_back(message(12, 0xb0, 1, 0));
    // A scoop into the last melody note: bend from a semitone below to centre.
    for (int step = 0; step <= 8; ++step)
    {
        // Steps of 512 from 4096 up to 8192, the centre; 4096 goes out as low byte 0 and high byte
        // 32.
        const int value = 8192 - 4096 + step * 512;
        out.push_back(message(15 + step * 0.03125, 0xe0, value & 0x7f, (value >> 7) & 0x7f));
    }
    std::stable_sort(
        out.begin(), out.end(), [](const TimedMidiEvent& a, const TimedMidiEvent& b) { return a.seconds < b.seconds; });
    return out;
}

} // namespace DemoPhrase
