#pragma once

// The engine's one lock. Each engine call holds it for itself: one render
// step, one command, one setter or one routing change. A thread that already
// holds it (inside a CTarn::CommandBatch) passes without taking it again, so a
// run of calls costs one acquisition.
// Threads: any. lock and unlock follow BasicLockable for std::lock_guard.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class EngineLock
{
public:
    void lock();
    void unlock();

    // How often the lock was really taken so far (nested holds not counted).
    uint64_t acquisitions() const { return taken.load(std::memory_order_relaxed); }

private:
    std::mutex mutex;
    // The thread holding the lock; only that thread ever finds its own id here.
    std::atomic<std::thread::id> owner{};
    int32_t depth = 0; // the owner's nested holds
    std::atomic<uint64_t> taken{0};
};
