/*
 * Runs the retry loop for flock. The deadline is fixed at construction, so one object times one
 * wait; its pauses run 100, 200, 400, 800, 1600, 3200 us, then 5000 us each.
 */
#include "presets/files/LockWait.h"

#include <algorithm>
#include <cerrno>
#include <sys/file.h>
#include <thread>

namespace tarn {

namespace {
constexpr std::chrono::microseconds kLongestPause{5000};
} // namespace

// Negative times count as 0: the deadline is now, so until makes one try and pause then returns
// false.
LockWait::LockWait(int milliseconds) : deadline(Clock::now() + std::chrono::milliseconds(std::max(0, milliseconds))) {}

bool LockWait::pause()
{
    if (Clock::now() >= deadline)
        return false;
    std::this_thread::sleep_for(next);
    next = std::min(next * 2, kLongestPause);
    return true;
}

LockWait::Flock LockWait::flock(int fd, int operation)
{
    Flock result = Flock::busy;
    until([&] {
        if (::flock(fd, operation | LOCK_NB) == 0)
        {
            result = Flock::locked;
            return true;
        }
        // A busy lock or an interrupted call is tried again; any other error ends the wait and is
        // kept for error().
        if (errno == EWOULDBLOCK || errno == EINTR)
            return false;
        lastError = errno;
        result = withoutLocks(errno) ? Flock::unsupported : Flock::failed;
        return true;
    });
    return result;
}

bool LockWait::withoutLocks(int errorNumber)
{
    return errorNumber == EOPNOTSUPP || errorNumber == ENOTSUP || errorNumber == ENOSYS || errorNumber == ENOLCK;
}

} // namespace tarn
