#pragma once

#include "plugin/library/mapsupport/SoundMapSupportImpl.h"
#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/ParamId.h"
#include "presets/files/StoragePaths.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarn::test {

// Portamento: continuous, host-visible, weight 6 in a preset's features.
inline constexpr int kPortamento = param::PORTAMENTO;

// A sound-map interface over presets held in memory and the real descriptor
// table (179 parameters with their weights, stepped flags and host names),
// recording what the sound map does to it: loads with the process-lock count
// at each, whole-record replacements, live parameter changes. Its files go
// to the data folder of the given StoragePaths record.
class FakeSoundMap : public SoundMapSupportImpl
{
public:
    struct Preset
    {
        PresetId id;
        std::string name;
        std::string bankName;
        int category;
        PresetRecord record;
    };

    explicit FakeSoundMap(const StoragePaths* storagePaths = nullptr);

    // A preset after the others (bank 0, sub-bank 0), its record the default
    // one with its name; returns it for its values to be set.
    Preset& addPreset(const std::string& name, int category = 0, const std::string& bankName = "Factory");
    // Parameter `key` of a stored preset's record.
    void setValue(Preset& preset, int key, float value) const { table.setValue(key, value, preset.record); }

    int getNextParameter(int index) override { return table.nextKey(index); }
    float getParameterWeight(int index) override;
    bool isParameterMorphable(int index) override;
    bool isParameterStepped(int index) override;
    PresetRecord getDefaultPreset() override;
    PresetRecord getCurrentPreset() override { return current; }
    void setCurrentPreset(const PresetRecord& record) override;
    void normalizePreset(PresetRecord& record) override;
    void noOpMapHook(std::vector<float>&, const PresetRecord&) override {}
    void requestPresetMenuRefresh() override { ++menuRefreshes; }
    void closeSoundMapWindow() override;
    void markSoundModified() override { calls.push_back("modified"); }
    float getParameterValue(int index, const PresetRecord& record) override { return table.getValue(index, record); }
    void setParameterValue(int index, PresetRecord* record, float value) override;
    PresetId getNextPresetId(PresetId id) override;
    void loadPresetById(PresetId id) override;
    std::string getPresetNameById(PresetId id) override;
    std::string getBankNameById(PresetId id) override;
    int getCategoryById(PresetId id) override;
    std::string getPresetCachePath() override;
    std::string getMapBackgroundPath(bool absolute) override;
    const StoragePaths* getStoragePaths() override { return paths; }
    PresetId getCurrentPresetId() override { return currentId; }

    ParamDescriptorTable table;
    std::vector<Preset> presets;
    PresetRecord current{};
    PresetId currentId = kNoPresetId;

    // Called after each load, with the id (may throw or change weights).
    std::function<void(PresetId)> onLoad;
    std::vector<PresetId> loads;
    std::vector<int32_t> lockCountAtLoad;
    std::vector<int32_t> lockCountAtSetCurrent;
    std::vector<std::pair<int, float>> liveChanges;
    int menuRefreshes = 0;
    // "set" for each setCurrentPreset, "modified" for each markSoundModified.
    std::vector<std::string> calls;
    int closeRequests = 0;
    // Called on each close request (a window would delete the browser).
    std::function<void()> onClose;

private:
    const Preset* find(PresetId id) const;

    const StoragePaths* paths;
};

} // namespace tarn::test
