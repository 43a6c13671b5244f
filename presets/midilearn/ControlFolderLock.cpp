/*
 * Takes an exclusive advisory flock on the folder's own descriptor in the constructor and releases
 * it in the destructor, recording whether it owns the lock and, when not, the system's error
 * number.
 */
#include "presets/midilearn/ControlFolderLock.h"

#include "presets/files/LockWait.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarn {

ControlFolderLock::ControlFolderLock(const juce::File& folder, int waitMilliseconds)
{
    fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
    {
        // An errno of zero becomes EIO, so a failed open never reports 0, which failure() reserves
        // for success or busy.
        failed = errno != 0 ? errno : EIO;
        return;
    }
    LockWait wait(waitMilliseconds);
    const LockWait::Flock got = wait.flock(fd, LOCK_EX);
    locked = got == LockWait::Flock::locked;
    // A file system without locks: nothing to wait for.
    owned = locked || got == LockWait::Flock::unsupported;
    if (got == LockWait::Flock::failed)
        failed = wait.error() != 0 ? wait.error() : EIO;
}

ControlFolderLock::~ControlFolderLock()
{
    if (fd < 0)
        return;
    if (locked)
        ::flock(fd, LOCK_UN);
    ::close(fd);
}

} // namespace tarn
