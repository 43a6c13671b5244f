#pragma once

#include <chrono>

namespace tarn {

// The one way the system waits for a lock that another process, or another
// thread of this one, may hold: it tries, and while the lock is busy tries
// again after a pause that doubles from 100 us up to 5 ms, until the lock is
// had or the caller's time is up. Each caller says how long it may wait (0:
// one try). Polled rather than a timed wait: flock offers none, and thread
// checkers do not follow timed mutex waits.
//
// Threads: any thread but the audio thread (it sleeps); an object belongs to
// one thread.
class LockWait
{
public:
    using Clock = std::chrono::steady_clock;

    explicit LockWait(int milliseconds);

    // Calls `tryOnce` until it answers true (true then) or the time is up
    // (false, after one try at least).
    template <typename Try>
    bool until(Try tryOnce)
    {
        while (!tryOnce())
            if (!pause())
                return false;
        return true;
    }

    // An advisory lock (flock: LOCK_EX or LOCK_SH) on an open file or folder.
    enum class Flock
    {
        locked,
        busy,        // another holder kept it past the wait
        unsupported, // the file system offers no such lock: nothing to wait for
        failed,      // the lock could not be taken for another reason (error())
    };
    Flock flock(int fd, int operation);
    // The system's error number of the last flock that failed.
    int error() const { return lastError; }
    // Whether an error number of flock says that the file system offers no
    // such lock (no lock manager, a file system without locks).
    static bool withoutLocks(int errorNumber);

    // Sleeps for the next pause; false, without sleeping, once the time is up.
    bool pause();

private:
    Clock::time_point deadline;
    std::chrono::microseconds next{100};
    int lastError = 0;
};

} // namespace tarn
