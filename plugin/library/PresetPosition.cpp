#include "plugin/library/PresetPosition.h"

#include "plugin/library/IPresetLibraryView.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/params/WholeNumber.h"

namespace tarn {

int32_t PresetPosition::readBankCount() { return library != nullptr ? library->bankCount() : 0; }

int32_t PresetPosition::readSubBankCount(int32_t forBank)
{
    return library != nullptr ? library->subBankCount(forBank) : 0;
}

int32_t PresetPosition::readPresetCount(int32_t forBank, int32_t forSubBank)
{
    return library != nullptr ? library->presetCount(forBank, forSubBank) : 0;
}

void PresetPosition::apply(int32_t id, const PresetRecord& record)
{
    if (id < param::BANK_SELECT || id > param::PRESET_SELECT)
        return;
    if (id == param::BANK_SELECT)
    {
        bankCount = readBankCount();
        bank = positionIndex(bankCount, record.bankPosition);
        subBankCount = readSubBankCount(bank);
    }
    if (id <= param::SUB_BANK_SELECT)
    {
        subBank = positionIndex(subBankCount, record.subBankPosition);
        presetCount = readPresetCount(bank, subBank);
    }
    preset = positionIndex(presetCount, record.presetPosition);
}

bool PresetPosition::programTarget(int32_t program, float& position)
{
    const int32_t count = readPresetCount(bank, subBank);
    if (count <= 0 || program < 0)
        return false;
    const int32_t target = program < count ? program : count - 1;
    if (target == preset && count == presetCount)
        return false;
    position = static_cast<float>(target) * (1.0f / static_cast<float>(count));
    return true;
}

bool PresetPosition::listTarget(int32_t id, int32_t value, float& position)
{
    const int32_t count = id == param::BANK_SELECT ? readBankCount() : readSubBankCount(bank);
    if (count <= 0)
        return false;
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

} // namespace tarn
