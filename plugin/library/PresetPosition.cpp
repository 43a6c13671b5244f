/*
 * Tracks the selected bank, sub-bank and preset as indices with their counts, read from an
 * IPresetLibraryView or a PresetTree. apply passes a changed position parameter down the levels,
 * and fraction turns an index into the parameter value index / count. programTarget and listTarget
 * turn MIDI requests into such values. wrapInto and refind rebuild all three levels after a step
 * or after the tree changed, reading each level's count only once the index above it is settled.
 */
#include "plugin/library/PresetPosition.h"

#include <cstring>

#include "plugin/library/IPresetLibraryView.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/params/WholeNumber.h"
#include "presets/library/PresetTree.h"

namespace tarn {

namespace {

int32_t banksIn(IPresetLibraryView* lists) { return lists != nullptr ? lists->bankCount() : 0; }

int32_t subBanksIn(IPresetLibraryView* lists, int32_t bank) { return lists != nullptr ? lists->subBankCount(bank) : 0; }

int32_t presetsIn(IPresetLibraryView* lists, int32_t bank, int32_t subBank)
{
    return lists != nullptr ? lists->presetCount(bank, subBank) : 0;
}

// Tree counts can be negative; they are treated as empty so that the index helpers see 0.
int32_t countOf(int value) { return value < 0 ? 0 : value; }

// The first index below `count` whose name equals `key`; -1 when none does.
template <typename NameAt>
int32_t indexNamed(int32_t count, const char* key, NameAt nameAt)
{
    for (int32_t index = 0; index < count; ++index)
        if (std::strcmp(nameAt(index).c_str(), key) == 0)
            return index;
    return -1;
}

} // namespace

void PresetPosition::apply(int32_t id, const PresetRecord& record, IPresetLibraryView* lists)
{
    // The three ids form an ordered range with bank first, so a single comparison per level
    // decides how far down the update starts.
    if (id < param::BANK_SELECT || id > param::PRESET_SELECT)
        return;
    if (id == param::BANK_SELECT)
    {
        bankCount = banksIn(lists);
        bank = positionIndex(bankCount, record.bankPosition);
        subBankCount = subBanksIn(lists, bank);
    }
    if (id <= param::SUB_BANK_SELECT)
    {
        subBank = positionIndex(subBankCount, record.subBankPosition);
        presetCount = presetsIn(lists, bank, subBank);
    }
    preset = positionIndex(presetCount, record.presetPosition);
}

bool PresetPosition::programTarget(int32_t program, IPresetLibraryView* lists, float& position) const
{
    const int32_t count = presetsIn(lists, bank, subBank);
    if (count <= 0 || program < 0)
        return false;
    const int32_t target = program < count ? program : count - 1;
    // This returns false only when the preset is current and the count is unchanged; if the count
    // changed, the same index maps to a new fraction. Example: count 8 and program 10 give target
    // 7 and position 0.875.
    if (target == preset && count == presetCount)
        return false;
    position = static_cast<float>(target) * (1.0f / static_cast<float>(count));
    return true;
}

bool PresetPosition::listTarget(int32_t id, int32_t value, IPresetLibraryView* lists, float& position) const
{
    const int32_t count = id == param::BANK_SELECT ? banksIn(lists) : subBanksIn(lists, bank);
    if (count <= 0)
        return false;
    // Controller value 1 selects index 0. Values past the end clamp to the last entry, and values
    // of 0 or less clamp to the first. Example: with 4 banks, value 3 gives index 2 and position
    // 0.5.
    int32_t target = value - 1;
    if (target > count - 1)
        target = count - 1;
    if (target < 0)
        target = 0;
    const int32_t current = id == param::BANK_SELECT ? bank : subBank;
    if (target == current)
        return false;
    position = static_cast<float>(target) * (1.0f / static_cast<float>(count));
    return true;
}

float PresetPosition::fraction(int32_t id) const
{
    int32_t index = 0;
    int32_t count = 0;
    switch (id)
    {
    case param::BANK_SELECT:
        index = bank;
        count = bankCount;
        break;
    case param::SUB_BANK_SELECT:
        index = subBank;
        count = subBankCount;
        break;
    case param::PRESET_SELECT:
        index = preset;
        count = presetCount;
        break;
    default: return 0.0f;
    }
    // An index of -1 left by refind, or an empty level, reads as 0.
    return count > 0 && index >= 0 ? static_cast<float>(index) / static_cast<float>(count) : 0.0f;
}

void PresetPosition::wrapInto(const PresetTree& tree, int32_t toBank, int32_t toSubBank, int32_t toPreset)
{
    bankCount = countOf(tree.getBankCountWithAll());
    bank = wrapIndex(toBank, bankCount);
    subBankCount = countOf(tree.getSubBankCount(bank));
    subBank = wrapIndex(toSubBank, subBankCount);
    presetCount = countOf(tree.getPresetCount(bank, subBank));
    preset = wrapIndex(toPreset, presetCount);
}

void PresetPosition::refind(const PresetTree& tree, const char* bankKey, const char* subBankKey, const char* presetKey)
{
    bankCount = countOf(tree.getBankCountWithAll());
    // When a name is no longer found, the index is -1, and every level below gets count 0 and
    // index -1.
    bank = indexNamed(bankCount, bankKey, [&](int32_t i) { return tree.getBankName(i); });
    subBankCount = bank >= 0 ? countOf(tree.getSubBankCount(bank)) : 0;
    subBank =
        bank >= 0 ? indexNamed(subBankCount, subBankKey, [&](int32_t i) { return tree.getSubBankName(bank, i); }) : -1;
    presetCount = subBank >= 0 ? countOf(tree.getPresetCount(bank, subBank)) : 0;
    preset = subBank >= 0
                 ? indexNamed(presetCount, presetKey, [&](int32_t i) { return tree.getPresetName(bank, subBank, i); })
                 : -1;
}

// Steps wrap around: with count 5, index 5 becomes 0 and -1 becomes 4. An empty level gives 0.
int32_t PresetPosition::wrapIndex(int32_t index, int32_t count)
{
    if (count <= 0)
        return 0;
    if (index >= count)
        return 0;
    if (index < 0)
        return count - 1;
    return index;
}

} // namespace tarn
