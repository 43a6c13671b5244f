/*
 * Serves the sound-map interface from presets held in memory: addPreset appends entries with ids
 * taken from their positions, find looks them up one by one for names, banks, categories and
 * loads, and parameter queries go to the descriptor table. Loads, whole-record replacements and
 * live changes are logged in public vectors, with the process-lock count at each, so a test can
 * check what the sound map called and under how many locks.
 */
#include "tests/support/soundmap/FakeSoundMap.h"

#include "plugin/library/VstInstInterfaceWithSoundMap.h"

#include <cstring>

namespace tarn::test {

FakeSoundMap::FakeSoundMap(const StoragePaths* storagePaths) : paths(storagePaths)
{
    // The table is built before anything reads it, and the current record starts as the default
    // preset.
    table.build();
    initDefaultPreset(current);
}

FakeSoundMap::Preset& FakeSoundMap::addPreset(const std::string& name, int category, const std::string& bankName)
{
    // The id comes from the list position: the third preset added gets makePresetId(0, 0, 2), so
    // ids stay distinct while presets are only appended.
    Preset preset{makePresetId(0, 0, static_cast<int>(presets.size())), name, bankName, category, {}};
    initDefaultPreset(preset.record);
    // A name longer than the record's field is cut to its size minus one byte.
    std::strncpy(preset.record.name, name.c_str(), sizeof preset.record.name - 1);
    presets.push_back(preset);
    // The reference holds only until the next addPreset, which may reallocate the vector.
    return presets.back();
}

const FakeSoundMap::Preset* FakeSoundMap::find(PresetId id) const
{
    for (const Preset& p : presets)
        if (p.id == id)
            return &p;
    return nullptr;
}

float FakeSoundMap::getParameterWeight(int index)
{
    ParamDescriptor row;
    // An index the table does not describe has weight 0 and, below, is neither morphable nor
    // stepped.
    return table.getDescriptor(index, row) ? row.weight : 0.0f;
}

bool FakeSoundMap::isParameterMorphable(int index)
{
    ParamDescriptor row;
    return table.getDescriptor(index, row) && row.hostName != nullptr;
}

bool FakeSoundMap::isParameterStepped(int index)
{
    ParamDescriptor row;
    return table.getDescriptor(index, row) && row.continuous == 0;
}

PresetRecord FakeSoundMap::getDefaultPreset()
{
    PresetRecord record{};
    initDefaultPreset(record);
    return record;
}

void FakeSoundMap::setCurrentPreset(const PresetRecord& record)
{
    // The lock count is logged before the record is replaced.
    lockCountAtSetCurrent.push_back(getCount());
    calls.push_back("set");
    current = record;
}

void FakeSoundMap::normalizePreset(PresetRecord& record) { normalizePresetRecord(record); }

void FakeSoundMap::setParameterValue(int index, PresetRecord* record, float value)
{
    // A given record is changed alone and not logged; null means the live current preset, which is
    // logged in liveChanges.
    if (record != nullptr)
    {
        table.setValue(index, value, *record);
        return;
    }
    liveChanges.emplace_back(index, value);
    table.setValue(index, value, current);
}

PresetId FakeSoundMap::getNextPresetId(PresetId id)
{
    // A negative id starts the walk at the first preset; the last preset or an unknown id gives
    // kNoPresetId.
    if (id < 0)
        return presets.empty() ? kNoPresetId : presets.front().id;
    for (std::size_t i = 0; i + 1 < presets.size(); ++i)
        if (presets[i].id == id)
            return presets[i + 1].id;
    return kNoPresetId;
}

void FakeSoundMap::loadPresetById(PresetId id)
{
    ProcessLockImpl::Hold hold(*this);
    loads.push_back(id);
    lockCountAtLoad.push_back(getCount());
    // An unknown id is still logged and still reaches onLoad, but leaves the current record and id
    // as they were.
    if (const Preset* p = find(id))
    {
        current = p->record;
        currentId = id;
    }
    if (onLoad)
        onLoad(id);
}

std::string FakeSoundMap::getPresetNameById(PresetId id)
{
    const Preset* p = find(id);
    // An unknown id gives "Error" for its name and bank and category 0.
    return p != nullptr ? p->name : "Error";
}

std::string FakeSoundMap::getBankNameById(PresetId id)
{
    const Preset* p = find(id);
    return p != nullptr ? p->bankName : "Error";
}

int FakeSoundMap::getCategoryById(PresetId id)
{
    const Preset* p = find(id);
    return p != nullptr ? p->category : 0;
}

std::string FakeSoundMap::getPresetCachePath()
{
    // Without storage paths both file paths are empty strings.
    return paths != nullptr ? VstInstInterfaceWithSoundMap::presetCachePathFor(*paths) : std::string();
}

std::string FakeSoundMap::getMapBackgroundPath(bool absolute)
{
    return paths != nullptr ? VstInstInterfaceWithSoundMap::mapBackgroundPathFor(*paths, absolute) : std::string();
}

void FakeSoundMap::closeSoundMapWindow()
{
    // Counted even when no onClose handler is set.
    ++closeRequests;
    if (onClose)
        onClose();
}

} // namespace tarn::test
