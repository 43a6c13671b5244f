// Notes that any thread reports held or released, for the UI thread to show
// on the on-screen keyboard: per MIDI note its last state and a pending
// bit. Nothing here locks or allocates, so the audio thread may post.
//
// Threads: post from any thread; take and clear on the UI thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

class KeySlots
{
public:
    static constexpr int kNotes = 128;

    KeySlots();

    // The note's new state; false (nothing stored) outside 0-127.
    bool post(int note, bool down) noexcept;
    // Calls apply(note, down) for every pending note in ascending order with
    // its last state.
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
                const bool isDown = (down[word].load(std::memory_order_relaxed) & (uint64_t{1} << bit)) != 0;
                apply(word * kBitsPerWord + bit, isDown);
            }
        }
    }
    void clear() noexcept;
    // The note's last reported state (false outside 0-127).
    bool isDown(int note) const noexcept;

private:
    static constexpr int kBitsPerWord = 64;
    static constexpr int kWords = kNotes / kBitsPerWord;

    std::array<std::atomic<uint64_t>, kWords> down;
    std::array<std::atomic<uint64_t>, kWords> dirty;
};
