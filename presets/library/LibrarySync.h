#pragma once

#include "presets/storage/StoragePaths.h"

#include <string>

namespace tarn {

// What the processes sharing one data folder tell each other about its
// library, through marker files in the product-named folder: a "running"
// marker per live process (counted, never written here), "modified<n>" for
// instance n when another one changed the library under it, and
// "session.dat", left by the last process to go, which tells the next one
// that the name index it wrote can be trusted.
//
// Threads: any thread; every call is a file operation of its own, so the
// answers are only as fresh as the folder.
class LibrarySync
{
public:
    // Takes the instance number after the instances running now.
    explicit LibrarySync(const StoragePaths& paths);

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

    const StoragePaths& paths;
    int ownInstanceNumber = 1;
};

} // namespace tarn
