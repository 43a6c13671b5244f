/*
 * Keeps the bank, sub-bank and preset indices together with the sizes of their lists. apply sets
 * them from a record's normalised positions, and the target methods turn MIDI numbers into
 * positions. wrapInto, refind, seek and moveWithin move them through the preset tree level by
 * level, recounting each list after the level above it has settled.
 */
#include "plugin/library/position/PresetPosition.h"

#include <cstring>

#include "plugin/library/position/IPresetLibraryView.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/params/WholeNumber.h"
#include "presets/library/Bank.h"
#include "presets/library/LibraryLock.h"
#include "presets/library/Preset.h"
#include "presets/library/PresetTree.h"

namespace tarn {

namespace {

int32_t banksIn(IPresetLibraryView* lists) { return lists != nullptr ? lists->bankCount() : 0; }

int32_t subBanksIn(IPresetLibraryView* lists, int32_t bank) { return lists != nullptr ? lists->subBankCount(bank) : 0; }

int32_t presetsIn(IPresetLibraryView* lists, int32_t bank, int32_t subBank)
{
    return lists != nullptr ? lists->presetCount(bank, subBank) : 0;
}

// A negative count from the tree is taken as an empty list.
int32_t countOf(int value) { return value < 0 ? 0 : value; }

} // namespace

void PresetPosition::apply(int32_t id, const PresetRecord& record, IPresetLibraryView* lists)
{
    // A change cascades downward. A bank change recounts and re-places the sub-bank and preset, a
    // sub-bank change re-places the preset, and a preset change moves only the preset index.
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
    // The count is asked of the view now rather than taken from presetCount, so a list that
    // changed size since the last apply still yields a move.
    const int32_t count = presetsIn(lists, bank, subBank);
    if (count <= 0 || program < 0)
        return false;
    const int32_t target = program < count ? program : count - 1;
    if (target == preset && count == presetCount)
        return false;
    // A position is the index times 1/count. For example, program 9 among 4 presets clamps to 3
    // and gives 0.75.
    position = static_cast<float>(target) * (1.0f / static_cast<float>(count));
    return true;
}

bool PresetPosition::listTarget(int32_t id, int32_t value, IPresetLibraryView* lists, float& position) const
{
    const int32_t count = id == param::BANK_SELECT ? banksIn(lists) : subBanksIn(lists, bank);
    if (count <= 0)
        return false;
    // The value counts from 1 and is clamped into the list: 0 or a negative value picks the first
    // entry, and too large a value picks the last.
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
    // An index of -1 or an empty list reads as 0.
    return count > 0 && index >= 0 ? static_cast<float>(index) / static_cast<float>(count) : 0.0f;
}

void PresetPosition::wrapInto(const PresetTree& tree, int32_t toBank, int32_t toSubBank, int32_t toPreset)
{
    const int32_t to[] = {toBank, toSubBank, toPreset};
    for (const Level level : kLevels)
    {
        recount(tree, level);
        // Each level is recounted under the index just set above it. An out-of-range target wraps:
        // past the end to 0, below 0 to the last entry.
        index(level) = wrapIndex(to[static_cast<int>(level)], count(level));
    }
}

void PresetPosition::refind(const PresetTree& tree, const char* bankKey, const char* subBankKey, const char* presetKey)
{
    const char* keys[] = {bankKey, subBankKey, presetKey};
    // Once a key is not found, every level below it is left with index -1 and count 0.
    bool above = true;
    for (const Level level : kLevels)
    {
        if (above)
            recount(tree, level);
        else
            count(level) = 0;
        index(level) = above ? indexNamed(tree, level, keys[static_cast<int>(level)]) : -1;
        above = index(level) >= 0;
    }
}

int32_t PresetPosition::wrapIndex(int32_t index, int32_t count)
{
    if (count <= 0)
        return 0;
    // Wraps by one turn only. With count 5, index 7 gives 0 and -3 gives 4.
    if (index >= count)
        return 0;
    if (index < 0)
        return count - 1;
    return index;
}

int32_t& PresetPosition::index(Level level)
{
    return level == Level::bank ? bank : level == Level::subBank ? subBank : preset;
}

int32_t PresetPosition::index(Level level) const
{
    return level == Level::bank ? bank : level == Level::subBank ? subBank : preset;
}

int32_t& PresetPosition::count(Level level)
{
    return level == Level::bank ? bankCount : level == Level::subBank ? subBankCount : presetCount;
}

std::string PresetPosition::nameAt(const PresetTree& tree, Level level) const
{
    switch (level)
    {
    case Level::bank: return tree.getBankName(bank);
    case Level::subBank: return tree.getSubBankName(bank, subBank);
    case Level::preset: break;
    }
    return tree.getPresetName(bank, subBank, preset);
}

int32_t PresetPosition::indexNamed(const PresetTree& tree, Level level, const char* key) const
{
    // Searches on a copy, so the caller's index and count stay untouched. The first entry whose
    // name matches the key exactly wins.
    PresetPosition at = *this;
    at.recount(tree, level);
    for (at.index(level) = 0; at.index(level) < at.count(level); ++at.index(level))
        if (std::strcmp(at.nameAt(tree, level).c_str(), key) == 0)
            return at.index(level);
    return -1;
}

void PresetPosition::recount(const PresetTree& tree, Level level)
{
    switch (level)
    {
    // The bank level counts the aggregate bank too, so index getBankCount() can be reached.
    case Level::bank: bankCount = countOf(tree.getBankCountWithAll()); break;
    case Level::subBank: subBankCount = countOf(tree.getSubBankCount(bank)); break;
    case Level::preset: presetCount = countOf(tree.getPresetCount(bank, subBank)); break;
    }
}

void PresetPosition::seek(const PresetTree& tree, Level level, const char* key)
{
    recount(tree, level);
    // A key that is not found leaves the index where it was, but the next level's count is still
    // refreshed.
    if (const int32_t found = indexNamed(tree, level, key); found >= 0)
        index(level) = found;
    if (level != Level::preset)
        recount(tree, static_cast<Level>(static_cast<int>(level) + 1));
}

void PresetPosition::moveWithin(const PresetTree& tree, Level level, int32_t to)
{
    // Indices below the moved level are kept while they still fit their new lists; otherwise they
    // are reset to 0.
    index(level) = wrapIndex(to, count(level));
    for (int below = static_cast<int>(level) + 1; below <= static_cast<int>(Level::preset); ++below)
    {
        const Level next = static_cast<Level>(below);
        recount(tree, next);
        if (index(next) >= count(next))
            index(next) = 0;
    }
}

bool PresetPosition::toSource(const PresetTree& tree)
{
    LibraryLock::ReadGuard guard(PresetTree::libraryLock());
    const Bank* b = tree.getBank(bank);
    const SubBank* s = b != nullptr ? b->getSubBank(subBank) : nullptr;
    const Preset* p = s != nullptr ? s->getPreset(preset) : nullptr;
    if (p == nullptr)
        return false;
    // Only an entry of the aggregate bank is redirected to its source. Any other existing preset
    // keeps its position, and false means the position holds no preset.
    if (bank == tree.getBankCount())
    {
        bank = p->sourceBank;
        subBank = p->sourceSubBank;
        preset = p->sourcePreset;
    }
    return true;
}

} // namespace tarn
