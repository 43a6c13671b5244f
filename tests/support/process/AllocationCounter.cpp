/*
 * Replaces the global allocation operators with malloc and free wrappers. While a counter is
 * active they count allocations, can make them fail, and record each counted block in a fixed-size
 * hash set, so live() knows which counted blocks are still out. The counter object only sets
 * shared atomics: its constructor clears earlier state and turns the mode on last, and stop()
 * turns it off. Every free goes through release, which looks the block up only while the set holds
 * any.
 */
#include "tests/support/process/AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

enum Mode : int
{
    kOff,
    kEveryThread,
    kCallerThread,
};

std::atomic<int> mode{kOff};
// Only the thread that makes a caller-only counter sets this; every other thread keeps false.
thread_local bool callerThread = false;
std::atomic<long> counted{0};
// -1 never fails, 0 fails now, and n > 0 lets n more counted allocations through.
std::atomic<long> untilFailure{-1}; // -1: never fail
std::atomic<bool (*)()> exemption{nullptr};

// The blocks counted, so that a free counts a block out only when it was
// counted in: an open-addressing set that itself never allocates, behind a
// spin lock (the allocator must not take a lock that allocates).
constexpr std::size_t kTrackedSlots = std::size_t{1} << 16;
// A freed slot gets a tombstone rather than null, because null ends a lookup and would hide blocks
// stored further along the same probe run.
void* const kTombstone = reinterpret_cast<void*>(1); // keeps later probes going
void* tracked[kTrackedSlots];
std::atomic<long> liveBlocks{0};
std::atomic_flag trackingBusy = ATOMIC_FLAG_INIT;

class TrackingLock
{
public:
    TrackingLock()
    {
        while (trackingBusy.test_and_set(std::memory_order_acquire))
        {}
    }
    ~TrackingLock() { trackingBusy.clear(std::memory_order_release); }
};

// Shifts out the low four address bits before masking to 65536 slots, so addresses 0x1000 and
// 0x1010 land in slots 0x100 and 0x101.
std::size_t slotOf(void* memory) { return (reinterpret_cast<std::uintptr_t>(memory) >> 4) & (kTrackedSlots - 1); }

void track(void* memory)
{
    TrackingLock lock;
    std::size_t i = slotOf(memory);
    // Linear probing that wraps at the table's end and reuses tombstones; if every slot is taken,
    // it aborts rather than lose count.
    for (std::size_t probes = 0; probes < kTrackedSlots; ++probes, i = (i + 1) & (kTrackedSlots - 1))
    {
        if (tracked[i] == nullptr || tracked[i] == kTombstone)
        {
            tracked[i] = memory;
            liveBlocks.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
    std::fputs("AllocationCounter: more live blocks than it can follow\n", stderr);
    std::abort();
}

void untrack(void* memory)
{
    TrackingLock lock;
    std::size_t i = slotOf(memory);
    // Stops at the first null, since track never stores a block past a null on its probe run. A
    // block that is not found, such as one allocated before counting or while exempt, is ignored.
    for (std::size_t probes = 0; probes < kTrackedSlots && tracked[i] != nullptr;
         ++probes, i = (i + 1) & (kTrackedSlots - 1))
    {
        if (tracked[i] == memory)
        {
            tracked[i] = kTombstone;
            liveBlocks.fetch_sub(1, std::memory_order_relaxed);
            return;
        }
    }
}

void forgetTracked()
{
    TrackingLock lock;
    for (void*& slot : tracked)
        slot = nullptr;
    liveBlocks.store(0, std::memory_order_relaxed);
}

bool counts()
{
    const int now = mode.load(std::memory_order_relaxed);
    if (now == kOff || (now == kCallerThread && !callerThread))
        return false;
    // The exemption is asked only when the mode would count, so it never runs while counting is
    // off.
    bool (*exempt)() = exemption.load(std::memory_order_relaxed);
    return exempt == nullptr || !exempt();
}

void* allocate(std::size_t size)
{
    const bool counting = counts();
    if (counting)
    {
        counted.fetch_add(1, std::memory_order_relaxed);
        // The compare-exchange loop decrements only while the value is positive, so concurrent
        // allocations each use up one slot. At 0 the value stays 0, so this and every later
        // counted allocation throws. With failAfter(2) the first two see 2 and 1 and pass, and the
        // third sees 0 and throws; it has still been counted.
        long left = untilFailure.load(std::memory_order_relaxed);
        while (left > 0 && !untilFailure.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
        {}
        if (left == 0)
            throw std::bad_alloc();
    }
    // malloc(0) may return null, so a zero-size request asks for one byte and a successful new
    // never returns null.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    // Only memory that malloc actually returned is tracked.
    if (counting)
        track(memory);
    return memory;
}

void* allocateOrNull(std::size_t size) noexcept
{
    try
    {
        // Turns both an injected failure and real exhaustion into null for the non-throwing forms.
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void release(void* memory) noexcept
{
    if (memory == nullptr)
        return;
    // Skips the lock and the lookup while nothing is tracked, e.g. when no counter is active.
    if (liveBlocks.load(std::memory_order_relaxed) > 0)
        untrack(memory);
    std::free(memory);
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The engine allocates its buffers with the non-throwing forms: they come
// from the same allocator as the deletes below, and they count too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }

namespace tarn::test {

AllocationCounter::AllocationCounter(Threads threads)
{
    // All shared state is reset before the mode is stored, so no allocation is counted against a
    // previous counter's leftovers.
    forgetTracked();
    counted.store(0, std::memory_order_relaxed);
    untilFailure.store(-1, std::memory_order_relaxed);
    exemption.store(nullptr, std::memory_order_relaxed);
    callerThread = threads == Threads::caller;
    mode.store(threads == Threads::caller ? kCallerThread : kEveryThread, std::memory_order_seq_cst);
}

AllocationCounter::~AllocationCounter()
{
    stop();
    callerThread = false;
    // Runs after stop(), so blocks counted by this counter no longer affect a later one.
    forgetTracked();
}

void AllocationCounter::stop() { mode.store(kOff, std::memory_order_seq_cst); }

void AllocationCounter::failAfter(long allocations) { untilFailure.store(allocations, std::memory_order_relaxed); }

void AllocationCounter::exemptWhile(bool (*exempt)()) { exemption.store(exempt, std::memory_order_relaxed); }

long AllocationCounter::count() const { return counted.load(std::memory_order_relaxed); }

long AllocationCounter::live() const { return liveBlocks.load(std::memory_order_relaxed); }

} // namespace tarn::test
