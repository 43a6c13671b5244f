/*
 * Walks the folder store from the top down with one Level table per depth (store, bank, sub-bank,
 * preset). At each folder it deletes stray files and folders, writes missing default files,
 * creates a first child where there is none and renumbers the children to 0, 1, 2, ..., then
 * descends into each child through the Level's member-function pointer. A folder whose listing
 * fails or may be cut short is skipped together with everything below it. The member `changed` is
 * cleared by repairLibraryFolders and set by each successful disk change. Renumbering goes through
 * bare numbers, and collectChildren restores the bare numbers that an interrupted pass leaves
 * behind.
 */
#include "presets/storage/LibraryRepair.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/DataFolderNames.h"
#include "presets/files/StoragePaths.h"
#include "presets/storage/FolderStore.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tarn {

namespace {

// A listing that fills this many names may have been cut short.
constexpr int kMaxListing = 1024;
// A listed name this long may have been cut to fit the listing buffer.
constexpr std::size_t kCutNameLength = CCPFileIO::kListNameSize - 1;
// Child numbers at or above this are not taken for folder numbers.
constexpr int kRepairNumberLimit = 1000000;

bool isPatchFile(const std::string& name)
{
    // Matches any name starting with "patch" in any letter case, e.g. "Patch01.txt".
    static const char kPatch[] = "patch";
    if (name.size() < 5)
        return false;
    for (std::size_t i = 0; i < 5; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kPatch[i])
            return false;
    return true;
}

bool isDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The letter followed by an optional minus sign and digits: a name that
// says it is a numbered child, whatever the form of the number.
bool looksNumbered(const std::string& name, char letter)
{
    if (name.size() < 2 || name[0] != letter)
        return false;
    // "P-3" skips the sign and is still accepted, so collectChildren leaves signed numbers alone
    // instead of deleting them.
    const std::size_t start = name[1] == '-' ? 2 : 1;
    return isDigits(name.substr(start));
}

std::string childName(char letter, int number) { return std::string(1, letter) + std::to_string(number); }

} // namespace

struct LibraryRepair::Level
{
    struct DefaultFile
    {
        const char* name;
        const char* text;
    };

    // Up to three file names kept at this level; unused slots are nullptr.
    const char* keptFiles[3];
    bool keepPatchFiles;
    DefaultFile defaults[2];
    // When true, defaults are written only if no file at all survived removeStrayFiles.
    bool defaultsOnlyWhenEmpty;
    char childLetter; // 0: the level has no children; every subfolder goes
    // Called on each numbered child; nullptr only where childLetter is 0.
    void (LibraryRepair::*repairChild)(const std::string& folder);
};

namespace {

using Level = LibraryRepair::Level;

// Store level: keeps the MIDI, cache and background files, and writes an empty MIDI control file
// only into a store left with no files.
const Level kStoreLevel = {
    {DataFolderNames::kControlMidiFile, DataFolderNames::kPresetCacheFile, DataFolderNames::kMapBackgroundFile},
    false,
    {{DataFolderNames::kControlMidiFile, ""}, {nullptr, nullptr}},
    true,
    'P',
    &LibraryRepair::repairBankFolder,
};
const Level kBankLevel = {
    {DataFolderNames::kBankNameFile, nullptr, nullptr},
    false,
    {{DataFolderNames::kBankNameFile, "Default_Bank"}, {nullptr, nullptr}},
    false,
    'B',
    &LibraryRepair::repairSubBankFolder,
};
const Level kSubBankLevel = {
    {DataFolderNames::kSubBankNameFile, nullptr, nullptr},
    false,
    {{DataFolderNames::kSubBankNameFile, "Default_SubBank"}, {nullptr, nullptr}},
    false,
    'I',
    &LibraryRepair::repairPresetFolder,
};
// Preset level: no children, so repairLevel deletes its subfolders; files starting with "patch"
// survive.
const Level kPresetLevel = {
    {DataFolderNames::kPresetNameFile, DataFolderNames::kParametersFile, nullptr},
    true,
    {{DataFolderNames::kPresetNameFile, "Default_Preset"}, {DataFolderNames::kParametersFile, ""}},
    false,
    0,
    nullptr,
};

} // namespace

