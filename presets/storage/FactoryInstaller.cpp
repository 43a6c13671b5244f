#include "presets/storage/FactoryInstaller.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/EmbeddedFileTree.h"
#include "presets/files/StoragePaths.h"
#include "presets/storage/FolderStore.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarn {

namespace {

struct ProvidedLibrary
{
    std::atomic<const uint8_t*> blob{nullptr};
    std::atomic<std::size_t> size{0};
};

ProvidedLibrary& provided()
{
    static ProvidedLibrary library;
    return library;
}

// A bank is staged in "save" under this prefix and its number: a name that
// is no bank folder's, so the library never counts a half-written bank.
constexpr const char* kStagePrefix = "factory-install-";
constexpr int kMaxListedFolders = 1024;
// What the mark says: the banks are being written, or being placed.
constexpr const char* kStaging = "staging";
constexpr const char* kPlacing = "placing";

std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size())
    {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string joinParts(const std::vector<std::string>& parts, std::size_t count)
{
    std::string joined;
    for (std::size_t i = 0; i < count; ++i)
        joined = i == 0 ? parts[i] : StoragePaths::join(joined, parts[i]);
    return joined;
}

// "P" and a decimal number: the bank folder of that number, else -1.
int bankNumberOf(const std::string& name)
{
    if (name.size() < 2 || name.size() > 6 || name[0] != 'P')
        return -1;
    if (!std::all_of(name.begin() + 1, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return -1;
    return std::stoi(name.substr(1));
}

std::string stageName(int bank) { return kStagePrefix + std::to_string(bank); }

// The bank number of a staged bank's folder name, else -1.
int stagedNumberOf(const std::string& name)
{
    const std::string prefix = kStagePrefix;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    return bankNumberOf("P" + name.substr(prefix.size()));
}

bool mark(const StoragePaths& paths, const char* state)
{
    return FolderStore::writeNameFile(paths, FactoryInstaller::kMarkFile, state, false) == CCPFileIO::kOk;
}

void unmark(const StoragePaths& paths) { CCPFileIO::createFileIO(&paths)->deleteFile(FactoryInstaller::kMarkFile); }

// Writes one file through the file layer (temporary sibling, then moved
// over), making the folders below the save folder first (the banks, staged
// before anything else, make the save folder itself).
bool writeFile(CCPFileIO& io, const std::vector<std::string>& parts, const EmbeddedFileTree::Entry& entry)
{
    if (parts.size() >= 3
        && io.createFolder(joinParts(parts, parts.size() - 2), parts[parts.size() - 2]) != CCPFileIO::kOk)
        return false;
    const std::string path = joinParts(parts, parts.size());
    if (io.open(path, "wb") != CCPFileIO::kOk)
        return false;
    if (entry.size > 0 && io.write(entry.data, 1, entry.size) != CCPFileIO::kOk)
    {
        io.discard();
        return false;
    }
    return io.close() == CCPFileIO::kOk;
}

class Installation
{
public:
    explicit Installation(const StoragePaths& storagePaths)
        : paths(storagePaths), saveFolder(storagePaths.getSaveFolder()), io(CCPFileIO::createFileIO(&storagePaths))
    {}

    bool run(const std::vector<EmbeddedFileTree::Entry>& entries)
    {
        if (io == nullptr || anyBankFolder() || !sort(entries) || banks.empty() || !mark(paths, kStaging))
            return false;
        for (const auto& [bank, files] : banks)
            io->deleteFolder(StoragePaths::join(saveFolder, stageName(bank)));
        const bool done = stageBanks() && writeSideFiles() && mark(paths, kPlacing) && placeBanks();
        if (!done)
            undo();
        unmark(paths);
        return done;
    }

    // The staged banks of a killed install: each takes its place when that
    // is free (from the last to the first), any other is removed. True when
    // a bank was placed.
    bool placeStaged()
    {
        std::vector<char[CCPFileIO::kListNameSize]> names(kMaxListedFolders);
        const int listed = io->listFolders(saveFolder, kMaxListedFolders, names.data());
        std::vector<int> staged;
        for (int i = 0; i < listed; ++i)
        {
            const int bank = stagedNumberOf(names[static_cast<std::size_t>(i)]);
            if (bank >= 0)
                staged.push_back(bank);
        }
        std::sort(staged.rbegin(), staged.rend());
        bool placedAny = false;
        for (int bank : staged)
        {
            if (!io->entryExists(FolderStore::bankFolderPath(paths, bank))
                && io->renameEntry(saveFolder, stageName(bank), "P" + std::to_string(bank)) == CCPFileIO::kOk)
                placedAny = true;
            else
                io->deleteFolder(StoragePaths::join(saveFolder, stageName(bank)));
        }
        return placedAny;
    }

    // The staged banks of an install killed before its banks were whole.
    void removeStaged()
    {
        std::vector<char[CCPFileIO::kListNameSize]> names(kMaxListedFolders);
        const int listed = io->listFolders(saveFolder, kMaxListedFolders, names.data());
        for (int i = 0; i < listed; ++i)
        {
            const std::string name = names[static_cast<std::size_t>(i)];
            if (stagedNumberOf(name) >= 0)
                io->deleteFolder(StoragePaths::join(saveFolder, name));
        }
    }

private:
    using Files = std::vector<std::pair<std::vector<std::string>, const EmbeddedFileTree::Entry*>>;

    // Any folder of the store that is, or was, a bank: the data folder is
    // the user's then.
    bool anyBankFolder()
    {
        if (FolderStore::countBankFolders(paths) > 0)
            return true;
        std::vector<char[CCPFileIO::kListNameSize]> names(kMaxListedFolders);
        const int listed = io->listFolders(saveFolder, kMaxListedFolders, names.data());
        for (int i = 0; i < listed; ++i)
            if (bankNumberOf(names[static_cast<std::size_t>(i)]) >= 0)
                return true;
        return false;
    }

    // Bank files by bank number, and the files beside the banks; false for
    // an entry outside the save folder.
    bool sort(const std::vector<EmbeddedFileTree::Entry>& entries)
    {
        for (const EmbeddedFileTree::Entry& entry : entries)
        {
            std::vector<std::string> parts = splitPath(entry.path);
            if (parts.size() < 2 || parts[0] != saveFolder)
                return false;
            const int bank = parts.size() > 2 ? bankNumberOf(parts[1]) : -1;
            if (bank >= 0)
            {
                parts[1] = stageName(bank);
                banks[bank].emplace_back(std::move(parts), &entry);
            }
            else if (parts.size() == 2)
            {
                sideFiles.emplace_back(std::move(parts), &entry);
            }
            else
            {
                return false;
            }
        }
        // Banks are numbered from 0 without a gap.
        int expected = 0;
        for (const auto& [bank, files] : banks)
            if (bank != expected++)
                return false;
        return true;
    }

    bool stageBanks()
    {
        for (const auto& [bank, files] : banks)
            for (const auto& [parts, entry] : files)
                if (!writeFile(*io, parts, *entry))
                    return false;
        return true;
    }

    // The map's cache and background, unless the folder has its own.
    bool writeSideFiles()
    {
        for (const auto& [parts, entry] : sideFiles)
        {
            if (io->entryExists(joinParts(parts, parts.size())))
                continue;
            if (!writeFile(*io, parts, *entry))
                return false;
            written.push_back(joinParts(parts, parts.size()));
        }
        return true;
    }

    // From the last bank to the first, so the library sees no bank before P0.
    bool placeBanks()
    {
        for (const auto& [bank, files] : banks)
            if (io->entryExists(FolderStore::bankFolderPath(paths, bank)))
                return false;
        for (auto it = banks.rbegin(); it != banks.rend(); ++it)
        {
            if (io->renameEntry(saveFolder, stageName(it->first), "P" + std::to_string(it->first)) != CCPFileIO::kOk)
                return false;
            placed.push_back(it->first);
        }
        return true;
    }

    void undo()
    {
        for (const auto& [bank, files] : banks)
            io->deleteFolder(StoragePaths::join(saveFolder, stageName(bank)));
        for (int bank : placed)
            io->deleteFolder(FolderStore::bankFolderPath(paths, bank));
        for (const std::string& path : written)
            io->deleteFile(path);
    }

    const StoragePaths& paths;
    const std::string saveFolder;
    std::unique_ptr<CCPFileIO> io;
    std::map<int, Files> banks;
    Files sideFiles;
    std::vector<int> placed;
    std::vector<std::string> written;
};

} // namespace

void FactoryInstaller::provide(const uint8_t* blob, std::size_t size)
{
    provided().size = blob != nullptr ? size : 0;
    provided().blob = blob;
}

bool FactoryInstaller::finishInterrupted(const StoragePaths& paths)
{
    char state[16] = {};
    if (FolderStore::readNameFile(paths, kMarkFile, state, sizeof state) != CCPFileIO::kOk
        && !FolderStore::entryExists(paths, kMarkFile))
        return false;
    Installation installation(paths);
    if (std::string(state) == kPlacing)
    {
        const bool placed = installation.placeStaged();
        unmark(paths);
        return placed;
    }
    // Cut short while the banks were written: none was placed, so the
    // library is written again from the start.
    installation.removeStaged();
    unmark(paths);
    return installIfNoBank(paths);
}

bool FactoryInstaller::installIfNoBank(const StoragePaths& paths)
{
    const uint8_t* blob = provided().blob;
    const std::size_t size = provided().size;
    std::vector<EmbeddedFileTree::Entry> entries;
    if (blob == nullptr || !EmbeddedFileTree::read(blob, size, entries))
        return false;
    Installation installation(paths);
    return installation.run(entries);
}

} // namespace tarn
