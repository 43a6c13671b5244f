#pragma once

#include <boost/filesystem/path.hpp>

namespace tarn {

class StoragePaths;

// The one sweep of what processes killed at the wrong moment leave in the
// data folder (DataFolderNames lists each name and what becomes of it): the
// temporaries of dead writers, the running markers and claims of dead
// processes, control maps' temporaries of earlier versions, and in the folder
// store every staged entry: a ready set is finished, any other removed, and
// an earlier version's interrupted factory install finished or removed.
// The start-up sequence runs it, and so does the process that finds a change
// of the library cut short, before it reads or writes the folders.
//
// Threads: the thread that holds the library's file lock (LibraryFileLock)
// and no library lock.
class DataFolderSweep
{
public:
    // True when the folder store changed (the library must be read again).
    static bool run(const StoragePaths& paths);

    // An earlier version's factory install cut short: its banks take their
    // places when its mark says that all were written, else they go. Only a
    // file is taken for the mark. True when a bank was placed.
    static bool finishLegacyFactoryInstall(const StoragePaths& paths);

    // Whether a live process holds the running marker locked. A marker that
    // cannot be opened is taken for live: nothing may be concluded from it.
    static bool markerIsLive(const boost::filesystem::path& marker);
};

} // namespace tarn
