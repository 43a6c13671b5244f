// Values that any thread leaves for the UI thread: one slot per parameter
// index (an atomic value and a dirty bit). A later value of an index
// replaces an earlier one not yet taken; the UI thread takes the pending
// ones in index order. Nothing here locks or allocates, so the audio thread
// may post.
//
// Threads: post from any thread; withdraw, take and clear on the UI thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "plugin/params/PseudoParamId.h"

class ParameterSlots
{
public:
    // One slot per index the editor hears: host parameters, internal
    // parameters and the editor's pseudo-parameters.
    static constexpr int kSlots = tarn::param::kIndexCount;

    ParameterSlots();

    // Stores the value and marks the index pending; false (nothing stored)
    // for an index outside the table.
    bool post(int index, float value) noexcept;
    // Drops what is pending for the index (a newer value is being applied).
    void withdraw(int index) noexcept;
    bool isPending(int index) const noexcept;
    // Calls apply(index, value) for every pending index in ascending order,
    // each pending mark cleared before its value is read.
    template <typename Apply>
    void take(Apply&& apply)
    {
        for (int word = 0; word < kWords; ++word)
        {
            uint64_t pending = dirty[word].exchange(0, std::memory_order_acquire);
            while (pending != 0)
            {
                const int bit = __builtin_ctzll(pending);
                pending &= pending - 1;
                const int index = word * kBitsPerWord + bit;
                apply(index, values[index].load(std::memory_order_relaxed));
            }
        }
    }
    // Drops everything pending.
    void clear() noexcept;

private:
    static constexpr int kBitsPerWord = 64;
    static constexpr int kWords = kSlots / kBitsPerWord;
    static_assert(kSlots % kBitsPerWord == 0, "whole words of dirty bits");
    static_assert(kSlots > tarn::param::LEARN_MAX, "every pseudo-parameter has a slot");
    static_assert(std::atomic<float>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free);

    static uint64_t maskOf(int index) { return uint64_t{1} << (index % kBitsPerWord); }

    std::array<std::atomic<float>, kSlots> values;
    std::array<std::atomic<uint64_t>, kWords> dirty;
};
