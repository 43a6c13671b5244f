#pragma once

// Fixed ring of four-integer messages between one producer thread and one
// consumer thread, without a lock. A slot holding kEmpty in any of its four
// integers reads as empty, so the slot contents alone tell full from empty.

#include <atomic>
#include <cstdint>

class AKMessageQueue
{
public:
    static constexpr int32_t kEmpty = -10000;
    static constexpr int32_t kMessageInts = 4;

    // Setup thread.
    explicit AKMessageQueue(int32_t capacity);
    virtual ~AKMessageQueue();
    AKMessageQueue(const AKMessageQueue&) = delete;
    AKMessageQueue& operator=(const AKMessageQueue&) = delete;

    // Producer thread only. False when the queue is full or the message holds kEmpty.
    bool push(const int32_t message[kMessageInts]);
    // Consumer thread only. False when nothing waits.
    bool pop(int32_t out[kMessageInts]);

    int32_t getCapacity() const { return capacity; }

private:
    bool slotHasEmpty(int32_t index) const;
    bool slotIsEmpty(int32_t index) const;

    std::atomic<int32_t>* slots = nullptr;
    int32_t capacity = 0;
    int32_t readIndex = 0;
    int32_t writeIndex = 0;
};
