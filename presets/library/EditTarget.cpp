/*
 * Remembers the names of the entry that a caller's indices point to, so that after the lists are
 * read again the same entry can be found by name and the caller's indices rewritten through the
 * stored pointers. noteNames must run before refind, because refind relies only on the `valid`
 * flag and the names saved there. Both take the library lock shared while they look at the tree.
 */
#include "presets/library/EditTarget.h"

#include "presets/library/PresetTree.h"

namespace tarn {

EditTarget::EditTarget(int* b, int* s, int* p) : bank(b), subBank(s), preset(p) {}

void EditTarget::noteNames(const PresetTree& tree)
{
    LibraryLock::ReadGuard guard(PresetTree::libraryLock());
    valid = false;
    if (bank == nullptr)
        return;
    // Only the bank index is range-checked here; an out-of-range sub-bank index gives null from
    // getSubBank.
    const Bank* b = *bank >= 0 && *bank < tree.getBankCount() ? tree.getBank(*bank) : nullptr;
    const SubBank* s = b != nullptr && subBank != nullptr ? b->getSubBank(*subBank) : nullptr;
    const Preset* p = s != nullptr && preset != nullptr ? s->getPreset(*preset) : nullptr;
    // Each level the caller names must resolve; a level left null is not required, so
    // EditTarget(&b) is valid whenever bank b exists.
    valid = b != nullptr && (subBank == nullptr || s != nullptr) && (preset == nullptr || p != nullptr);
    if (!valid)
        return;
    bankName = b->getName();
    subBankName = s != nullptr ? s->getName() : std::string();
    presetName = p != nullptr ? p->getName() : std::string();
}

bool EditTarget::refind(const PresetTree& tree) const
{
    if (bank == nullptr)
        return true;
    if (!valid)
        return false;
    LibraryLock::ReadGuard guard(PresetTree::libraryLock());
    const int b = tree.findBank(bankName);
    const Bank* found = b >= 0 ? tree.getBank(b) : nullptr;
    if (found == nullptr)
        return false;
    int s = -1;
    if (subBank != nullptr)
    {
        // The first match wins, so duplicate names resolve to the lowest index: with sub-banks
        // "A", "B", "A" and the noted name "A", s becomes 0.
        for (int i = 0; i < found->getSubBankCount() && s < 0; ++i)
            if (found->getSubBank(i)->getName() == subBankName)
                s = i;
        if (s < 0)
            return false;
    }
    int p = -1;
    if (preset != nullptr)
    {
        const SubBank* owner = found->getSubBank(s);
        for (int i = 0; i < owner->getPresetCount() && p < 0; ++i)
            if (owner->getPreset(i)->getName() == presetName)
                p = i;
        if (p < 0)
            return false;
    }
    *bank = b;
    // The indices are written only after every named level was found, so a failed refind leaves
    // the caller's indices as they were.
    if (subBank != nullptr)
        *subBank = s;
    if (preset != nullptr)
        *preset = p;
    return true;
}

} // namespace tarn
