#include "presets/midilearn/ControlFolderLock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace tarn {

ControlFolderLock::ControlFolderLock(const juce::File& folder, int waitMilliseconds)
{
    fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
    {
        owned = true;
        return;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, waitMilliseconds));
    for (auto pause = std::chrono::microseconds(100);; pause = std::min(pause * 2, std::chrono::microseconds(5000)))
    {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        {
            owned = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
        {
            owned = true; // a file system without locks: nothing to wait for
            return;
        }
        if (Clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(pause);
    }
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
