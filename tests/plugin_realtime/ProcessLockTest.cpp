// The process lock's handshake: every raise waits until no processing call
// that began before it is still running; lowering never waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "plugin/process/ProcessLockImpl.h"

TEST(ProcessLock, FirstRaiseWaitsForTheRunningCall)
{
    ProcessLockImpl lock;
    lock.enterProcessing();
    std::atomic<bool> raised{false};
    std::thread raiser([&] {
        lock.raise();
        raised = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(raised.load()); // still inside the processing call
    lock.leaveProcessing();
    raiser.join();
    EXPECT_TRUE(raised.load());
    EXPECT_TRUE(lock.isRaised());
}

TEST(ProcessLock, SecondRaiserAlsoWaitsForTheCallThatBeganBeforeIt)
{
    ProcessLockImpl lock;
    int32_t rendered = 0;   // what the block writes and the raisers then rewrite
    lock.enterProcessing(); // a long block, begun before either raise
    std::atomic<int> returned{0};
    int32_t seen[2] = {-1, -1};
    auto raiseAndWrite = [&](int32_t which) {
        lock.raise();
        ++returned;
        seen[which] = rendered;
    };
    std::thread first(raiseAndWrite, 0);
    std::thread second(raiseAndWrite, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(returned.load(), 0) << "a raiser returned while the block was still rendering";
    rendered = 1; // the block's last write
    lock.leaveProcessing();
    first.join();
    second.join();
    EXPECT_EQ(returned.load(), 2);
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(lock.getCount(), 2);
}

TEST(ProcessLock, CountsNestedRaisesAndNeverGoesBelowZero)
{
    ProcessLockImpl lock;
    lock.raise();
    lock.enterProcessing(); // a call that starts now sees the lock and mutes
    lock.raise();           // this thread's own call does not hold it back
    EXPECT_EQ(lock.getCount(), 2);
    lock.leaveProcessing();
    lock.lower();
    EXPECT_TRUE(lock.isRaised());
    lock.lower();
    lock.lower();
    EXPECT_EQ(lock.getCount(), 0);
    EXPECT_FALSE(lock.isRaised());
}

TEST(ProcessLock, RaiseFromInsideTheOwnProcessingCallDoesNotWaitForItself)
{
    ProcessLockImpl lock;
    lock.enterProcessing();
    lock.raise();
    EXPECT_TRUE(lock.isRaised());
    lock.leaveProcessing();
    lock.lower();
    EXPECT_FALSE(lock.isRaised());
}
