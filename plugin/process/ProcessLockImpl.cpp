#include "plugin/process/ProcessLockImpl.h"

#include <thread>

namespace {

// The lock whose processing call this thread is running, if any.
thread_local const ProcessLockImpl* processingHere = nullptr;

// The raises this thread holds, per lock. A thread holds few at a time (one
// per instance it is loading into); past that it simply is not told that it
// holds one, which only costs it the shortcuts that knowledge allows.
struct RaisesHere
{
    const ProcessLockImpl* lock = nullptr;
    int32_t depth = 0;
};
constexpr int32_t kTrackedLocks = 8;
thread_local RaisesHere raisesHere[kTrackedLocks];

RaisesHere* raisesOf(const ProcessLockImpl* lock)
{
    for (RaisesHere& r : raisesHere)
        if (r.lock == lock)
            return &r;
    return nullptr;
}

} // namespace

void ProcessLockImpl::enterProcessing()
{
    runningCalls.fetch_add(1);
    processingHere = this;
}

void ProcessLockImpl::leaveProcessing()
{
    processingHere = nullptr;
    runningCalls.fetch_sub(1);
}

void ProcessLockImpl::raise()
{
    // Sequentially consistent: either the processing call sees the raised count,
    // or this thread sees the call running and waits for it to end. A raise on
    // top of another one waits too: the first raiser's wait does not cover it.
    presetLoadCount.fetch_add(1);
    waitForProcessingToEnd();
    RaisesHere* raises = raisesOf(this);
    if (raises == nullptr)
        raises = raisesOf(nullptr);
    if (raises != nullptr)
    {
        raises->lock = this;
        ++raises->depth;
    }
}

bool ProcessLockImpl::isProcessingHere() const { return processingHere == this; }

bool ProcessLockImpl::isHeldHere() const
{
    const RaisesHere* raises = raisesOf(this);
    return raises != nullptr && raises->depth > 0 && isRaised();
}

void ProcessLockImpl::waitForProcessingToEnd() const
{
    const int32_t own = processingHere == this ? 1 : 0;
    while (runningCalls.load() > own)
        std::this_thread::yield();
}

void ProcessLockImpl::lower()
{
    if (RaisesHere* raises = raisesOf(this))
    {
        if (--raises->depth <= 0)
            *raises = RaisesHere();
    }
    int32_t count = presetLoadCount.load();
    while (count > 0 && !presetLoadCount.compare_exchange_weak(count, count - 1))
    {}
}
