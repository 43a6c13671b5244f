// The notes of one processing call, in arrival order, with their frame
// offsets; block processing plays them between engine render steps and
// empties the queue at the end of each call.
// Threads: audio thread only (filled by event intake, read by processing),
// but for the channel filter, which a preset load on any thread sets.
#pragma once

#include <atomic>
#include <cstdint>

class NoteQueue
{
public:
    static constexpr int32_t kCapacity = 128;
    static constexpr int32_t kAllNotesOff = -1;

    NoteQueue() { clear(); }

    // Zeroes the four arrays and the counters.
    void clear();
    // Appends one entry (velocity 0 is a note-off, note -1 all notes off).
    // When the queue is full no note-off is lost: an off makes room by
    // dropping the latest queued note-on; with only offs queued it is merged
    // into them. A note-on that does not fit is dropped. False when the entry
    // was dropped.
    bool push(int32_t noteNumber, int32_t noteVelocity, int32_t noteChannel, int32_t frameOffset);
    // Brings every offset into a call of `frames` (> 0): a negative one to the
    // first frame, one at or past the end to the last, so nothing is dropped.
    void clampOffsets(int32_t frames);
    // Keeps the entries for the next processing call (this one rendered
    // nothing): they are overdue by then, so each plays at its start.
    void carryOver();
    // Whether the channel filter lets an event on `midiChannel` (0-15) through.
    bool accepts(int32_t midiChannel) const
    {
        const int32_t filter = channelFilter.load(std::memory_order_relaxed);
        return filter <= 0 || midiChannel + 1 == filter;
    }

    int32_t note[kCapacity];
    int32_t velocity[kCapacity];
    int32_t channel[kCapacity];
    int32_t delta[kCapacity];
    int32_t count = 0;
    int32_t readIndex = 0;
    std::atomic<int32_t> channelFilter{0}; // 0 or negative: all channels; 1-16: only that channel

private:
    static bool isOff(int32_t noteNumber, int32_t noteVelocity) { return noteVelocity == 0 || noteNumber < 0; }
    void store(int32_t at, int32_t noteNumber, int32_t noteVelocity, int32_t noteChannel, int32_t frameOffset);
    void removeAt(int32_t at);
    bool pushOffWhenFull(int32_t noteNumber, int32_t noteChannel, int32_t frameOffset);
};
