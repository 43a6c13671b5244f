#pragma once

#include "tests/support/process/ChildProcess.h"

namespace tarn::test {

// Another process on the test's data folder that took the library's file
// lock (as a save does), optionally began a change of the folders, or took
// the control folder's lock (as a write of a MIDI configuration does), and
// was then stopped (SIGSTOP: a debugger, a hung host, a laptop's suspended
// process group): it never lets go until the object goes, which kills it.
// Fork it only while this process holds no preset tree.
class StoppedLockHolder
{
public:
    struct Options
    {
        // The lock file says a change is in progress (the holder stopped in
        // the middle of one).
        bool changing = false;
        // It runs as a live process of the library (its running marker).
        bool registered = false;
        // It holds the lock of the data folder's control folder (which must
        // exist) instead of the library's.
        bool controlFolder = false;
    };

    explicit StoppedLockHolder(Options options);
    ~StoppedLockHolder();
    StoppedLockHolder(const StoppedLockHolder&) = delete;
    StoppedLockHolder& operator=(const StoppedLockHolder&) = delete;

    // Kills the holder now: its lock goes with it.
    void kill();

private:
    ChildProcess child;
    bool alive = true;
};

} // namespace tarn::test
