#pragma once

#include <juce_core/juce_core.h>

namespace tarn {

// Serialises the writes of one control folder between the processes that
// share it: an advisory lock (flock) on the folder itself, held while a
// configuration is merged with its file and written. It waits (LockWait) as
// long as its caller says, briefly by default: a process that keeps the lock
// (stopped, or hung) costs a write a moment of the host's thread, never more
// (what it would have written waits for a later write). A lock that could
// not be taken is no licence to write: when the folder cannot be opened or
// locked (the process at its descriptor limit, no permission) the lock does
// not own and says why; only a file system without locks gives a lock that
// owns without one.
//
// Threads: any thread but the audio thread; the callers hold the repository's
// lock, which serialises the threads of this process.
class ControlFolderLock
{
public:
    static constexpr int kWaitMilliseconds = 250;

    explicit ControlFolderLock(const juce::File& folder, int waitMilliseconds = kWaitMilliseconds);
    ~ControlFolderLock();
    ControlFolderLock(const ControlFolderLock&) = delete;
    ControlFolderLock& operator=(const ControlFolderLock&) = delete;

    // False when another process kept the lock past the wait, or it could
    // not be taken.
    bool owns() const { return owned; }
    // Why it could not be taken: the system's error number; 0 when it was
    // taken, or another process kept it (busy).
    int failure() const { return failed; }

private:
    int fd = -1;
    bool owned = false;
    bool locked = false;
    int failed = 0;
};

} // namespace tarn
