/*
 * Lets processes sharing a data folder see one another through marker files. A running marker is a
 * hard link to a claim file its process has locked exclusively, so the lock is held before the
 * name appears. liveInstances counts only markers that markerIsLive reports held. The instance
 * number starts one past the live count and becomes the marker's number once registered; modified
 * and session markers are plain files written through CCPFileIO.
 */
#include "presets/files/LibrarySync.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/DataFolderNames.h"
#include "presets/files/DataFolderSweep.h"
#include "presets/files/LockWait.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {

namespace {

namespace fs = boost::filesystem;

// A marker folder holding more entries than this is not read further.
constexpr int kMaxListedMarkers = 1024;
// Markers are numbered below this.
constexpr int kMaxInstanceNumber = 1000000;

// The number after the prefix, or -1 when the rest is not a plain number.
int markerNumber(const std::string& name, const std::string& prefix)
{
    const std::string digits = name.substr(prefix.size());
    // "12" gives 12, while "012", eight digits or "1000000" give -1, so 0 is never returned.
    if (digits.empty() || digits.size() > 7 || digits[0] == '0'
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int n = std::stoi(digits);
    return n < kMaxInstanceNumber ? n : -1;
}

// Writes an empty marker file (errors are ignored: a marker is only a hint).
void writeEmptyFile(const StoragePaths& paths, const std::string& name)
{
    auto io = CCPFileIO::createFileIO(&paths);
    if (io->open(name, "w") == CCPFileIO::kOk)
        io->close();
}

bool sameFile(int fd, const fs::path& path)
{
    struct stat held
    {};
    struct stat named
    {};
    // lstat does not follow links, so a link at the marker's name never matches the held file.
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

} // namespace

LibrarySync::LibrarySync(const StoragePaths& storagePaths) : paths(storagePaths)
{
    // A first guess, which registerProcess replaces.
    ownInstanceNumber = countRunningInstances() + 1;
}

LibrarySync::~LibrarySync() { unregisterProcess(); }

std::vector<int> LibrarySync::liveInstances() const
{
    std::vector<int> live;
    const fs::path root = paths.dataFolder(false);
    if (root.empty())
        return live;
    const fs::path folder = root / paths.getProductFolder();
    const std::string prefix = paths.getRunningPrefix();
    boost::system::error_code ec;
    int listed = 0;
    // listed counts every entry, markers or not, so at most 1024 entries are looked at.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end && listed < kMaxListedMarkers;
         it.increment(ec), ++listed)
    {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0 || !fs::is_regular_file(it->symlink_status(ec)))
            continue;
        if (DataFolderSweep::markerIsLive(it->path()))
            live.push_back(markerNumber(name, prefix));
        ec.clear();
    }
    return live;
}

int LibrarySync::countRunningInstances() const { return static_cast<int>(liveInstances().size()); }

void LibrarySync::registerProcess()
{
    if (markerFd >= 0)
        return;
    const std::vector<int> live = liveInstances();
    ownInstanceNumber = static_cast<int>(live.size()) + 1;
    const fs::path root = paths.dataFolder(false);
    if (root.empty())
        return;
    const fs::path folder = root / paths.getProductFolder();
    boost::system::error_code ec;
    fs::create_directories(folder, ec);
    // Made and locked under a name nobody counts, then linked in place: a
    // marker is never seen unlocked while its process lives.
    const fs::path claim = folder / DataFolderNames::stagingName(DataFolderNames::kStagedClaim);
    // O_EXCL with O_NOFOLLOW makes the claim a new file of this process, never an existing file or
    // a link.
    const int fd = ::open(claim.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return;
    if (LockWait(0).flock(fd, LOCK_EX) != LockWait::Flock::locked)
    {
        ::close(fd);
        ::unlink(claim.c_str());
        return;
    }
    // The lowest free number is tried first; link fails with EEXIST when a file, such as a dead
    // marker, holds the name, and the next number is tried. With live {1, 3} it tries 2, then 4 if
    // running2 exists. Any other error stops the search.
    for (int n = 1; n < kMaxInstanceNumber; ++n)
    {
        if (std::find(live.begin(), live.end(), n) != live.end())
            continue;
        const fs::path marker = folder / (paths.getRunningPrefix() + std::to_string(n));
        if (::link(claim.c_str(), marker.c_str()) == 0)
        {
            markerFd = fd;
            ownInstanceNumber = n;
            break;
        }
        if (errno != EEXIST)
            break;
    }
    ::unlink(claim.c_str());
    // The claim name is already unlinked; a linked marker keeps the same file and its lock.
    // Without one, closing the descriptor drops the lock.
    if (markerFd < 0)
        ::close(fd);
}

void LibrarySync::unregisterProcess()
{
    if (markerFd < 0)
        return;
    const fs::path root = paths.dataFolder(false);
    if (!root.empty())
    {
        const fs::path marker =
            root / paths.getProductFolder() / (paths.getRunningPrefix() + std::to_string(ownInstanceNumber));
        // The data folder may have been replaced since: remove only our own file.
        if (sameFile(markerFd, marker))
            ::unlink(marker.c_str());
    }
    ::close(markerFd);
    // Reset so the destructor's call, or a second call, does nothing.
    markerFd = -1;
}

void LibrarySync::markOtherInstancesModified() const
{
    const std::vector<int> live = liveInstances();
    // Alone, there is no one to tell; -1 entries (markers without a number) and this process's own
    // number are skipped.
    if (live.size() <= 1)
        return;
    for (int i : live)
        if (i > 0 && i != ownInstanceNumber)
            writeModifiedMarker(i);
}

std::string LibrarySync::modifiedMarkerName(int instance) const
{
    return paths.getModifiedPrefix() + std::to_string(instance);
}

void LibrarySync::writeModifiedMarker(int instance) const { writeEmptyFile(paths, modifiedMarkerName(instance)); }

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
    // A session marker is deleted and the name index kept, even when rebuilding; without one, an
    // index that opens is deleted, and when rebuilding it is deleted regardless.
    if (io->open(paths.getSessionFileName(), "r") == 0)
    {
        io->close();
        io->deleteFile(paths.getSessionFileName());
        return;
    }
    if (io->open(paths.getCacheFileName(), "r") != 0 && !rebuilding)
        return;
    io->close();
    io->deleteFile(paths.getCacheFileName());
}

void LibrarySync::writeSessionMarker() const
{
    // Counts every live marker, this process's own included while it is registered, so a
    // registered process writes it only when alone.
    if (countRunningInstances() == 1)
        writeEmptyFile(paths, paths.getSessionFileName());
}

} // namespace tarn
