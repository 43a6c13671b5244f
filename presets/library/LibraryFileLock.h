#pragma once

#include "presets/files/StoragePaths.h"

#include <cstddef>
#include <string>

namespace tarn {

// Serialises changes of the library between the processes that share one
// data folder: an advisory lock (flock) on the file "library.lock" in the
// data folder, held around each edit, save, reload and repair. The file also
// holds the library's change token, a random text that every change replaces
// before it touches the folders; a process whose last known token differs
// from the file's knows that another process changed the library (or died
// while changing it) and reads it again before it writes.
//
// The lock is process-wide and nests per thread: a thread that holds it
// passes further guards without locking again; other threads of the process
// wait as other processes do. A lock that could not be taken is never a
// licence to change the library: when the file cannot be opened or locked
// (the process at its descriptor limit, no permission) the guard does not
// own, and says why (failure()). Only a file system that offers no locks at
// all, or no data folder (nothing there can be changed), gives a guard that
// owns without a file. A data folder the process may only read still has a
// file to lock when another process made it.
//
// Only a change the user asked for (a save, a rename, a delete, an import)
// waits the long wait and then says the library is busy. What runs without
// the user asking (an instance's start and its tidy-up, the autoload, the end
// of the last instance, the editor's poll) waits briefly or not at all and,
// when the lock is taken, goes without it: reads without writing, or tries
// again later. So a process stopped or hung while it holds the lock stalls
// no other host.
//
// Lock order: this lock first, then the library lock (LibraryLock); a guard
// that may wait is never made while the thread holds the library lock. A
// selection that must wait for it does so before it raises the instance's
// process lock, so the sound is never muted while another process is waited
// for.
//
// Threads: any thread but the audio thread (a guard may wait).
class LibraryFileLock
{
public:
    // How long a guard for a change the user asked for waits for another
    // process's change before it gives up, and the user is told that the
    // library is busy: the change runs on the host's thread, which must not
    // stall for longer than about a second. A change of the library by
    // another process takes far less.
    static constexpr int kWaitMilliseconds = 1000;
    // How long work nobody waits for (a start, the end, the autoload) waits:
    // longer than any change of the library takes, short enough that a host
    // never notices.
    static constexpr int kBriefWaitMilliseconds = 250;

    class Guard
    {
    public:
        // Waits up to `waitMilliseconds` (0: one try) for the lock.
        explicit Guard(const StoragePaths& paths, int waitMilliseconds = kWaitMilliseconds);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

        // False when the wait ran out, or the lock could not be taken: the
        // caller must not change the library.
        bool owns() const { return owned; }
        // Why the lock could not be taken: the system's error number; 0 when
        // it was taken, or another holder kept it past the wait (busy).
        int failure() const { return failed; }

    private:
        bool owned = false;
        int failed = 0;
    };

    // The failure of the last guard on this thread that failed (0: none yet),
    // and what the user reads of one, after a colon.
    static int lastFailure();
    static std::string describeFailure(int error);

    // The change token in the file; the calling thread holds a guard. Empty
    // when there is no file or it cannot be read.
    static std::string readToken();
    // The token as the file holds it now, read without the lock (by a
    // process that could not take it): only a hint, the holder may change it.
    static std::string peekToken(const StoragePaths& paths);
    // The same from the lock file `file` into `buffer`, without allocating
    // (any thread, the audio thread included): the bytes read, 0 when there
    // is no file or it cannot be read.
    static std::size_t peekToken(const char* file, char* buffer, std::size_t capacity);
    // The token is 16 hex digits and a mark; a file holding more is read up
    // to this.
    static constexpr std::size_t kTokenBytes = 64;
    // Before a change of the folders: writes a new token marked "in
    // progress"; after it: a new plain token. Each answers the token now in
    // the file (the old one when the file cannot be written); the calling
    // thread holds a guard.
    static std::string beginChange();
    static std::string endChange();
    // Whether a token says that the change that wrote it never ended (its
    // process died in the middle).
    static bool interrupted(const std::string& token);

    // Whether the calling thread holds the lock.
    static bool heldHere();
    // Whether the lock file this thread holds is still the one in the data
    // folder of `paths` (the folder may have been moved, replaced by a copy
    // or deleted since it was locked); true without a held file.
    static bool stillTheDataFolders(const StoragePaths& paths);

    static const char* const kFileName;
};

} // namespace tarn
