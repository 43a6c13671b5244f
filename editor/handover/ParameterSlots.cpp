/*
 * Atomic value and dirty-bit tables with one entry per parameter index: post writes a value and
 * then marks it, and take reads the marked ones.
 */
#include "editor/handover/ParameterSlots.h"

ParameterSlots::ParameterSlots()
{
    for (auto& value : values)
        value.store(0.0f, std::memory_order_relaxed);
    for (auto& word : dirty)
        word.store(0, std::memory_order_relaxed);
}

bool ParameterSlots::post(int index, float value) noexcept
{
    if (index < 0 || index >= kSlots)
        return false;
    values[index].store(value, std::memory_order_relaxed);
    // Release order publishes the value before the mark; index 70 marks bit 6 of word 1.
    dirty[index / kBitsPerWord].fetch_or(maskOf(index), std::memory_order_release);
    return true;
}

void ParameterSlots::withdraw(int index) noexcept
{
    if (index < 0 || index >= kSlots)
        return;
    // Clears only the mark; the stored value remains.
    dirty[index / kBitsPerWord].fetch_and(~maskOf(index), std::memory_order_acq_rel);
}

bool ParameterSlots::isPending(int index) const noexcept
{
    if (index < 0 || index >= kSlots)
        return false;
    return (dirty[index / kBitsPerWord].load(std::memory_order_acquire) & maskOf(index)) != 0;
}

void ParameterSlots::clear() noexcept
{
    for (auto& word : dirty)
        word.store(0, std::memory_order_release);
}
