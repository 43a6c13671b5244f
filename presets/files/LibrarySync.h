#pragma once

#include "presets/files/StoragePaths.h"

#include <string>
#include <vector>

namespace tarn {

// What the processes sharing one data folder tell each other about its
// library, through marker files: a "running<n>" marker in the product-named
// folder for each live process, "modified<n>" for instance n when another
// one changed the library under it, and "session.dat", left by the last
// process to go, which tells the next one that the name index it wrote can
// be trusted.
//
// A process registers when its preset tree is made: it creates running<n>
// (n the smallest number no live process holds) and keeps it locked (flock)
// until the tree goes. Only locked markers count: the marker of a process
// that died is unlocked, so it is ignored, and removed by the data folder's
// sweep (DataFolderSweep) of the next start that holds the library's lock.
//
// Threads: any thread; every call is a file operation of its own, so the
// answers are only as fresh as the folder. register/unregister with the
// library's file lock held.
class LibrarySync
{
public:
    explicit LibrarySync(const StoragePaths& paths);
    ~LibrarySync();
    LibrarySync(const LibrarySync&) = delete;
    LibrarySync& operator=(const LibrarySync&) = delete;

    // Creates and locks this process's running marker; its number becomes
    // the instance number. Without it (a read-only folder) the number is the
    // one after the instances running.
    void registerProcess();
    // Removes the marker (only while it is still this process's file).
    void unregisterProcess();

    // The live processes, this one included once registered.
    int countRunningInstances() const;
    int getOwnInstanceNumber() const { return ownInstanceNumber; }

    // After an edit: every other running instance is marked modified.
    void markOtherInstancesModified() const;
    void writeModifiedMarker(int instance) const;
    bool modifiedMarkerExists(int instance) const;
    void deleteModifiedMarker(int instance) const;
    // Whether other instances run and one of them marked this one modified.
    bool markedModified() const;

    // At start-up: the session marker is consumed when there is one; without
    // it (or when `rebuilding` anyway) the name index is not trusted and is
    // deleted.
    void checkSessionMarker(bool rebuilding) const;
    // At the end: the last running instance leaves the session marker.
    void writeSessionMarker() const;

private:
    std::string modifiedMarkerName(int instance) const;
    // The numbers of the live markers (-1 for a live one without a number).
    std::vector<int> liveInstances() const;

    const StoragePaths& paths;
    int ownInstanceNumber = 1;
    int markerFd = -1;
};

} // namespace tarn
