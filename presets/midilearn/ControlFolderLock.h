#pragma once

#include <juce_core/juce_core.h>

namespace tarn {

// Serialises the writes of one control folder between the processes that
// share it: an advisory lock (flock) on the folder itself, held while a
// configuration is merged with its file and written. It waits (LockWait) as
// long as its caller says, briefly by default: a process that keeps the lock
// (stopped, or hung) costs a write a moment of the host's thread, never more
// (what it would have written waits for a later write). A folder that
// cannot be opened gives a lock that owns without one (nothing can be
// written there anyway).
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

    // False when another process kept the lock past the wait.
    bool owns() const { return owned; }

private:
    int fd = -1;
    bool owned = false;
};

} // namespace tarn
