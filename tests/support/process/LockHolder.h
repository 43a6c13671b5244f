#pragma once

#include <juce_core/juce_core.h>

#include <future>
#include <thread>

namespace tarn::test {

// Holds a lock on another thread from construction until unlock() (or
// destruction), so a test can show what a caller does while it is busy.
class LockHolder
{
public:
    explicit LockHolder(const juce::CriticalSection& lock)
        : thread([this, &lock] {
              const juce::ScopedLock sl(lock);
              locked.set_value();
              release.get_future().wait();
          })
    {
        locked.get_future().wait();
    }

    ~LockHolder() { unlock(); }

    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    void unlock()
    {
        if (!thread.joinable())
            return;
        release.set_value();
        thread.join();
    }

private:
    std::promise<void> locked, release;
    std::thread thread;
};

} // namespace tarn::test
