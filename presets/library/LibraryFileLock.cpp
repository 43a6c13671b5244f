#include "presets/library/LibraryFileLock.h"

#include "presets/files/DataFolderNames.h"
#include "presets/files/LockWait.h"
#include "presets/library/LibraryLock.h"

#include <boost/filesystem/operations.hpp>
#include <cassert>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {

const char* const LibraryFileLock::kFileName = DataFolderNames::kLockFile;

namespace {

namespace fs = boost::filesystem;
// The token is 16 hex digits; a file holding more is read up to this.
constexpr std::size_t kTokenBytes = 64;

// Written only by the thread that holds `mutex`.
struct ProcessState
{
    std::mutex mutex;   // between the threads of this process
    int depth = 0;      // nesting of the owner's guards
    int fd = -1;        // the locked file, or -1 (owned without one)
    bool owned = false; // what the outermost guard got
};

ProcessState& state()
{
    static ProcessState s;
    return s;
}

thread_local bool holdsLock = false;

// Opens the lock file of the data folder (creating folder and file when it
// can); -1 when there is none to lock.
int openLockFile(const fs::path& file)
{
    boost::system::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    return fd;
}

// Whether `fd` is still the file at `file` (it may have been deleted with the
// data folder while this process waited for it).
bool stillNamed(int fd, const fs::path& file)
{
    struct stat held
    {};
    struct stat named
    {};
    return ::fstat(fd, &held) == 0 && ::stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

// Locks the data folder's file within `wait`: the descriptor, -1 when there
// is no file to lock (owned all the same), or -2 when time ran out.
int lockFile(const fs::path& file, LockWait& wait)
{
    for (;;)
    {
        const int fd = openLockFile(file);
        if (fd < 0)
            return -1;
        const LockWait::Flock got = wait.flock(fd, LOCK_EX);
        if (got != LockWait::Flock::locked)
        {
            ::close(fd);
            return got == LockWait::Flock::busy ? -2 : -1;
        }
        if (stillNamed(fd, file))
            return fd;
        ::close(fd); // a file nobody else will ever lock again: take the new one
    }
}

} // namespace

LibraryFileLock::Guard::Guard(const StoragePaths& paths, int waitMilliseconds)
{
    ProcessState& s = state();
    if (holdsLock)
    {
        ++s.depth;
        owned = s.owned;
        return;
    }
    // The lock order: a thread holding the library lock must not wait here.
    assert(waitMilliseconds <= 0 || !LibraryLock::anyHeldHere());
    LockWait wait(waitMilliseconds);
    if (!wait.until([&s] { return s.mutex.try_lock(); }))
        return;
    holdsLock = true;
    s.depth = 1;
    const fs::path root = paths.dataFolder(false);
    const int fd = root.empty() ? -1 : lockFile(root / kFileName, wait);
    s.fd = fd >= 0 ? fd : -1;
    s.owned = fd != -2;
    owned = s.owned;
}

LibraryFileLock::Guard::~Guard()
{
    ProcessState& s = state();
    if (!holdsLock)
        return;
    if (--s.depth > 0)
        return;
    if (s.fd >= 0)
    {
        ::flock(s.fd, LOCK_UN);
        ::close(s.fd);
    }
    s.fd = -1;
    s.owned = false;
    holdsLock = false;
    s.mutex.unlock();
}

bool LibraryFileLock::heldHere() { return holdsLock; }

bool LibraryFileLock::stillTheDataFolders(const StoragePaths& paths)
{
    const int fd = state().fd;
    if (!holdsLock || fd < 0)
        return true;
    const fs::path root = paths.dataFolder(false);
    return !root.empty() && stillNamed(fd, root / kFileName);
}

std::string LibraryFileLock::readToken()
{
    const int fd = state().fd;
    if (!holdsLock || fd < 0)
        return {};
    char buffer[kTokenBytes];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string LibraryFileLock::peekToken(const StoragePaths& paths)
{
    const fs::path root = paths.dataFolder(false);
    if (root.empty())
        return {};
    const int fd = ::open((root / kFileName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    char buffer[kTokenBytes];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    ::close(fd);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

namespace {

// The mark of a change in progress, after the token.
constexpr char kInProgress = '*';

std::string writeToken(bool inProgress)
{
    const int fd = state().fd;
    if (fd < 0)
        return {};
    // Fresh entropy each time: a forked process must not repeat its parent's tokens.
    std::random_device entropy;
    char token[18];
    std::snprintf(token, sizeof token, "%08x%08x", entropy(), entropy());
    std::string text(token, 16);
    if (inProgress)
        text += kInProgress;
    if (::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())
        || ::ftruncate(fd, static_cast<off_t>(text.size())) != 0)
        return LibraryFileLock::readToken();
    return text;
}

} // namespace

std::string LibraryFileLock::beginChange() { return holdsLock ? writeToken(true) : std::string(); }

std::string LibraryFileLock::endChange() { return holdsLock ? writeToken(false) : std::string(); }

bool LibraryFileLock::interrupted(const std::string& token) { return !token.empty() && token.back() == kInProgress; }

} // namespace tarn
