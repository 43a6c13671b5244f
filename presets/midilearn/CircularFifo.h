#pragma once

#include <atomic>

namespace tarn {

// Single-producer, single-consumer ring of `Capacity` usable entries in
// Capacity + 1 slots (one slot always stays free to tell full from empty).
// Lock-free and allocation-free: the producer publishes a slot with a release
// store of writeIndex, the consumer frees it with a release store of readIndex.
// push is the producer's only operation, pop the consumer's.
//
// Threads: push on one producer thread, pop on one consumer thread.
template <typename Element, int Capacity>
class CircularFifo
{
public:
    static constexpr int kSlots = Capacity + 1;

    CircularFifo() = default;
    virtual ~CircularFifo() = default;

    // Copies the slots and both indexes; neither side may be running on
    // either ring while copying.
    CircularFifo(const CircularFifo& other) noexcept { copyFrom(other); }
    CircularFifo& operator=(const CircularFifo& other) noexcept
    {
        if (this != &other)
            copyFrom(other);
        return *this;
    }

    // Producer: false (and the element dropped) when the ring is full.
    bool push(const Element& element) noexcept
    {
        const int write = writeIndex.load(std::memory_order_relaxed);
        const int next = (write + 1) % kSlots;

        if (next == readIndex.load(std::memory_order_acquire))
            return false;

        slots[write] = element;
        writeIndex.store(next, std::memory_order_release);
        return true;
    }

    // Consumer: false when the ring is empty.
    bool pop(Element& element) noexcept
    {
        const int read = readIndex.load(std::memory_order_relaxed);

        if (read == writeIndex.load(std::memory_order_acquire))
            return false;

        element = slots[read];
        readIndex.store((read + 1) % kSlots, std::memory_order_release);
        return true;
    }

    bool isEmpty() const noexcept
    {
        return readIndex.load(std::memory_order_acquire) == writeIndex.load(std::memory_order_acquire);
    }

private:
    void copyFrom(const CircularFifo& other) noexcept
    {
        writeIndex.store(other.writeIndex.load(std::memory_order_acquire), std::memory_order_relaxed);
        for (int i = 0; i < kSlots; ++i)
            slots[i] = other.slots[i];
        readIndex.store(other.readIndex.load(std::memory_order_acquire), std::memory_order_release);
    }

    std::atomic<int> writeIndex{0};
    Element slots[kSlots]{};
    std::atomic<int> readIndex{0};
};

} // namespace tarn
