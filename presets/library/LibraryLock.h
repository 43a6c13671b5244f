#pragma once

#include <atomic>
#include <shared_mutex>

namespace tarn {

// The one reader/writer lock of the preset library. Edits (UI thread,
// autoload, reload) take it exclusively; the sound-map worker and the UI's
// reads take it shared; the audio thread only tries it shared and, when it
// is busy, defers its work to the next processing call.
//
// Lock order: a thread that needs the library's file lock (LibraryFileLock)
// takes it first and this lock inside it, never the other way round. A
// thread holding this lock therefore never waits for another process (nor
// for a thread of this one that waits for another process), and two threads
// of one process, one saving and one editing or loading, cannot stall each
// other. (An instance's process lock is no mutual exclusion: raising it
// waits only for the processing call, which never waits for either lock.)
// The preset tree's listeners are told under this lock, held exclusively:
// it comes before the listeners' telling mutex (LibraryListeners), which a
// thread may take while holding it but never the other way round.
//
// Guards nest per thread and per lock: a thread that already holds this lock
// (shared or exclusive) passes further guards of it without locking again,
// so the tree's queries can guard themselves and still be called inside an
// edit or under the audio thread's TryReadGuard. Holding another lock counts
// for nothing. Taking WriteGuard while holding only a shared guard is a
// programming error.
class LibraryLock
{
    // One guard's hold on a lock, in its thread's list of holds (innermost
    // first); part of the guard, so keeping it never allocates.
    struct Hold
    {
        const LibraryLock* lock = nullptr;
        bool exclusive = false;
        Hold* outer = nullptr;
    };

public:
    // Exclusive, blocking. Never on the audio thread.
    class WriteGuard
    {
    public:
        explicit WriteGuard(LibraryLock& l);
        ~WriteGuard();
        WriteGuard(const WriteGuard&) = delete;
        WriteGuard& operator=(const WriteGuard&) = delete;

    private:
        LibraryLock& lock;
        bool locked;
        Hold hold;
    };

    // Shared, blocking. Never on the audio thread unless a TryReadGuard of
    // that thread already owns the lock.
    class ReadGuard
    {
    public:
        explicit ReadGuard(LibraryLock& l);
        ~ReadGuard();
        ReadGuard(const ReadGuard&) = delete;
        ReadGuard& operator=(const ReadGuard&) = delete;

    private:
        LibraryLock& lock;
        bool locked;
        Hold hold;
    };

    // Shared, never blocks: any thread, the audio thread included. Check
    // owns() before reading the tree.
    class TryReadGuard
    {
    public:
        explicit TryReadGuard(LibraryLock& l);
        ~TryReadGuard();
        bool owns() const { return owned; }
        TryReadGuard(const TryReadGuard&) = delete;
        TryReadGuard& operator=(const TryReadGuard&) = delete;

    private:
        LibraryLock& lock;
        bool owned;
        bool locked;
        Hold hold;
    };

    // Spans a change of the lists from before it takes the lock until its
    // listeners were told (the instances found their positions again by
    // name): meanwhile every TryReadGuard fails, on the changing thread too
    // (a listener that hands a program change on), so the audio thread
    // defers a program change rather than apply a position of the old lists
    // to the new ones. Blocking guards are not held back. Any thread but the
    // audio thread; nests.
    class ChangeGuard
    {
    public:
        explicit ChangeGuard(LibraryLock& l) : lock(l) { lock.changing.fetch_add(1); }
        ~ChangeGuard() { lock.changing.fetch_sub(1); }
        ChangeGuard(const ChangeGuard&) = delete;
        ChangeGuard& operator=(const ChangeGuard&) = delete;

    private:
        LibraryLock& lock;
    };

    // Whether this thread holds a library lock at all (the lock order's check).
    static bool anyHeldHere() { return innermost != nullptr; }

private:
    // Whether this thread holds this lock at all, or exclusively.
    bool heldHere() const;
    bool heldExclusivelyHere() const;
    // Adds a guard's hold to this thread's list, and takes it out again.
    void enter(Hold& hold, bool exclusive);
    static void leave(Hold& hold);

    // This thread's holds on library locks, innermost first.
    static thread_local Hold* innermost;
    std::shared_mutex mutex;
    std::atomic<int> changing{0};
};

} // namespace tarn
