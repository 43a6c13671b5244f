#pragma once

#include "presets/library/Preset.h"

#include <memory>
#include <string>
#include <vector>

namespace tarn {

class StoragePaths;

// A sub-bank: an ordered list of presets whose positions are their folder
// numbers I<c>. A sub-bank of a real bank owns its presets; one of the
// aggregate bank only lists presets owned elsewhere. No lock of its own: the
// preset tree's library lock guards it.
//
// Threads: readers under the library lock shared, changes under it exclusively.
class SubBank
{
public:
    explicit SubBank(const StoragePaths* paths);
    ~SubBank();
    SubBank(const SubBank&) = delete;
    SubBank& operator=(const SubBank&) = delete;

    int getPresetCount() const { return static_cast<int>(presets.size()); }
    // Null for an index outside the list.
    Preset* getPreset(int i) const;
    int findPreset(const std::string& name) const;
    int setName(const std::string& text)
    {
        name = text;
        return 0;
    }
    const std::string& getName() const { return name; }

    // Appends an owned preset (index = count). With createFolder its folder
    // is created first; when that fails nothing is appended, the preset is
    // handed back in `preset` and the file layer's code is returned.
    int addPreset(std::unique_ptr<Preset>& preset, const std::string& bankPath, int subBankNumber, bool createFolder);
    // Lists a preset owned elsewhere (the aggregate bank).
    void addPresetReference(Preset* preset);
    // Deletes preset i's folder, then removes it from the list and hands it
    // over in `removed`. When the folder cannot be deleted nothing changes and
    // the file layer's code is returned. Later presets keep their index until
    // sortPresets.
    int removePreset(const std::string& bankPath, int subBankNumber, int i, std::unique_ptr<Preset>& removed);
    // Stable byte-wise sort by name, then two-pass renumbering of folders.
    // 0, or the first failed rename's code: the folders and the list are
    // then as before the call (FolderStore::renumberFolders).
    int sortPresets(const std::string& bankPath, int subBankNumber);

    static int createPresetFolder(const StoragePaths& paths, const std::string& presetName, const std::string& bankPath,
                                  int b, int c);
    static int deletePresetFolder(const StoragePaths& paths, const std::string& bankPath, int b, int c);

    int index = -1;

private:
    std::vector<Preset*> presets;
    bool referencesOnly = false;
    const StoragePaths* storagePaths;
    std::string name = "SubBank?";
};

} // namespace tarn
