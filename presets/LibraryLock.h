#pragma once

#include <shared_mutex>

namespace tarn {

// The one reader/writer lock of the preset library. Edits (UI thread,
// autoload, reload) take it exclusively; the sound-map worker and the UI's
// own reads take it shared; the audio thread only tries it shared and, when
// it is busy, defers its work to the next processing call.
class LibraryLock
{
public:
    // Exclusive, blocking. Never on the audio thread.
    class WriteGuard
    {
    public:
        explicit WriteGuard(LibraryLock& l) : lock(l) { lock.mutex.lock(); }
        ~WriteGuard() { lock.mutex.unlock(); }
        WriteGuard(const WriteGuard&) = delete;
        WriteGuard& operator=(const WriteGuard&) = delete;

    private:
        LibraryLock& lock;
    };

    // Shared, blocking. Never on the audio thread.
    class ReadGuard
    {
    public:
        explicit ReadGuard(LibraryLock& l) : lock(l) { lock.mutex.lock_shared(); }
        ~ReadGuard() { lock.mutex.unlock_shared(); }
        ReadGuard(const ReadGuard&) = delete;
        ReadGuard& operator=(const ReadGuard&) = delete;

    private:
        LibraryLock& lock;
    };

    // Shared, never blocks: any thread, the audio thread included. Check
    // owns() before reading the tree.
    class TryReadGuard
    {
    public:
        explicit TryReadGuard(LibraryLock& l) : lock(l), owned(lock.mutex.try_lock_shared()) {}
        ~TryReadGuard()
        {
            if (owned)
                lock.mutex.unlock_shared();
        }
        bool owns() const { return owned; }
        TryReadGuard(const TryReadGuard&) = delete;
        TryReadGuard& operator=(const TryReadGuard&) = delete;

    private:
        LibraryLock& lock;
        bool owned;
    };

private:
    std::shared_mutex mutex;
};

} // namespace tarn
