// The process lock's handshake: raising it from 0 waits for a running
// processing call to end; further raises and lowers do not wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "plugin/host/ProcessLockImpl.h"

TEST(ProcessLock, FirstRaiseWaitsForTheRunningCall) {
  ProcessLockImpl lock;
  lock.enterProcessing();
  std::atomic<bool> raised{false};
  std::thread raiser([&] {
    lock.raise();
    raised = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(raised.load());  // still inside the processing call
  lock.leaveProcessing();
  raiser.join();
  EXPECT_TRUE(raised.load());
  EXPECT_TRUE(lock.isRaised());
}

TEST(ProcessLock, CountsNestedRaisesAndNeverGoesBelowZero) {
  ProcessLockImpl lock;
  lock.raise();
  lock.enterProcessing();  // a call that starts now sees the lock and mutes
  lock.raise();            // not from 0: no wait
  EXPECT_EQ(lock.getCount(), 2);
  lock.leaveProcessing();
  lock.lower();
  EXPECT_TRUE(lock.isRaised());
  lock.lower();
  lock.lower();
  EXPECT_EQ(lock.getCount(), 0);
  EXPECT_FALSE(lock.isRaised());
}

TEST(ProcessLock, RaiseFromInsideTheOwnProcessingCallDoesNotWaitForItself) {
  ProcessLockImpl lock;
  lock.enterProcessing();
  lock.raise();
  EXPECT_TRUE(lock.isRaised());
  lock.leaveProcessing();
  lock.lower();
  EXPECT_FALSE(lock.isRaised());
}
