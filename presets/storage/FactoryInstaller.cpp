#include "presets/storage/FactoryInstaller.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/DataFolderNames.h"
#include "presets/files/DataFolderSweep.h"
#include "presets/files/EmbeddedFileTree.h"
#include "presets/files/StagedEntry.h"
#include "presets/files/StoragePaths.h"
#include "presets/storage/FolderStore.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <set>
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

constexpr int kMaxListedFolders = 1024;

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

// "P" and a decimal number: the bank folder of that number, else -1.
int bankNumberOf(const std::string& name)
{
    if (name.size() < 2 || name.size() > 6 || name[0] != 'P')
        return -1;
    if (!std::all_of(name.begin() + 1, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return -1;
    return std::stoi(name.substr(1));
}

// The provided library's files, each path split below the save folder; false
// when none was provided, it cannot be read, or it is no whole library
// (an entry outside the save folder, no bank, a gap in the bank numbers).
bool readLibrary(const StoragePaths& paths,
                 std::vector<std::pair<std::vector<std::string>, EmbeddedFileTree::Entry>>& files)
{
    const uint8_t* blob = provided().blob;
    const std::size_t size = provided().size;
    std::vector<EmbeddedFileTree::Entry> entries;
    if (blob == nullptr || !EmbeddedFileTree::read(blob, size, entries))
        return false;
    std::set<int> banks;
    for (const EmbeddedFileTree::Entry& entry : entries)
    {
        std::vector<std::string> parts = splitPath(entry.path);
        if (parts.size() < 2 || parts[0] != paths.getSaveFolder())
            return false;
        parts.erase(parts.begin());
        const int bank = parts.size() > 1 ? bankNumberOf(parts[0]) : -1;
        if (bank < 0 && parts.size() > 1)
            return false;
        if (bank >= 0)
            banks.insert(bank);
        files.emplace_back(std::move(parts), entry);
    }
    // Banks are numbered from 0 without a gap.
    return !banks.empty() && *banks.begin() == 0 && *banks.rbegin() == static_cast<int>(banks.size()) - 1;
}

// Any folder of the store that is, or was, a bank: the data folder is the
// user's then. A bare number is a bank caught between the two renames of a
// renumbering cut short, which the repair gives its letter back.
bool anyBankFolder(const StoragePaths& paths)
{
    if (FolderStore::countBankFolders(paths) > 0)
        return true;
    auto io = CCPFileIO::createFileIO(&paths);
    std::vector<char[CCPFileIO::kListNameSize]> names(kMaxListedFolders);
    const int listed = io->listFolders(paths.getSaveFolder(), kMaxListedFolders, names.data());
    for (int i = 0; i < std::min(listed, kMaxListedFolders); ++i)
    {
        const std::string name = names[static_cast<std::size_t>(i)];
        if (bankNumberOf(name) >= 0 || bankNumberOf("P" + name) >= 0)
            return true;
    }
    return false;
}

// Writes one file of the library into the staged set, making its folders.
bool writeFile(CCPFileIO& io, const std::string& set, const std::vector<std::string>& parts,
               const EmbeddedFileTree::Entry& entry)
{
    std::string folder = set;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
    {
        if (io.createFolder(folder, parts[i]) != CCPFileIO::kOk)
            return false;
        folder = StoragePaths::join(folder, parts[i]);
    }
    if (io.open(StoragePaths::join(folder, parts.back()), "wb") != CCPFileIO::kOk)
        return false;
    if (entry.size > 0 && io.write(entry.data, 1, entry.size) != CCPFileIO::kOk)
    {
        io.discard();
        return false;
    }
    return io.close() == CCPFileIO::kOk;
}

} // namespace

void FactoryInstaller::provide(const uint8_t* blob, std::size_t size)
{
    provided().size = blob != nullptr ? size : 0;
    provided().blob = blob;
}

bool FactoryInstaller::wanted(const StoragePaths& paths)
{
    std::vector<std::pair<std::vector<std::string>, EmbeddedFileTree::Entry>> files;
    return readLibrary(paths, files) && !anyBankFolder(paths);
}

bool FactoryInstaller::installIfNoBank(const StoragePaths& paths)
{
    std::vector<std::pair<std::vector<std::string>, EmbeddedFileTree::Entry>> files;
    if (!readLibrary(paths, files))
        return false;
    // What an earlier version's install left is finished or goes first.
    DataFolderSweep::finishLegacyFactoryInstall(paths);
    if (anyBankFolder(paths))
        return false;
    StagedEntry set(paths, paths.getSaveFolder(), DataFolderNames::kStagedFactory);
    if (set.status() != 0)
        return false;
    auto io = CCPFileIO::createFileIO(&paths);
    for (const auto& [parts, entry] : files)
        if (!writeFile(*io, set.path(), parts, entry))
            return false;
    if (set.markReady() != 0)
        return false;
    return StagedEntry::placeNumbered(paths, paths.getSaveFolder(), set.name(), 'P');
}

} // namespace tarn
