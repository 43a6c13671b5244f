/*
 * Keeps a sub-bank's presets as an ordered list of raw pointers, owned unless addPresetReference
 * turned the list into references to presets held elsewhere. addPreset and removePreset change the
 * preset's folder "I<number>" under the sub-bank folder first and touch the list only when that
 * succeeded, so memory follows disk. sortPresets orders by name and then has FolderStore renumber
 * the folders to match. Without storage paths, removal and sorting act on the list alone.
 */
#include "presets/library/SubBank.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/StoragePaths.h"
#include "presets/storage/FolderStore.h"

#include <algorithm>
#include <cstring>

namespace tarn {

SubBank::SubBank(const StoragePaths* paths) : storagePaths(paths) {}

SubBank::~SubBank()
{
    // A sub-bank that took any reference deletes no preset, since those records belong to another
    // sub-bank.
    if (!referencesOnly)
        for (Preset* p : presets)
            delete p;
}

Preset* SubBank::getPreset(int i) const
{
    if (i < 0 || i >= getPresetCount())
        return nullptr;
    return presets[static_cast<std::size_t>(i)];
}

int SubBank::findPreset(const std::string& text) const
{
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i]->getName() == text)
            return static_cast<int>(i);
    return -1;
}

int SubBank::addPreset(std::unique_ptr<Preset>& preset, const std::string& bankPath, int subBankNumber,
                       bool createFolder)
{
    if (preset == nullptr)
        return -1;
    // The new preset is numbered after the others: with three presets it gets folder "I3" and
    // index 3.
    const int number = getPresetCount();
    if (createFolder)
    {
        if (storagePaths == nullptr)
            return CCPFileIO::kFailed;
        const int created = createPresetFolder(*storagePaths, preset->getName(), bankPath, subBankNumber, number);
        // On failure the caller's unique_ptr still owns the preset.
        if (created != 0)
            return created;
    }
    preset->index = number;
    presets.push_back(preset.release());
    return 0;
}

void SubBank::addPresetReference(Preset* preset)
{
    if (preset == nullptr)
        return;
    referencesOnly = true;
    presets.push_back(preset);
}

int SubBank::removePreset(const std::string& bankPath, int subBankNumber, int i, std::unique_ptr<Preset>& removed)
{
    if (i < 0 || i >= getPresetCount())
        return -1;
    if (storagePaths != nullptr)
    {
        // The folder is found by the preset's stored index, which names its folder, not by its
        // position i.
        const int deleted =
            deletePresetFolder(*storagePaths, bankPath, subBankNumber, presets[static_cast<std::size_t>(i)]->index);
        // On failure the record stays in the list and `removed` is untouched.
        if (deleted != 0)
            return deleted;
    }
    removed.reset(presets[static_cast<std::size_t>(i)]);
    presets.erase(presets.begin() + i);
    return 0;
}

int SubBank::sortPresets(const std::string& bankPath, int subBankNumber)
{
    // Byte order, so "Zed" sorts before "alpha"; the stable sort keeps equal names in their
    // current order.
    std::stable_sort(presets.begin(), presets.end(), [](const Preset* x, const Preset* y) {
        return std::strcmp(x->getName().c_str(), y->getName().c_str()) < 0;
    });
    // A record without storage paths has no folders to move.
    return FolderStore::renumberFolders(
        presets, storagePaths, FolderStore::subBankFolderPath(bankPath, subBankNumber), 'I');
}

int SubBank::createPresetFolder(const StoragePaths& paths, const std::string& presetName, const std::string& bankPath,
                                int b, int c)
{
    // Staged: the preset appears with both its files or not at all.
    return FolderStore::createStaged(
        paths, FolderStore::subBankFolderPath(bankPath, b), "I" + std::to_string(c), [&](const std::string& folder) {
            return FolderStore::writePresetFiles(paths, folder, presetName, {});
        });
}

int SubBank::deletePresetFolder(const StoragePaths& paths, const std::string& bankPath, int b, int c)
{
    return FolderStore::deleteStaged(paths, FolderStore::subBankFolderPath(bankPath, b), "I" + std::to_string(c));
}

} // namespace tarn
