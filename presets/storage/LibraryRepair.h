#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tarn {

class CCPFileIO;
class StoragePaths;

// Tidies the folder store so that every level holds its name file and
// children numbered 0, 1, 2, ... : save\P<a>\B<b>\I<c>. At each level it
// deletes stray files and stray folders, writes a missing name file, creates
// a first child where there is none and renumbers the children in order.
//
// It never overwrites a file, never follows or deletes symbolic links, skips
// a level whose listing may be incomplete, leaves alone folder names it
// cannot be sure of (long names, numbers written with a sign or leading
// zeros) and completes an interrupted renumbering by giving bare-number
// folders their letter back, with a number after every other child when
// their own lettered name is taken, so no preset stays hidden.
//
// Threads: the thread that constructs a plug-in instance, or the one that
// finds a change of the library cut short, with the library's file lock and
// the library lock held exclusively.
class LibraryRepair
{
public:
    explicit LibraryRepair(const StoragePaths& paths);
    ~LibraryRepair();
    LibraryRepair(const LibraryRepair&) = delete;
    LibraryRepair& operator=(const LibraryRepair&) = delete;

    // Repairs "save" and everything below it. True when anything on disk
    // changed (the library must then be read again).
    bool repairLibraryFolders();
    void repairBankFolder(const std::string& folder);
    void repairSubBankFolder(const std::string& folder);
    void repairPresetFolder(const std::string& folder);

    // The number of a child folder name: `letter` followed by a plain
    // decimal number (no sign, no leading zero) below one million; else -1.
    static int canonicalNumber(const std::string& name, char letter);

    // One level's rules (store, bank, sub-bank, preset).
    struct Level;

private:
    using Names = std::vector<std::string>;

    void repairLevel(const Level& level, const std::string& folder);
    // False when the listing failed or may have been cut short.
    bool listFiles(const std::string& folder, Names& names);
    bool listFolders(const std::string& folder, Names& names);
    bool list(const std::string& folder, bool folders, Names& names);
    void removeStrayFiles(const Level& level, const std::string& folder, Names& files);
    void writeDefaultFiles(const Level& level, const std::string& folder, const Names& files);
    // The children's numbers, in ascending order; false when the level holds
    // folders that a renumbering could collide with.
    bool collectChildren(const Level& level, const std::string& folder, const Names& folders,
                         std::vector<int>& numbers);
    void renumberChildren(const Level& level, const std::string& folder, const std::vector<int>& numbers);

    const StoragePaths& paths;
    std::unique_ptr<CCPFileIO> io;
    bool changed = false;
};

} // namespace tarn
