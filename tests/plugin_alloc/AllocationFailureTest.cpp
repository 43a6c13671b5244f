// Creation under allocation failure: every allocation made while the plug-in
// object is built is made to fail in turn; creation must then give null and
// leave nothing allocated. The global allocator of this test executable is
// replaced to count and to fail on request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "plugin/EffectFactory.h"
#include "plugin/TarnBromV.h"
#include "tests/support/DirectHost.h"

namespace {

bool armed = false;
long allocationsUntilFailure = -1;  // -1: never fail
long liveAllocations = 0;

void* allocate(std::size_t size) {
  if (armed) {
    if (allocationsUntilFailure == 0) throw std::bad_alloc();
    if (allocationsUntilFailure > 0) --allocationsUntilFailure;
    ++liveAllocations;
  }
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void release(void* memory) {
  if (memory == nullptr) return;
  if (armed) --liveAllocations;
  std::free(memory);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}

TEST(AllocationFailure, EveryFailingAllocationGivesNullAndLeaksNothing) {
  tarntest::DirectHost host;
  long failAt = 0;
  for (;; ++failAt) {
    ASSERT_LT(failAt, 10000) << "creation never succeeded";
    host.calls.clear();
    host.calls.reserve(4096);  // the host's own records are not the plug-in's allocations
    liveAllocations = 0;
    allocationsUntilFailure = failAt;
    armed = true;
    TarnBromV* plugin = createEffectInstance(host.callback());
    const long liveAfterCreation = liveAllocations;
    if (plugin != nullptr) delete plugin;
    const long liveAfterAll = liveAllocations;
    armed = false;
    EXPECT_EQ(liveAfterAll, 0) << "failing allocation " << failAt;
    if (plugin != nullptr) {
      EXPECT_GT(liveAfterCreation, 0);
      break;
    }
  }
  EXPECT_GT(failAt, 1);  // construction allocates editor, record and engine buffers
}

TEST(AllocationFailure, EntryRecordIsNullWhenCreationFails) {
  tarntest::DirectHost host;
  host.calls.reserve(4096);
  liveAllocations = 0;
  allocationsUntilFailure = 0;
  armed = true;
  vst::AEffect* effect = createEffectRecord(host.callback());
  armed = false;
  EXPECT_EQ(effect, nullptr);
  EXPECT_EQ(liveAllocations, 0);
}
