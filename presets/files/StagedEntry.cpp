/*
 * Creates and removes entries of the folder store so that each appears or goes by a single rename.
 * A StagedEntry makes a staging folder in its constructor, and the caller fills path(). place or
 * markReady then renames that folder; if neither succeeds, the destructor deletes it. The static
 * helpers finish a ready set, either by renumbering its <letter><n> children into the parent or by
 * moving its files over existing ones. Every rename in this file passes through moveChild, where
 * two process-wide test hooks can fail or pause a move.
 */
#include "presets/files/StagedEntry.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/DataFolderNames.h"
#include "presets/files/StoragePaths.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <vector>

namespace tarn {

namespace {

// A staged set or a folder of it holding more entries than this is not read
// further.
constexpr int kMaxListedStaged = 1024;
// Numbers of placed children stay below this.
constexpr int kStagedNumberLimit = 1000000;

// Process-wide countdown behind failMoveForTesting; 0 means off.
std::atomic<int>& movesUntilFailure()
{
    static std::atomic<int> n{0};
    return n;
}

std::atomic<void (*)()>& hookBeforeMove()
{
    static std::atomic<void (*)()> hook{nullptr};
    return hook;
}

// Lists child files or folders, at most kMaxListedStaged names. The min keeps a reported count
// above the buffer size in range, and a negative count gives an empty list.
std::vector<std::string> listed(CCPFileIO& io, const std::string& folder, bool folders)
{
    std::vector<char[CCPFileIO::kListNameSize]> names(kMaxListedStaged);
    const int n = folders ? io.listFolders(folder, kMaxListedStaged, names.data())
                          : io.listFiles(folder, kMaxListedStaged, names.data());
    std::vector<std::string> result;
    for (int i = 0; i < std::min(n, kMaxListedStaged); ++i)
        result.emplace_back(names[static_cast<std::size_t>(i)]);
    return result;
}

// The number of <letter><digits>, else -1.
int numberOf(const std::string& name, char letter)
{
    // Only 2 to 7 characters pass, so at most six digits, which stay below kStagedNumberLimit and
    // within stoi's range. With letter 'B', "B12" gives 12, while "B", "Bx1" and "C12" give -1.
    if (name.size() < 2 || name.size() > 7 || name[0] != letter
        || !std::all_of(
            name.begin() + 1, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return -1;
    return std::stoi(name.substr(1));
}

std::string joined(const std::string& a, const std::string& b)
{
    // An empty side drops out, so joined("", "I3") is "I3" rather than "\I3"; moveFilesOver starts
    // with `below` empty.
    return a.empty() ? b : b.empty() ? a : StoragePaths::join(a, b);
}

// Moves every file in folder `below` of the set over the file of the same
// path below `parent`, where that folder exists; true when one moved.
bool moveFilesOver(const StoragePaths& paths, CCPFileIO& io, const std::string& parent, const std::string& set,
                   const std::string& below, int depth)
{
    // Recursion stops after eight folder levels below the set.
    constexpr int kDeepest = 8;
    // Files for a folder the parent lacks are not moved; they go when the set is deleted.
    if (!io.entryExists(joined(parent, below)))
        return false;
    const std::string from = joined(joined(parent, set), below);
    // An entry's name file before the rest: a reader that finds the new name
    // with the old sound refuses it as mid-change (the change token says so),
    // and a reader of the old name finds it gone, never the new sound under it.
    std::vector<std::string> files = listed(io, from, false);
    // Files for which isEntryNameFile holds come first, and each group keeps its listed order.
    std::stable_partition(files.begin(), files.end(), DataFolderNames::isEntryNameFile);
    bool moved = false;
    for (const std::string& name : files)
        moved =
            StagedEntry::moveChild(paths, parent, joined(joined(set, below), name), joined(below, name)) == 0 || moved;
    if (depth < kDeepest)
        for (const std::string& name : listed(io, from, true))
            moved = moveFilesOver(paths, io, parent, set, joined(below, name), depth + 1) || moved;
    return moved;
}

} // namespace

StagedEntry::StagedEntry(const StoragePaths& storagePaths, const std::string& parentFolder, const char* what)
    : paths(storagePaths), parent(parentFolder), purpose(what)
{
    own = DataFolderNames::stagingName(purpose);
    folder = StoragePaths::join(parent, own);
    auto io = CCPFileIO::createFileIO(&paths);
    // A folder already present under the staging name is never reused, so made becomes kFailed.
    // kept is then true, and the destructor never deletes a folder this object did not make.
    made = io->entryExists(folder) ? CCPFileIO::kFailed : io->createFolder(parent, own);
    kept = made != 0;
}

StagedEntry::~StagedEntry()
{
    if (!kept)
        CCPFileIO::createFileIO(&paths)->deleteFolder(folder);
}

int StagedEntry::place(const std::string& name)
{
    // Without a staging folder there is nothing to place, so the constructor's code is returned
    // again.
    if (made != 0)
        return made;
    auto io = CCPFileIO::createFileIO(&paths);
    // Never over an entry already there: it may hold what this library
    // does not know about.
    if (io->entryExists(StoragePaths::join(parent, name)))
        return CCPFileIO::kFailed;
    // kept is set only on success; after a failed rename the destructor still deletes the staging
    // folder.
    const int r = moveChild(paths, parent, own, name);
    if (r == 0)
        kept = true;
    return r;
}

int StagedEntry::markReady()
{
    if (made != 0)
        return made;
    // own and folder switch to the ready name only after the rename succeeded, so path() stays
    // correct on failure.
    const std::string ready = DataFolderNames::stagingName(purpose, true);
    const int r = moveChild(paths, parent, own, ready);
    if (r != 0)
        return r;
    own = ready;
    folder = StoragePaths::join(parent, own);
    kept = true;
    return 0;
}

int StagedEntry::removeAside(const StoragePaths& paths, const std::string& parent, const std::string& name)
{
    auto io = CCPFileIO::createFileIO(&paths);
    if (!io->entryExists(StoragePaths::join(parent, name)))
        return io->deleteFolder(StoragePaths::join(parent, name));
    const std::string gone = DataFolderNames::stagingName(DataFolderNames::kStagedGone);
    // A failed rename leaves the entry under its name and returns before anything is deleted; the
    // later deleteFolder result is ignored.
    const int moved = moveChild(paths, parent, name, gone);
    if (moved != 0)
        return moved;
    // The entry is gone for every reader now; a folder that cannot be
    // deleted completely is the repair's to finish.
    io->deleteFolder(StoragePaths::join(parent, gone));
    return 0;
}

bool StagedEntry::placeAtNumber(const StoragePaths& paths, const std::string& parent, const std::string& from,
                                char letter, int number, int after)
{
    auto io = CCPFileIO::createFileIO(&paths);
    auto nameOf = [letter](int n) { return std::string(1, letter) + std::to_string(n); };
    int target = number;
    // A free number is kept. Otherwise the search starts past `after` and past every <letter><n>
    // in the parent. Example: with number 2 taken, after 5, and B0..B7 present, target starts at 8
    // and then steps over any taken number.
    if (io->entryExists(StoragePaths::join(parent, nameOf(target))))
    {
        target = std::max(after, 0);
        for (const std::string& name : listed(*io, parent, true))
            target = std::max(target, numberOf(name, letter) + 1);
        while (target < kStagedNumberLimit && io->entryExists(StoragePaths::join(parent, nameOf(target))))
            ++target;
    }
    // At kStagedNumberLimit nothing moves and false is returned.
    return target < kStagedNumberLimit && moveChild(paths, parent, from, nameOf(target)) == 0;
}

bool StagedEntry::placeNumbered(const StoragePaths& paths, const std::string& parent, const std::string& set,
                                char letter)
{
    auto io = CCPFileIO::createFileIO(&paths);
    const std::string setPath = StoragePaths::join(parent, set);
    std::vector<int> numbers;
    std::vector<std::string> others;
    int after = 0;
    // after ends one past the highest number in the set; other names give n+1 = 0, which the max
    // ignores. Example: B0, B3 and "x" give numbers {0,3}, others {x}, after 4.
    for (const std::string& name : listed(*io, setPath, true))
    {
        const int n = numberOf(name, letter);
        if (n >= 0)
            numbers.push_back(n);
        else
            others.push_back(name);
        after = std::max(after, n + 1);
    }
    for (const std::string& name : listed(*io, setPath, false))
        others.push_back(name);
    // Reverse iterators sort descending, so {0,3} is placed as 3, then 0.
    std::sort(numbers.rbegin(), numbers.rend());
    bool placed = false;
    for (int n : numbers)
        placed =
            placeAtNumber(
                paths, parent, StoragePaths::join(set, std::string(1, letter) + std::to_string(n)), letter, n, after)
            || placed;
    // Other children, files included, move only to a free name; a taken one stays in the set and
    // goes with it.
    for (const std::string& name : others)
        if (!io->entryExists(StoragePaths::join(parent, name)))
            placed = moveChild(paths, parent, StoragePaths::join(set, name), name) == 0 || placed;
    io->deleteFolder(setPath);
    return placed;
}

bool StagedEntry::placeOver(const StoragePaths& paths, const std::string& parent, const std::string& set)
{
    auto io = CCPFileIO::createFileIO(&paths);
    const bool placed = moveFilesOver(paths, *io, parent, set, "", 0);
    io->deleteFolder(StoragePaths::join(parent, set));
    return placed;
}

int StagedEntry::moveChild(const StoragePaths& paths, const std::string& folder, const std::string& from,
                           const std::string& to)
{
    // The hook runs before the countdown, so a test can pause even a move that is made to fail.
    if (void (*hook)() = hookBeforeMove().load())
        hook();
    int pending = movesUntilFailure().load();
    // The countdown drops only while it is positive; compare_exchange_weak reloads pending if
    // another thread changed it. The move that takes it from 1 to 0 fails once: with n=2, the
    // second move fails.
    while (pending > 0 && !movesUntilFailure().compare_exchange_weak(pending, pending - 1))
    {}
    if (pending == 1)
        return CCPFileIO::kFailed;
    auto io = CCPFileIO::createFileIO(&paths);
    return io->renameEntry(folder, from, to);
}

// A negative n is clamped to 0, which turns the hook off.
void StagedEntry::failMoveForTesting(int n) { movesUntilFailure().store(n > 0 ? n : 0); }

void StagedEntry::runBeforeEachMoveForTesting(void (*hook)()) { hookBeforeMove().store(hook); }

} // namespace tarn
