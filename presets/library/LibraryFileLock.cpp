#include "presets/library/LibraryFileLock.h"

#include "presets/files/DataFolderNames.h"
#include "presets/files/LockWait.h"
#include "presets/library/LibraryLock.h"

#include <boost/filesystem/operations.hpp>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
constexpr std::size_t kTokenBytes = LibraryFileLock::kTokenBytes;

// Written only by the thread that holds `mutex`.
struct ProcessState
{
    std::mutex mutex;   // between the threads of this process
    int depth = 0;      // nesting of the owner's guards
    int fd = -1;        // the locked file, or -1 (owned without one)
    bool owned = false; // what the outermost guard got
    int failure = 0;    // and why it did not get the lock, when it failed
};

ProcessState& state()
{
    static ProcessState s;
    return s;
}

thread_local bool holdsLock = false;
thread_local int lastFailureHere = 0;

// What lockFile answers besides a descriptor.
constexpr int kOwnedWithoutFile = -1; // a file system without locks
constexpr int kBusy = -2;             // another holder kept it past the wait
constexpr int kFailed = -3;           // it could not be opened or locked (`error`)

// Opens the lock file of the data folder (creating folder and file when it
// can); -1, with the system's error number in `error`, when it cannot.
int openLockFile(const fs::path& file, int& error)
{
    boost::system::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        return fd;
    error = errno;
    // A folder this process may only read still has a file to lock.
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE))
        error = errno;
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

// Locks the data folder's file within `wait`: the descriptor, or
// kOwnedWithoutFile, kBusy or kFailed (with the system's error number in
// `error`).
int lockFile(const fs::path& file, LockWait& wait, int& error)
{
    for (;;)
    {
        const int fd = openLockFile(file, error);
        if (fd < 0)
            return kFailed;
        const LockWait::Flock got = wait.flock(fd, LOCK_EX);
        if (got != LockWait::Flock::locked)
        {
            ::close(fd);
            error = wait.error();
            return got == LockWait::Flock::busy          ? kBusy
                   : got == LockWait::Flock::unsupported ? kOwnedWithoutFile
                                                         : kFailed;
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
        failed = s.failure;
        return;
    }
    // The lock order: a thread holding the library lock must not wait here.
    assert(waitMilliseconds <= 0 || !LibraryLock::anyHeldHere());
    LockWait wait(waitMilliseconds);
    if (!wait.until([&s] { return s.mutex.try_lock(); }))
        return;
    holdsLock = true;
    s.depth = 1;
    // No data folder at all: no file can be changed, nor locked.
    const fs::path root = paths.dataFolder(false);
    int error = 0;
    const int fd = root.empty() ? kOwnedWithoutFile : lockFile(root / kFileName, wait, error);
    s.fd = fd >= 0 ? fd : -1;
    s.owned = fd >= 0 || fd == kOwnedWithoutFile;
    s.failure = fd == kFailed ? (error != 0 ? error : EIO) : 0;
    owned = s.owned;
    failed = s.failure;
    if (failed != 0)
        lastFailureHere = failed;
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
    s.failure = 0;
    holdsLock = false;
    s.mutex.unlock();
}

bool LibraryFileLock::heldHere() { return holdsLock; }

int LibraryFileLock::lastFailure() { return lastFailureHere; }

std::string LibraryFileLock::describeFailure(int error)
{
    return std::string("the library could not be locked (") + std::strerror(error != 0 ? error : EIO)
           + "); nothing was changed.";
}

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
    char buffer[kTokenBytes];
    const std::size_t n = peekToken((root / kFileName).c_str(), buffer, sizeof buffer);
    return std::string(buffer, n);
}

std::size_t LibraryFileLock::peekToken(const char* file, char* buffer, std::size_t capacity)
{
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    const ssize_t n = ::pread(fd, buffer, capacity, 0);
    ::close(fd);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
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
