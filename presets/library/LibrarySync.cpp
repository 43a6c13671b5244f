/*
 * Keeps the marker files through which processes sharing one data folder learn about each other's
 * library changes. Every query opens its own file handle through CCPFileIO and answers from what
 * the product folder holds at that moment. The instance count comes from listing the product
 * folder and counting the names that begin with the running prefix. The own instance number is
 * fixed at construction, and the other instances are addressed by the numbers from 1 to that
 * count. Start-up consumes the session marker or drops the name index, and the last instance to
 * end writes the marker again.
 */
#include "presets/library/LibrarySync.h"

#include "presets/storage/CCPFileIO.h"
#include "presets/storage/FolderStore.h"

#include <cstring>
#include <vector>

namespace tarn {

namespace {
// Only this many entries of the product folder are listed per count.
constexpr int kMaxListedMarkers = 1024;
} // namespace

LibrarySync::LibrarySync(const StoragePaths& storagePaths) : paths(storagePaths)
{
    // Numbered after the running markers present now: with two listed, this instance takes number
    // 3.
    ownInstanceNumber = countRunningInstances() + 1;
}

int LibrarySync::countRunningInstances() const
{
    auto io = CCPFileIO::createFileIO(&paths);
    std::vector<char[CCPFileIO::kListNameSize]> names(kMaxListedMarkers);
    const int listed = io->listFiles(paths.getProductFolder(), kMaxListedMarkers, names.data());
    const std::string prefix = paths.getRunningPrefix();
    int count = 0;
    for (int i = 0; i < listed; ++i)
        if (std::strncmp(names[static_cast<std::size_t>(i)], prefix.c_str(), prefix.size()) == 0)
            ++count;
    return count;
}

void LibrarySync::markOtherInstancesModified() const
{
    const int count = countRunningInstances();
    // A count of one leaves no other instance to tell.
    if (count <= 1)
        return;
    // Other instances are taken to hold the numbers 1 to count: with three running and own number
    // 2, markers 1 and 3 are written.
    for (int i = 1; i <= count; ++i)
        if (i != ownInstanceNumber)
            writeModifiedMarker(i);
}

std::string LibrarySync::modifiedMarkerName(int instance) const
{
    return paths.getModifiedPrefix() + std::to_string(instance);
}

void LibrarySync::writeModifiedMarker(int instance) const
{
    FolderStore::writeNameFile(paths, modifiedMarkerName(instance), "", false);
}

bool LibrarySync::modifiedMarkerExists(int instance) const
{
    auto io = CCPFileIO::createFileIO(&paths);
    if (io->open(modifiedMarkerName(instance), "r") != 0)
        return false;
    io->close();
    return true;
}

void LibrarySync::deleteModifiedMarker(int instance) const
{
    auto io = CCPFileIO::createFileIO(&paths);
    io->deleteFile(modifiedMarkerName(instance));
}

bool LibrarySync::markedModified() const
{
    // The marker first: one look, where counting the instances lists the folder.
    return modifiedMarkerExists(ownInstanceNumber) && countRunningInstances() > 1;
}

void LibrarySync::checkSessionMarker(bool rebuilding) const
{
    auto io = CCPFileIO::createFileIO(&paths);
    // A session marker is deleted as soon as it is seen, so a later start without one distrusts
    // the index.
    if (io->open(paths.getSessionFileName(), "r") == 0)
    {
        io->close();
        io->deleteFile(paths.getSessionFileName());
        return;
    }
    // Without an index file there is nothing to delete unless a rebuild is asked for.
    if (io->open(paths.getCacheFileName(), "r") != 0 && !rebuilding)
        return;
    io->close();
    io->deleteFile(paths.getCacheFileName());
}

void LibrarySync::writeSessionMarker() const
{
    // Written only when exactly one running marker is listed.
    if (countRunningInstances() == 1)
        FolderStore::writeNameFile(paths, paths.getSessionFileName(), "", false);
}

} // namespace tarn
