#include "plugin/midi/NoteQueue.h"

#include <algorithm>

void NoteQueue::clear()
{
    std::fill(note, note + kCapacity, 0);
    std::fill(velocity, velocity + kCapacity, 0);
    std::fill(channel, channel + kCapacity, 0);
    std::fill(delta, delta + kCapacity, 0);
    count = 0;
    readIndex = 0;
}

void NoteQueue::clampOffsets(int32_t frames)
{
    for (int32_t i = 0; i < count; ++i)
        delta[i] = std::clamp(delta[i], 0, frames - 1);
}

void NoteQueue::carryOver()
{
    std::fill(delta, delta + count, 0);
    readIndex = 0;
}

void NoteQueue::store(int32_t at, int32_t noteNumber, int32_t noteVelocity, int32_t noteChannel, int32_t frameOffset)
{
    note[at] = noteNumber;
    velocity[at] = noteVelocity;
    channel[at] = noteChannel;
    delta[at] = frameOffset;
}

void NoteQueue::removeAt(int32_t at)
{
    for (int32_t i = at; i + 1 < count; ++i)
        store(i, note[i + 1], velocity[i + 1], channel[i + 1], delta[i + 1]);
    --count;
}

bool NoteQueue::push(int32_t noteNumber, int32_t noteVelocity, int32_t noteChannel, int32_t frameOffset)
{
    if (count < 0 || count > kCapacity)
        count = 0;
    if (count < kCapacity)
    {
        store(count, noteNumber, noteVelocity, noteChannel, frameOffset);
        ++count;
        return true;
    }
    if (!isOff(noteNumber, noteVelocity))
        return false;
    return pushOffWhenFull(noteNumber, noteChannel, frameOffset);
}

bool NoteQueue::pushOffWhenFull(int32_t noteNumber, int32_t noteChannel, int32_t frameOffset)
{
    // A dropped note-on only loses a note that would have started; its off,
    // queued or still to come, then finds nothing to end.
    for (int32_t i = count - 1; i >= 0; --i)
    {
        if (!isOff(note[i], velocity[i]))
        {
            removeAt(i);
            store(count, noteNumber, 0, noteChannel, frameOffset);
            ++count;
            return true;
        }
    }
    // Only offs are queued, so nothing starts before the new off: it is
    // redundant when its note (or every note) is already being ended.
    for (int32_t i = 0; i < count; ++i)
    {
        if (note[i] == noteNumber || note[i] == kAllNotesOff)
            return true;
    }
    // More distinct offs than the queue holds: end every note instead.
    const int32_t last = count - 1;
    store(last, kAllNotesOff, 0, noteChannel, std::max(delta[last], frameOffset));
    return true;
}
