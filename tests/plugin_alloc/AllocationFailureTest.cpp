// Creation under allocation failure: every allocation made while the plug-in
// object is built is made to fail in turn; creation must then give null and
// leave nothing allocated. The global allocator of this test executable is
// replaced to count and to fail on request. The stretches that run the
// shared library services (LibraryAllocationScope) are left out: the
// third-party code there cannot survive a failing allocation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "editor/UiServices.h"
#include "plugin/host/EffectFactory.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/library/LibraryAllocationScope.h"
#include "tests/support/DirectHost.h"

namespace {

bool armed = false;
long allocationsUntilFailure = -1; // -1: never fail
long liveAllocations = 0;

// The blocks counted while armed, so that a block is counted out only when it
// was counted in (an open-addressing set that itself never allocates).
constexpr std::size_t kTrackedSlots = 1 << 16;
void* tracked[kTrackedSlots];

std::size_t slotOf(void* memory) { return (reinterpret_cast<std::uintptr_t>(memory) >> 4) & (kTrackedSlots - 1); }

void track(void* memory)
{
    for (std::size_t i = slotOf(memory);; i = (i + 1) & (kTrackedSlots - 1))
    {
        if (tracked[i] == nullptr || tracked[i] == reinterpret_cast<void*>(1))
        {
            tracked[i] = memory;
            ++liveAllocations;
            return;
        }
    }
}

void untrack(void* memory)
{
    for (std::size_t i = slotOf(memory), n = 0; tracked[i] != nullptr && n < kTrackedSlots;
         i = (i + 1) & (kTrackedSlots - 1), ++n)
    {
        if (tracked[i] == memory)
        {
            tracked[i] = reinterpret_cast<void*>(1); // a tombstone keeps later probes going
            --liveAllocations;
            return;
        }
    }
}

void resetTracking()
{
    for (void*& slot : tracked)
        slot = nullptr;
    liveAllocations = 0;
}

void* allocate(std::size_t size)
{
    const bool counted = armed && !LibraryAllocationScope::active();
    if (counted)
    {
        if (allocationsUntilFailure == 0)
            throw std::bad_alloc();
        if (allocationsUntilFailure > 0)
            --allocationsUntilFailure;
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    if (counted)
        track(memory);
    return memory;
}

void release(void* memory)
{
    if (memory == nullptr)
        return;
    if (liveAllocations > 0)
        untrack(memory);
    std::free(memory);
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}

TEST(AllocationFailure, EveryFailingAllocationGivesNullAndLeaksNothing)
{
    tarntest::DirectHost host;
    // A first instance keeps the process-wide services up, so each attempt
    // builds only what an instance of its own needs.
    std::unique_ptr<TarnBromV> first = host.create(UiServices::forPlugin());
    long failAt = 0;
    for (;; ++failAt)
    {
        ASSERT_LT(failAt, 10000) << "creation never succeeded";
        host.calls.clear();
        host.calls.reserve(4096); // the host's own records are not the plug-in's allocations
        resetTracking();
        allocationsUntilFailure = failAt;
        armed = true;
        TarnBromV* plugin = createEffectInstance(host.callback(), UiServices::forPlugin());
        armed = false;
        const long liveAfterCreation = liveAllocations;
        if (plugin != nullptr)
            delete plugin;
        const long liveAfterAll = liveAllocations;
        EXPECT_EQ(liveAfterAll, 0) << "failing allocation " << failAt;
        if (plugin != nullptr)
        {
            EXPECT_GT(liveAfterCreation, 0);
            break;
        }
    }
    EXPECT_GT(failAt, 1); // construction allocates editor, record and engine buffers
}

TEST(AllocationFailure, EntryRecordIsNullWhenCreationFails)
{
    tarntest::DirectHost host;
    host.calls.reserve(4096);
    resetTracking();
    allocationsUntilFailure = 0;
    armed = true;
    vst::AEffect* effect = createEffectRecord(host.callback(), UiServices::forPlugin());
    armed = false;
    EXPECT_EQ(effect, nullptr);
    EXPECT_EQ(liveAllocations, 0);
}
