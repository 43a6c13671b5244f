/*
 * Ring of note events held in three parallel arrays: push writes at fifoWrite, pop reads at
 * fifoRead in order of arrival, and clear resets both.
 */
#include "engine/queues/NoteFifo.h"

bool NoteFifo::push(int32_t note, int32_t velocity, int32_t kind)
{
    // One slot always stays unused so that equal indices mean empty: with fifoRead at 0, the 64th
    // push finds next 0 and is refused.
    const int32_t next = (fifoWrite + 1) % kSlots;
    if (next == fifoRead)
        return false;
    fifoNotes[fifoWrite] = note;
    fifoVelocities[fifoWrite] = velocity;
    fifoKinds[fifoWrite] = kind;
    fifoWrite = next;
    return true;
}

bool NoteFifo::pop(Entry& out)
{
    if (fifoRead == fifoWrite)
        return false;
    out.note = fifoNotes[fifoRead];
    out.velocity = fifoVelocities[fifoRead];
    out.kind = fifoKinds[fifoRead];
    fifoRead = (fifoRead + 1) % kSlots;
    return true;
}

void NoteFifo::clear()
{
    for (int32_t i = 0; i < kSlots; ++i)
    {
        fifoNotes[i] = -1;
        fifoVelocities[i] = 0;
        fifoKinds[i] = kAllNotesOff;
    }
    fifoWrite = fifoRead = 0;
}
