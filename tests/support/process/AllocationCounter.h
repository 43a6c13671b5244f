// Counts the allocations a stretch of a test makes, and fails one on request.
// AllocationCounter.cpp replaces the global operator new and delete (malloc
// and free underneath) of the test executable it is linked into; it is
// linked into those executables alone, never through the support library,
// so every other test keeps the standard allocator (and the sanitizers
// theirs).
//
// One counter at a time: counting starts when it is made and ends with
// stop() or its end. It counts the allocations of every thread, or only of
// the thread that made it. On request the n-th counted allocation fails (the
// throwing forms throw std::bad_alloc, the non-throwing ones give null). The
// blocks it counted are followed until they are freed (live()), also after
// stop(), for as long as the counter lives.
//
// Threads: make it, stop it and read it on one thread; the allocator it
// watches runs on any.
#pragma once

namespace tarn::test {

class AllocationCounter
{
public:
    enum class Threads
    {
        every,  // every thread's allocations count
        caller, // only those of the thread that makes the counter
    };

    explicit AllocationCounter(Threads threads = Threads::every);
    // Stops counting and forgets the blocks it followed.
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // No allocation counts or fails from here on; frees still reach live().
    void stop();
    // The counted allocation after `allocations` more fails, and every one
    // after it (0: the next one).
    void failAfter(long allocations);
    // While `exempt()` answers true an allocation is neither counted nor
    // failed (code that cannot survive a failing allocation).
    void exemptWhile(bool (*exempt)());

    // Allocations counted so far.
    long count() const;
    // Blocks counted and not freed yet.
    long live() const;
};

} // namespace tarn::test
