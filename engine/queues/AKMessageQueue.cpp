#include "engine/queues/AKMessageQueue.h"

#include <cstddef>
#include <new>

AKMessageQueue::AKMessageQueue(int32_t cap)
{
    capacity = cap > 0 ? cap : 0;
    if (capacity > 0)
        slots = new (std::nothrow) std::atomic<int32_t>[static_cast<size_t>(capacity) * kMessageInts];
    if (slots == nullptr)
        capacity = 0;
    for (int32_t i = 0; i < capacity * kMessageInts; ++i)
        slots[i].store(kEmpty, std::memory_order_relaxed);
}

AKMessageQueue::~AKMessageQueue() { delete[] slots; }

// True when any integer of the slot still reads kEmpty: the consumer's test.
bool AKMessageQueue::slotHasEmpty(int32_t index) const
{
    for (int32_t k = 0; k < kMessageInts; ++k)
        if (slots[index * kMessageInts + k].load(std::memory_order_acquire) == kEmpty)
            return true;
    return false;
}

// True when every integer of the slot reads kEmpty: the producer's test.
bool AKMessageQueue::slotIsEmpty(int32_t index) const
{
    for (int32_t k = 0; k < kMessageInts; ++k)
        if (slots[index * kMessageInts + k].load(std::memory_order_acquire) != kEmpty)
            return false;
    return true;
}

bool AKMessageQueue::push(const int32_t message[kMessageInts])
{
    if (capacity == 0)
        return false;
    for (int32_t k = 0; k < kMessageInts; ++k)
        if (message[k] == kEmpty)
            return false;
    // A slot the consumer is still clearing reads as full: the message is dropped.
    if (!slotIsEmpty(writeIndex))
        return false;
    for (int32_t k = 0; k < kMessageInts; ++k)
        slots[writeIndex * kMessageInts + k].store(message[k], std::memory_order_release);
    writeIndex = (writeIndex + 1) % capacity;
    return true;
}

bool AKMessageQueue::pop(int32_t out[kMessageInts])
{
    if (capacity == 0)
        return false;
    // A slot the producer is still writing reads as empty.
    if (slotHasEmpty(readIndex))
        return false;
    for (int32_t k = 0; k < kMessageInts; ++k)
        out[k] = slots[readIndex * kMessageInts + k].load(std::memory_order_acquire);
    for (int32_t k = 0; k < kMessageInts; ++k)
        slots[readIndex * kMessageInts + k].store(kEmpty, std::memory_order_release);
    readIndex = (readIndex + 1) % capacity;
    return true;
}
