/*
 * Answers the sound map's library questions from the preset tree. nextPresetId and placeOf read
 * the tree under the shared library lock. nextPresetId walks banks, sub-banks and presets in
 * order, placeOf turns a position into an id, and the name lookups split an id back into its
 * parts.
 */
#include "plugin/library/mapsupport/SoundMapLibrary.h"

#include "presets/library/PresetTree.h"

#include <algorithm>

namespace tarn {

namespace {
const char* const kErrorName = "Error";
}

PresetId SoundMapLibrary::nextPresetId(const PresetTree* tree, PresetId id)
{
    if (tree == nullptr)
        return kNoPresetId;
    PresetAddress at;
    // A negative id starts the walk at the very first position. Any other id resumes one preset
    // after its own place.
    if (id < 0)
        at = {0, 0, 0};
    else
    {
        at = splitPresetId(id);
        if (at.bank < 0)
            return kNoPresetId;
        ++at.preset;
    }
    LibraryLock::ReadGuard guard(PresetTree::libraryLock());
    const int banks = tree->getBankCount();
    while (at.bank < banks)
    {
        // Counts are capped at kPresetIdPartLimit so every id made here stays unaliased. Running
        // off a sub-bank moves to the next one, running off a bank moves to the next bank, and
        // each step restarts at preset 0.
        const int subBanks = std::min(tree->getSubBankCount(at.bank), kPresetIdPartLimit);
        if (at.subBank < subBanks)
        {
            const int presets = std::min(tree->getPresetCount(at.bank, at.subBank), kPresetIdPartLimit);
            if (at.preset < presets)
                return makePresetId(at.bank, at.subBank, at.preset);
            ++at.subBank;
        }
        else
        {
            ++at.bank;
            at.subBank = 0;
        }
        at.preset = 0;
    }
    return kNoPresetId;
}

PresetId SoundMapLibrary::placeOf(const PresetTree* tree, int bank, int subBank, int preset)
{
    if (tree == nullptr)
        return kNoPresetId;
    LibraryLock::ReadGuard guard(PresetTree::libraryLock());
    const Bank* b = tree->getBank(bank);
    const SubBank* s = b != nullptr ? b->getSubBank(subBank) : nullptr;
    const Preset* p = s != nullptr ? s->getPreset(preset) : nullptr;
    if (p == nullptr)
        return kNoPresetId;
    // Bank index getBankCount() is the aggregate bank past the real ones. Its entries give the id
    // of the place they were taken from.
    if (bank == tree->getBankCount())
        return makePresetId(p->sourceBank, p->sourceSubBank, p->sourcePreset);
    return makePresetId(bank, subBank, preset);
}

std::string SoundMapLibrary::presetName(const PresetTree* tree, PresetId id)
{
    const PresetAddress at = splitPresetId(id);
    // The tree is asked only for an id that splits into three non-negative parts.
    if (tree == nullptr || at.bank < 0)
        return kErrorName;
    return tree->getPresetName(at.bank, at.subBank, at.preset);
}

std::string SoundMapLibrary::bankName(const PresetTree* tree, PresetId id)
{
    const PresetAddress at = splitPresetId(id);
    if (tree == nullptr || at.bank < 0)
        return kErrorName;
    return tree->getBankName(at.bank);
}

std::string SoundMapLibrary::subBankName(const PresetTree* tree, PresetId id)
{
    const PresetAddress at = splitPresetId(id);
    if (tree == nullptr || at.bank < 0)
        return kErrorName;
    return tree->getSubBankName(at.bank, at.subBank);
}

} // namespace tarn
