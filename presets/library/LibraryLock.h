#pragma once

#include <shared_mutex>

namespace tarn {

// The one reader/writer lock of the preset library. Edits (UI thread,
// autoload, reload) take it exclusively; the sound-map worker and the UI's
// reads take it shared; the audio thread only tries it shared and, when it
// is busy, defers its work to the next processing call.
//
// Guards nest per thread: a thread that already holds the lock (shared or
// exclusive) passes further guards without locking again, so the tree's
// queries can guard themselves and still be called inside an edit or under
// the audio thread's TryReadGuard. Taking WriteGuard while holding only a
// shared guard is a programming error.
class LibraryLock
{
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
    };

private:
    std::shared_mutex mutex;
};

} // namespace tarn
