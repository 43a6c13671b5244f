#pragma once

#include "presets/storage/StoragePaths.h"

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
// wait as other processes do. A data folder that cannot hold the file
// (read-only, or no folder at all) gives a guard that owns without a file:
// nothing there can be changed anyway.
//
// Threads: any thread but the audio thread (a guard may wait).
class LibraryFileLock
{
public:
    // How long a guard waits for another process's change before it gives
    // up; no single change of the library takes near as long.
    static constexpr int kWaitMilliseconds = 10000;

    class Guard
    {
    public:
        explicit Guard(const StoragePaths& paths);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

        // False when the wait ran out: the caller must not change the library.
        bool owns() const { return owned; }

    private:
        bool owned = false;
    };

    // The change token in the file; the calling thread holds a guard. Empty
    // when there is no file or it cannot be read.
    static std::string readToken();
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

    static const char* const kFileName;
};

} // namespace tarn
