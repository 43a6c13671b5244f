#pragma once

#include <string>

namespace tarn {

class StoragePaths;

// The one way an entry of the folder store (a folder and what it holds)
// appears or goes whole: a new entry is written into a staging folder of
// its parent, ".<purpose>-<pid>-<serial>" (DataFolderNames), which no count
// takes for an entry, and one rename then puts it in place; an entry that
// goes is first taken out of every count by one rename, then deleted. A
// process killed in the middle leaves a staging folder, which the data
// folder's sweep (DataFolderSweep) or the folder repair removes.
//
// A change of several entries at once (the factory library's banks, a file
// replaced together with another) is staged as one set. Once the set is
// complete, markReady gives it its ready name: from then on the change is
// finished, by this process or, when it is killed, by the sweep of the next
// process that takes the library's lock; it is never undone.
//
// Paths are relative to the data folder. Threads: the thread that holds the
// library's file lock (LibraryFileLock) for the folder store.
class StagedEntry
{
public:
    // Makes the staging folder in `parent` for `purpose` (DataFolderNames'
    // kStaged* names).
    StagedEntry(const StoragePaths& paths, const std::string& parent, const char* purpose);
    // Removes the staging folder unless it was placed or made ready.
    ~StagedEntry();
    StagedEntry(const StagedEntry&) = delete;
    StagedEntry& operator=(const StagedEntry&) = delete;

    // 0 when the staging folder was made, else the file layer's code.
    int status() const { return made; }
    // The staging folder (after markReady, the set's ready folder), and its
    // name in the parent.
    const std::string& path() const { return folder; }
    const std::string& name() const { return own; }

    // Puts the staged entry in place as child `name` of the parent by one
    // rename; never over an entry already there. 0, or the file layer's code.
    int place(const std::string& name);
    // The set is complete: gives it its ready name. 0, or the file layer's
    // code (the set is then still removed at destruction).
    int markReady();

    // Takes child `name` of `parent` out of every count by one rename, then
    // deletes it (what a deletion cut short leaves is the repair's). 0, or
    // the rename's code with nothing deleted.
    static int removeAside(const StoragePaths& paths, const std::string& parent, const std::string& name);

    // Finishing a ready set `set` of `parent`. placeNumbered puts each child
    // <letter><n> at that name when it is free, else at the first free
    // number after every number of the set and of the parent (from the
    // highest number down, so that a count from 0 sees none of them before
    // all are there), and every other child at its own name when that is
    // free (dropped otherwise). placeOver moves every file of the set over
    // the file of the same path below `parent`, where that file's folder
    // exists. Both then remove the set; true when anything was placed.
    static bool placeNumbered(const StoragePaths& paths, const std::string& parent, const std::string& set,
                              char letter);
    static bool placeOver(const StoragePaths& paths, const std::string& parent, const std::string& set);
    // Moves child folder `from` of `parent` to <letter><n>, n = `number`
    // when that is free, else the first free number at or after `after` and
    // after every number the parent holds.
    static bool placeAtNumber(const StoragePaths& paths, const std::string& parent, const std::string& from,
                              char letter, int number, int after);

    // The one rename every placement and every renumbering of the folder
    // store goes through: child `from` of `folder` to `to`. 0, or the file
    // layer's code.
    static int moveChild(const StoragePaths& paths, const std::string& folder, const std::string& from,
                         const std::string& to);
    // Test hook: with n > 0 the n-th moveChild from now fails with
    // CCPFileIO::kFailed and leaves the disk alone (once); 0 turns it off.
    static void failMoveForTesting(int n);
    // Test hook: `hook` runs before every moveChild (null: none), so that a
    // test can stop a change between two of its moves.
    static void runBeforeEachMoveForTesting(void (*hook)());

private:
    const StoragePaths& paths;
    const std::string parent;
    const char* const purpose;
    std::string own;
    std::string folder;
    int made = 0;
    bool kept = false;
};

} // namespace tarn
