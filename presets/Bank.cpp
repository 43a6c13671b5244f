/*
 * Keeps a bank's sub-banks as owned objects in an ordered vector and mirrors changes in their B<b>
 * folders under the bank path. Each folder step builds its own file-layer object from the bound
 * StoragePaths. Without paths, removal and sorting change only the list, and adding with a folder
 * fails with kFailed. A sub-bank's index names its folder, so add, remove and sort touch the
 * folder before or alongside the list.
 */
#include "presets/Bank.h"

#include "presets/CCPFileIO.h"
#include "presets/FolderStore.h"
#include "presets/StoragePaths.h"

#include <algorithm>
#include <cstring>

namespace tarn {

Bank::Bank(const StoragePaths* paths) : storagePaths(paths) {}

Bank::~Bank() = default;

SubBank* Bank::getSubBank(int i) const
{
    if (i < 0 || i >= getSubBankCount())
        return nullptr;
    return subBanks[static_cast<std::size_t>(i)].get();
}

int Bank::findSubBank(const std::string& text) const
{
    // The first exact match wins; -1 when no name matches.
    for (std::size_t i = 0; i < subBanks.size(); ++i)
        if (subBanks[i]->getName() == text)
            return static_cast<int>(i);
    return -1;
}

int Bank::addSubBank(std::unique_ptr<SubBank>& subBank, const std::string& bankPath, bool createFolder)
{
    if (subBank == nullptr)
        return -1;
    // The new number is the count before appending: with three sub-banks the new one gets folder
    // B3 and index 3.
    const int number = getSubBankCount();
    if (createFolder)
    {
        if (storagePaths == nullptr)
            return CCPFileIO::kFailed;
        const int created = createSubBankFolder(*storagePaths, subBank->getName(), bankPath, number);
        if (created != 0)
            return created;
    }
    subBank->index = number;
    // Only here is the caller's pointer emptied; every earlier return leaves the sub-bank with the
    // caller.
    subBanks.push_back(std::move(subBank));
    return 0;
}

int Bank::removeSubBank(const std::string& bankPath, int i, std::unique_ptr<SubBank>& removed)
{
    if (i < 0 || i >= getSubBankCount())
        return -1;
    if (storagePaths != nullptr)
    {
        // The folder is chosen by the sub-bank's stored index, not by its position i; the other
        // sub-banks keep their indices.
        const int deleted = deleteSubBankFolder(bankPath, subBanks[static_cast<std::size_t>(i)]->index);
        if (deleted != 0)
            return deleted;
    }
    removed = std::move(subBanks[static_cast<std::size_t>(i)]);
    subBanks.erase(subBanks.begin() + i);
    return 0;
}

void Bank::clearSubBanks()
{
    subBanks.clear();
}

int Bank::sortSubBanks(const std::string& bankPath)
{
    // strcmp compares bytes up to the first zero byte; equal names keep their order because the
    // sort is stable.
    std::stable_sort(subBanks.begin(), subBanks.end(),
                     [](const std::unique_ptr<SubBank>& x, const std::unique_ptr<SubBank>& y) {
                         return std::strcmp(x->getName().c_str(), y->getName().c_str()) < 0;
                     });
    int result = 0;
    std::vector<int> moved;
    for (std::size_t i = 0; i < subBanks.size(); ++i)
    {
        const int position = static_cast<int>(i);
        if (subBanks[i]->index == position)
            continue;
        if (storagePaths != nullptr)
        {
            // Example: "b" (index 0) and "a" (index 1) sort to "a", "b". This pass moves B1 and B0
            // to temporary names for positions 0 and 1, and the second pass names them B0 and B1.
            // Renaming B1 straight to B0 would meet B0 still there.
            const int r = FolderStore::renameSubBankFolderToTemporary(*storagePaths, bankPath,
                                                                      subBanks[i]->index, position);
            // Only the first failure is kept, and the index takes the position even when the
            // rename failed.
            if (r != 0 && result == 0)
                result = r;
        }
        subBanks[i]->index = position;
        moved.push_back(position);
    }
    for (int position : moved)
    {
        // Without paths no temporaries were made, so there is nothing to rename.
        if (storagePaths == nullptr)
            break;
        const int r = FolderStore::renameTemporaryToSubBankFolder(*storagePaths, bankPath, position);
        if (r != 0 && result == 0)
            result = r;
    }
    return result;
}

int Bank::createSubBankFolder(const StoragePaths& paths, const std::string& subBankName,
                              const std::string& bankPath, int b)
{
    const std::string folder = FolderStore::subBankFolderPath(bankPath, b);
    auto io = CCPFileIO::createFileIO(&paths);
    // Never write into a folder that is already there (see SubBank).
    if (io->entryExists(folder))
        return CCPFileIO::kFailed;
    int result = io->createFolder(bankPath, "B" + std::to_string(b));
    if (result != 0)
        return result;
    result = FolderStore::writeNameFile(paths, StoragePaths::join(folder, FolderStore::kSubBankNameFile), subBankName, false);
    // A failed name file removes the new folder again, so no folder is left without its name. The
    // deletion's own result is ignored and the write's code is returned.
    if (result != 0)
        io->deleteFolder(folder);
    return result;
}

int Bank::deleteSubBankFolder(const std::string& bankPath, int b)
{
    bool known = false;
    for (const auto& s : subBanks)
        known = known || s->index == b;
    if (!known || storagePaths == nullptr)
        return -1;
    auto io = CCPFileIO::createFileIO(storagePaths);
    return io->deleteFolder(FolderStore::subBankFolderPath(bankPath, b));
}

} // namespace tarn
