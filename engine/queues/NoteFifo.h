#pragma once

// Queue of note events between the command handler and the start of the next
// engine block. Note-offs carry their own event kind, so a note-off of any
// note (1 included) never reads as all-notes-off.

#include <cstdint>

class NoteFifo
{
public:
    static constexpr int32_t kSlots = 64;

    enum Kind : int32_t
    {
        kNoteOn = 0,
        kNoteOff = 1,
        kAllNotesOff = 2,
    };

    struct Entry
    {
        int32_t note;
        int32_t velocity;
        int32_t kind;
    };

    // All callers are serialised by the engine. False when full (63 waiting).
    bool push(int32_t note, int32_t velocity, int32_t kind);
    bool pop(Entry& out);
    void clear();
    int32_t waiting() const { return (fifoWrite - fifoRead + kSlots) % kSlots; }

private:
    int32_t fifoNotes[kSlots] = {};
    int32_t fifoVelocities[kSlots] = {};
    int32_t fifoKinds[kSlots] = {};
    int32_t fifoWrite = 0;
    int32_t fifoRead = 0;
};
