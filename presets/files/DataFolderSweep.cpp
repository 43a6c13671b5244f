/*
 * Clears what interrupted processes leave in the data folder and finishes staged work that was
 * left ready. run works in a fixed order: write-aside leftovers in the root, product, save and
 * control folders; then dead running markers and claims in the product folder; then legacy control
 * temporaries; then the save folder's staged entries; then an earlier version's factory install.
 * Every listing goes through entriesOf, so at most kMaxListedSwept names of a folder are looked
 * at. A true result means something was placed in the folder store.
 */
#include "presets/files/DataFolderSweep.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/DataFolderNames.h"
#include "presets/files/LockWait.h"
#include "presets/files/StagedEntry.h"
#include "presets/files/StoragePaths.h"
#include "presets/files/WriteAside.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace tarn {

namespace {

namespace fs = boost::filesystem;

// A folder holding more entries than this is not read further.
constexpr int kMaxListedSwept = 1024;

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Entries of a folder of the data folder, by name.
std::vector<std::string> entriesOf(const fs::path& folder)
{
    std::vector<std::string> names;
    boost::system::error_code ec;
    // Listing stops at the first iterator error or after kMaxListedSwept names, so a folder that
    // cannot be opened gives an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end && names.size() < kMaxListedSwept;
         it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

bool isFile(const fs::path& path)
{
    boost::system::error_code ec;
    // symlink_status does not follow links, so a link is never taken for a file and never removed
    // here; an error gives false.
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

// The running markers no live process holds, and the claims of dead ones.
void removeDeadMarkers(const StoragePaths& paths, const fs::path& folder)
{
    boost::system::error_code ec;
    for (const std::string& name : entriesOf(folder))
    {
        const fs::path entry = folder / name;
        DataFolderNames::Staged claim;
        // A claim is dead when its name parses as a staged claim whose writer is gone; a marker is
        // dead when no process holds it locked. Removal failures are ignored.
        const bool deadClaim = DataFolderNames::parseStaged(name, claim)
                               && claim.purpose == DataFolderNames::kStagedClaim
                               && DataFolderNames::writerGone(claim.writer);
        const bool deadMarker = name.compare(0, paths.getRunningPrefix().size(), paths.getRunningPrefix()) == 0
                                && !DataFolderSweep::markerIsLive(entry);
        if ((deadClaim || deadMarker) && isFile(entry))
            fs::remove(entry, ec);
    }
}

// Control maps' temporaries of earlier versions, which wrote them under the
// control folder's lock: only while nobody holds it.
void removeLegacyControlTemporaries(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // One try: when the folder lock is busy or flock fails, nothing is removed this time. Without
    // lock support the sweep goes ahead, and only a lock actually taken is released below.
    const LockWait::Flock got = LockWait(0).flock(fd, LOCK_EX);
    if (got == LockWait::Flock::locked || got == LockWait::Flock::unsupported)
    {
        const std::string suffix = DataFolderNames::kLegacyControlTemporarySuffix;
        boost::system::error_code ec;
        for (const std::string& name : entriesOf(folder))
        {
            // Hidden names are skipped; a temporary is its target's name plus the suffix, and it
            // goes only when that target is a control map or the properties file.
            if (name.empty() || name[0] == '.' || !endsWith(name, suffix))
                continue;
            const std::string target = name.substr(0, name.size() - suffix.size());
            if ((endsWith(target, DataFolderNames::kControlMapExtension)
                 || target == DataFolderNames::kControlPropertiesFile)
                && isFile(folder / name))
                fs::remove(folder / name, ec);
        }
        if (got == LockWait::Flock::locked)
            ::flock(fd, LOCK_UN);
    }
    ::close(fd);
}

// The staged entries of the folder store's top: a ready set is finished, any
// other removed (every staging happens under the library's lock, which the
// sweep holds: nobody is writing them). True when a set placed anything.
bool finishStaged(const StoragePaths& paths, const fs::path& saveFolder)
{
    auto io = CCPFileIO::createFileIO(&paths);
    const std::string save = paths.getSaveFolder();
    bool placed = false;
    for (const std::string& name : entriesOf(saveFolder))
    {
        DataFolderNames::Staged staged;
        // Claims are left alone here. The placing call stands left of `|| placed`, so every ready
        // set is placed even after an earlier one already placed something.
        if (!DataFolderNames::parseStaged(name, staged) || staged.purpose == DataFolderNames::kStagedClaim)
            continue;
        if (staged.ready && staged.purpose == DataFolderNames::kStagedFactory)
            placed = StagedEntry::placeNumbered(paths, save, name, 'P') || placed;
        else if (staged.ready && staged.purpose == DataFolderNames::kStagedReplace)
            placed = StagedEntry::placeOver(paths, save, name) || placed;
        else
            io->deleteFolder(StoragePaths::join(save, name));
    }
    return placed;
}

// The bank number of an earlier version's staged factory bank, else -1.
int legacyStagedBank(const std::string& name)
{
    // Only the prefix and one to five digits count, so stoi cannot overflow: prefix+"12" gives 12;
    // prefix+"123456", or a name without the prefix, gives -1.
    const std::string prefix = DataFolderNames::kLegacyFactoryStagePrefix;
    const std::string digits = name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : "";
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        return -1;
    return std::stoi(digits);
}

} // namespace

bool DataFolderSweep::markerIsLive(const fs::path& marker)
{
    const int fd = ::open(marker.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno != ENOENT;
    // A shared lock is had only when no process keeps the exclusive one, so getting it means dead;
    // busy, failed and unsupported all count as live. Closing drops the lock just taken.
    const bool live = LockWait(0).flock(fd, LOCK_SH) != LockWait::Flock::locked;
    ::close(fd);
    return live;
}

bool DataFolderSweep::finishLegacyFactoryInstall(const StoragePaths& paths)
{
    const fs::path root = paths.dataFolder(false);
    if (root.empty())
        return false;
    const fs::path mark = root / DataFolderNames::kLegacyFactoryMark;
    auto io = CCPFileIO::createFileIO(&paths);
    char state[16] = {};
    // The mark counts only as a regular file that opens; its first token, in a zeroed 16-byte
    // buffer, must equal the placing state.
    const bool marked = isFile(mark) && io->open(DataFolderNames::kLegacyFactoryMark, "rb") == CCPFileIO::kOk;
    if (marked)
    {
        io->readToken(state, sizeof state);
        io->close();
    }
    const bool placing = marked && std::string(state) == DataFolderNames::kLegacyFactoryPlacing;
    const std::string save = paths.getSaveFolder();
    std::vector<int> staged;
    int after = 0;
    // after ends one past the highest bank; non-bank names give -1 and leave it unchanged. With
    // banks 2 and 5, after is 6 and bank 5 is handled first.
    for (const std::string& name : entriesOf(root / save))
    {
        const int bank = legacyStagedBank(name);
        if (bank >= 0)
            staged.push_back(bank);
        after = std::max(after, bank + 1);
    }
    std::sort(staged.rbegin(), staged.rend());
    bool placed = false;
    for (int bank : staged)
    {
        const std::string name = DataFolderNames::kLegacyFactoryStagePrefix + std::to_string(bank);
        // A bank that is not placed, for any reason, has its staged folder deleted.
        if (placing && StagedEntry::placeAtNumber(paths, save, name, 'P', bank, after))
            placed = true;
        else
            io->deleteFolder(StoragePaths::join(save, name));
    }
    if (marked)
        io->deleteFile(DataFolderNames::kLegacyFactoryMark);
    return placed;
}

bool DataFolderSweep::run(const StoragePaths& paths)
{
    const fs::path root = paths.dataFolder(false);
    if (root.empty())
        return false;
    const fs::path product = root / paths.getProductFolder();
    const fs::path save = root / paths.getSaveFolder();
    const fs::path control = root / paths.getControlFolder();
    for (const fs::path& folder : {root, product, save, control})
        WriteAside::removeLeftovers(folder);
    removeDeadMarkers(paths, product);
    removeLegacyControlTemporaries(control);
    bool changed = finishStaged(paths, save);
    changed = finishLegacyFactoryInstall(paths) || changed;
    return changed;
}

} // namespace tarn
