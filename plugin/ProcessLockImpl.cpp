#include "plugin/ProcessLockImpl.h"

#include <thread>

void ProcessLockImpl::raise() {
  // Sequentially consistent: either the processing call sees the raised count,
  // or this thread sees the call running and waits for it to end.
  if (presetLoadCount.fetch_add(1) != 0) return;
  waitForProcessingToEnd();
}

void ProcessLockImpl::waitForProcessingToEnd() const {
  while (runningCalls.load() > 0) std::this_thread::yield();
}

void ProcessLockImpl::lower() {
  int32_t count = presetLoadCount.load();
  while (count > 0 && !presetLoadCount.compare_exchange_weak(count, count - 1)) {
  }
}
