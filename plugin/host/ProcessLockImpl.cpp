#include "plugin/host/ProcessLockImpl.h"

#include <thread>

namespace {

// The lock whose processing call this thread is running, if any.
thread_local const ProcessLockImpl* processingHere = nullptr;

}  // namespace

void ProcessLockImpl::enterProcessing() {
  runningCalls.fetch_add(1);
  processingHere = this;
}

void ProcessLockImpl::leaveProcessing() {
  processingHere = nullptr;
  runningCalls.fetch_sub(1);
}

void ProcessLockImpl::raise() {
  // Sequentially consistent: either the processing call sees the raised count,
  // or this thread sees the call running and waits for it to end. A raise on
  // top of another one waits too: the first raiser's wait does not cover it.
  presetLoadCount.fetch_add(1);
  waitForProcessingToEnd();
}

void ProcessLockImpl::waitForProcessingToEnd() const {
  const int32_t own = processingHere == this ? 1 : 0;
  while (runningCalls.load() > own) std::this_thread::yield();
}

void ProcessLockImpl::lower() {
  int32_t count = presetLoadCount.load();
  while (count > 0 && !presetLoadCount.compare_exchange_weak(count, count - 1)) {
  }
}
