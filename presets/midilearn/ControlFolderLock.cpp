#include "presets/midilearn/ControlFolderLock.h"

#include "presets/files/LockWait.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarn {

ControlFolderLock::ControlFolderLock(const juce::File& folder, int waitMilliseconds)
{
    fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened, or a file system without locks:
    // nothing to wait for.
    owned = fd < 0 || LockWait(waitMilliseconds).flock(fd, LOCK_EX) != LockWait::Flock::busy;
}

ControlFolderLock::~ControlFolderLock()
{
    if (fd < 0)
        return;
    if (owned)
        ::flock(fd, LOCK_UN);
    ::close(fd);
}

} // namespace tarn
