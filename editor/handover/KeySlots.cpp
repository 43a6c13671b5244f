/*
 * Bit sets over the 128 MIDI notes: one array holds each note's last state, the other marks the
 * notes posted since the last take.
 */
#include "editor/handover/KeySlots.h"

KeySlots::KeySlots()
{
    for (auto& word : down)
        word.store(0, std::memory_order_relaxed);
    for (auto& word : dirty)
        word.store(0, std::memory_order_relaxed);
}

bool KeySlots::post(int note, bool isDown) noexcept
{
    if (note < 0 || note >= kNotes)
        return false;
    const uint64_t mask = uint64_t{1} << (note % kBitsPerWord);
    std::atomic<uint64_t>& state = down[note / kBitsPerWord];
    if (isDown)
        state.fetch_or(mask, std::memory_order_relaxed);
    else
        state.fetch_and(~mask, std::memory_order_relaxed);
    // Set with release after the state bit, so take's acquiring exchange also sees the new state;
    // note 70 is bit 6 of word 1.
    dirty[note / kBitsPerWord].fetch_or(mask, std::memory_order_release);
    return true;
}

bool KeySlots::isDown(int note) const noexcept
{
    if (note < 0 || note >= kNotes)
        return false;
    return (down[note / kBitsPerWord].load(std::memory_order_relaxed) & (uint64_t{1} << (note % kBitsPerWord))) != 0;
}

void KeySlots::clear() noexcept
{
    // Drops only the pending marks; the held states stay.
    for (auto& word : dirty)
        word.store(0, std::memory_order_release);
}
