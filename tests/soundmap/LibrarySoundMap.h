// A stand-in for the plug-in's side of the sound-map interface (and the
// file paths of its interface base), over a real
// descriptor table, record and preset tree: loading a preset stamps its
// position into two parameters so every preset gives its own features.
#pragma once

#include "plugin/library/VstInstInterfaceWithSoundMap.h"
#include "plugin/library/mapsupport/SoundMapLibrary.h"
#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/ParamId.h"
#include "presets/library/PresetTree.h"

#include <vector>

namespace tarn::test {

// Parameter reads and writes go through the descriptor table against the held record. Preset ids,
// names and order come from SoundMapLibrary over the preset tree, and the remaining hooks do
// nothing.
class LibrarySoundMap : public SoundMapSupportImpl
{
public:
    LibrarySoundMap(const StoragePaths& storagePaths, const PresetTree* libraryTree)
        : paths(storagePaths), tree(libraryTree)
    {
        // The table is built once here, before any lookup through it.
        table.build();
    }

    int getNextParameter(int index) override { return table.nextKey(index); }
    float getParameterWeight(int index) override
    {
        ParamDescriptor row;
        // An index without a descriptor weighs 0.
        return table.getDescriptor(index, row) ? row.weight : 0.0f;
    }
    bool isParameterMorphable(int) override { return false; }
    bool isParameterStepped(int) override { return false; }
    PresetRecord getDefaultPreset() override { return PresetRecord(); }
    PresetRecord getCurrentPreset() override { return record; }
    void setCurrentPreset(const PresetRecord& r) override { record = r; }
    void normalizePreset(PresetRecord&) override {}
    void noOpMapHook(std::vector<float>&, const PresetRecord&) override {}
    void requestPresetMenuRefresh() override {}
    void closeSoundMapWindow() override {}
    void markSoundModified() override {}
    float getParameterValue(int index, const PresetRecord& r) override { return table.getValue(index, r); }
    void setParameterValue(int index, PresetRecord* r, float value) override
    {
        // A null record writes into the held current record.
        table.setValue(index, value, r != nullptr ? *r : record);
    }
    PresetId getNextPresetId(PresetId id) override { return SoundMapLibrary::nextPresetId(tree, id); }
    void loadPresetById(PresetId id) override
    {
        // The object's own process lock is held while the load updates loaded, current and the
        // record.
        ProcessLockImpl::Hold hold(*this);
        loaded.push_back(id);
        current = id;
        const PresetAddress at = splitPresetId(id);
        // Stamps are index plus 1 over 100, so index 0 still gives a non-zero value. For example,
        // preset 0 in sub-bank 2 stamps 0.01 and 0.03.
        table.setValue(kPresetStampKey, static_cast<float>(at.preset + 1) / 100.0f, record);
        table.setValue(kSubBankStampKey, static_cast<float>(at.subBank + 1) / 100.0f, record);
    }
    std::string getPresetNameById(PresetId id) override { return SoundMapLibrary::presetName(tree, id); }
    std::string getBankNameById(PresetId id) override { return SoundMapLibrary::bankName(tree, id); }
    // The category is derived from the sub-bank's name through categoryOf.
    int getCategoryById(PresetId id) override { return categoryOf(SoundMapLibrary::subBankName(tree, id)); }
    StoragePaths* getStoragePaths() override { return &paths; }
    PresetId getCurrentPresetId() override { return current; }
    // Both paths are derived from the copied storage paths held in paths.
    std::string getPresetCachePath() override { return VstInstInterfaceWithSoundMap::presetCachePathFor(paths); }
    std::string getMapBackgroundPath(bool absolute) override
    {
        return VstInstInterfaceWithSoundMap::mapBackgroundPathFor(paths, absolute);
    }

    // Weighted keys, so the stamps show in the features.
    static constexpr int kPresetStampKey = param::PORTAMENTO;
    static constexpr int kSubBankStampKey = param::DETUNE_VOIES;

    ParamDescriptorTable table;
    PresetRecord record{};
    std::vector<PresetId> loaded;
    PresetId current = kNoPresetId;

private:
    // The object holds its own copy of the paths, so getStoragePaths points into this object. The
    // tree is only pointed to and must outlive it.
    StoragePaths paths;
    const PresetTree* tree;
};

} // namespace tarn::test