LibraryRepair::LibraryRepair(const StoragePaths& storagePaths)
    : paths(storagePaths), io(CCPFileIO::createFileIO(&storagePaths))
{}

LibraryRepair::~LibraryRepair() = default;

int LibraryRepair::canonicalNumber(const std::string& name, char letter)
{
    // The size limit of seven allows at most six digits, so stoi cannot overflow. "B12" gives 12;
    // "B012", "B" and "B1000000" give -1.
    if (name.size() < 2 || name.size() > 7 || name[0] != letter)
        return -1;
    const std::string digits = name.substr(1);
    if (!isDigits(digits) || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    const int n = std::stoi(digits);
    return n < kRepairNumberLimit ? n : -1;
}

bool LibraryRepair::repairLibraryFolders()
{
    changed = false;
    repairLevel(kStoreLevel, paths.getSaveFolder());
    return changed;
}

void LibraryRepair::repairBankFolder(const std::string& folder) { repairLevel(kBankLevel, folder); }
void LibraryRepair::repairSubBankFolder(const std::string& folder) { repairLevel(kSubBankLevel, folder); }
void LibraryRepair::repairPresetFolder(const std::string& folder) { repairLevel(kPresetLevel, folder); }

bool LibraryRepair::list(const std::string& folder, bool folders, Names& names)
{
    names.clear();
    // One fixed-size name slot per possible entry.
    std::vector<char[CCPFileIO::kListNameSize]> buffer(kMaxListing);
    const int n = folders ? io->listFolders(folder, kMaxListing, buffer.data())
                          : io->listFiles(folder, kMaxListing, buffer.data());
    // A count that fills every slot may hide more entries, so it counts as a failure, like a
    // negative code.
    if (n < 0 || n >= kMaxListing)
        return false;
    for (int i = 0; i < n; ++i)
        names.emplace_back(buffer[static_cast<std::size_t>(i)]);
    return true;
}

bool LibraryRepair::listFiles(const std::string& folder, Names& names) { return list(folder, false, names); }
bool LibraryRepair::listFolders(const std::string& folder, Names& names) { return list(folder, true, names); }

void LibraryRepair::repairLevel(const Level& level, const std::string& folder)
{
    Names files;
    Names folders;
    if (!listFiles(folder, files) || !listFolders(folder, folders))
        return;
    // Taken now because the folder list is refilled below when the first child is created.
    const bool hadNoSubfolder = folders.empty();

    removeStrayFiles(level, folder, files);
    writeDefaultFiles(level, folder, files);

    if (level.childLetter == 0)
    {
        // Names that may have been cut are spared, since deleting by a cut name could miss or hit
        // another folder.
        for (const std::string& name : folders)
            if (name.size() < kCutNameLength && io->deleteFolder(StoragePaths::join(folder, name)) == 0)
                changed = true;
        return;
    }

    if (hadNoSubfolder)
    {
        // A level with children must have at least child 0. The folder is listed again so the new
        // child is collected.
        if (io->createFolder(folder, childName(level.childLetter, 0)) == 0)
            changed = true;
        if (!listFolders(folder, folders))
            return;
    }

    std::vector<int> numbers;
    const bool canRenumber = collectChildren(level, folder, folders, numbers);
    if (canRenumber)
        renumberChildren(level, folder, numbers);
    for (std::size_t k = 0; k < numbers.size(); ++k)
    {
        // After renumbering, the children are expected at 0..n-1. Without it they stay at their
        // collected numbers. A child whose rename failed is not at the expected name, so the check
        // below skips it.
        const int number = canRenumber ? static_cast<int>(k) : numbers[k];
        const std::string child = StoragePaths::join(folder, childName(level.childLetter, number));
        if (io->entryExists(child))
            (this->*level.repairChild)(child);
    }
}

void LibraryRepair::removeStrayFiles(const Level& level, const std::string& folder, Names& files)
{
    Names kept;
    for (const std::string& name : files)
    {
        // A name at the cut length may be truncated and is kept rather than deleted under a wrong
        // name.
        bool keep = name.size() >= kCutNameLength || (level.keepPatchFiles && isPatchFile(name));
        for (const char* k : level.keptFiles)
            keep = keep || (k != nullptr && name == k);
        if (keep)
            kept.push_back(name);
        else if (io->deleteFile(StoragePaths::join(folder, name)) == 0)
            changed = true;
    }
    // Only the survivors are passed on, so writeDefaultFiles and its "only when empty" rule see
    // the folder after cleanup.
    files = kept;
}

void LibraryRepair::writeDefaultFiles(const Level& level, const std::string& folder, const Names& files)
{
    if (level.defaultsOnlyWhenEmpty && !files.empty())
        return;
    for (const Level::DefaultFile& file : level.defaults)
    {
        if (file.name == nullptr)
            continue;
        // Only a missing file is written: nothing that exists is replaced.
        const std::string path = StoragePaths::join(folder, file.name);
        if (io->entryExists(path))
            continue;
        // Written without a terminating zero byte, and only through FolderStore's name-file
        // writer.
        if (FolderStore::writeNameFile(paths, path, file.text, false) == 0)
            changed = true;
    }
}

bool LibraryRepair::collectChildren(const Level& level, const std::string& folder, const Names& folders,
                                    std::vector<int>& numbers)
{
    const char letter = level.childLetter;
    bool leftovers = false;
    // Bare numbers whose lettered name is taken (a renumbering cut short in
    // its first pass): they move past every other child.
    std::vector<std::string> displaced;
    for (const std::string& name : folders)
    {
        // Possibly cut names are neither counted nor deleted.
        if (name.size() >= kCutNameLength)
            continue;
        const int number = canonicalNumber(name, letter);
        if (number >= 0)
        {
            numbers.push_back(number);
            continue;
        }
        if (isDigits(name))
        {
            // A bare number is a child caught between the two passes of a
            // renumbering: it gets its letter back when that name is free.
            const int restored = canonicalNumber(std::string(1, letter) + name, letter);
            // "3" becomes "I3". "03" would give "I03", which is not canonical, so that folder is
            // left alone.
            if (restored < 0)
                continue;
            const std::string target = childName(letter, restored);
            if (io->entryExists(StoragePaths::join(folder, target)))
                displaced.push_back(name);
            else if (io->renameEntry(folder, name, target) == 0)
            {
                changed = true;
                numbers.push_back(restored);
            }
            else
                leftovers = true;
            continue;
        }
        // Numbered in a form that is not canonical, such as "B-1" or "B007": kept, not counted.
        if (looksNumbered(name, letter))
            continue;
        // Any other folder is not part of the store and is deleted.
        if (io->deleteFolder(StoragePaths::join(folder, name)) == 0)
            changed = true;
    }
    // Displaced children go after the highest number. With numbers {0, 2, 5} and a displaced "2",
    // that child becomes I6 if I6 is free.
    int next = numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end()) + 1;
    for (const std::string& name : displaced)
    {
        while (next < kRepairNumberLimit && io->entryExists(StoragePaths::join(folder, childName(letter, next))))
            ++next;
        if (next < kRepairNumberLimit && io->renameEntry(folder, name, childName(letter, next)) == 0)
        {
            changed = true;
            numbers.push_back(next++);
        }
        else
            leftovers = true;
    }
    std::sort(numbers.begin(), numbers.end());
    // A bare number that stayed unrestored could collide with renumberChildren's first pass, so
    // renumbering is then skipped.
    return !leftovers;
}

void LibraryRepair::renumberChildren(const Level& level, const std::string& folder, const std::vector<int>& numbers)
{
    const char letter = level.childLetter;
    std::vector<int> moved;
    // First pass: each out-of-place child moves to the bare number of its position. With {0, 2,
    // 5}, I2 goes to "1" and I5 to "2". The second pass then gives "1" and "2" their letter. Going
    // through bare names keeps I5 from being renamed onto I2 while I2 still exists. A failed first
    // rename leaves the child under its old name and out of `moved`.
    for (std::size_t k = 0; k < numbers.size(); ++k)
    {
        const int position = static_cast<int>(k);
        if (numbers[k] == position)
            continue;
        if (io->renameEntry(folder, childName(letter, numbers[k]), std::to_string(position)) == 0)
        {
            changed = true;
            moved.push_back(position);
        }
    }
    // A failure here leaves a bare number, which collectChildren restores on the next repair.
    for (int position : moved)
        io->renameEntry(folder, std::to_string(position), childName(letter, position));
}

} // namespace tarn
