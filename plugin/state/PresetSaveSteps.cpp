/*
 * Carries out the library edits of one save on a shared placement and records, for each successful
 * create or rename, a closure that reverses it. ensure and createNew walk the placement's keys
 * level by level. create adds an entry through the tree and queues its deletion, and renameToKey
 * renames a stored entry and queues the rename back. The closures hold names rather than indexes,
 * and locate resolves them against the tree as it stands when undo runs. undo runs them newest
 * first, then writes back the starting placement and refinds its position.
 */
#include "plugin/state/PresetSaveSteps.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "plugin/library/VstInstPresetInterface.h"

using tarn::PresetPlacement;
using tarn::PresetPosition;
using Level = PresetSaveSteps::Level;

namespace {

constexpr std::size_t kKeySize = PresetPlacement::kKeySize;

// Only the indexes at and above the level are passed. Level::preset falls out of the switch to the
// final return, which also covers any other value.
int deleteAt(tarn::PresetTree& tree, Level level, const PresetPosition& entry)
{
    switch (level)
    {
    case Level::bank: return tree.deleteBank(entry.bank);
    case Level::subBank: return tree.deleteSubBank(entry.bank, entry.subBank);
    case Level::preset: break;
    }
    return tree.deletePreset(entry.bank, entry.subBank, entry.preset);
}

} // namespace

void PresetSaveSteps::setText(char* target, const std::string& text)
{
    tarn::VstInstPresetInterface::copyName(target, kKeySize, text);
}

// The result indexes the three-element Names array and the level tables, so each Level must map to
// 0 to 2.
std::size_t PresetSaveSteps::slot(Level level) { return static_cast<std::size_t>(level); }

PresetSaveSteps::PresetSaveSteps(tarn::PresetTree& t, PresetPlacement& a, tarn::PresetTree::PresetContent c)
    : tree(t), at(a), start(a), content(std::move(c))
{}

char* PresetSaveSteps::keyOf(PresetPlacement& a, Level level)
{
    return level == Level::bank ? a.bankKey : level == Level::subBank ? a.subBankKey : a.presetKey;
}

char* PresetSaveSteps::shownOf(PresetPlacement& a, Level level)
{
    return level == Level::bank ? a.loadedBankName : level == Level::subBank ? a.loadedSubBankName : a.loadedPresetName;
}

int PresetSaveSteps::renameAt(tarn::PresetTree& t, Level level, const std::string& name, const PresetPosition& entry,
                              const tarn::PresetTree::PresetContent& sound)
{
    switch (level)
    {
    case Level::bank: return t.renameBank(name, entry.bank, entry.subBank, entry.preset, sound);
    case Level::subBank: return t.renameSubBank(name, entry.bank, entry.subBank, entry.preset, sound);
    case Level::preset: break;
    }
    return t.renamePreset(name, entry.bank, entry.subBank, entry.preset, sound);
}

int PresetSaveSteps::ensure(Level level)
{
    PresetPosition& p = at.position;
    // Without the entry the save would go to the position's old one.
    if (p.indexNamed(tree, level, keyOf(at, level)) < 0)
    {
        // create takes the name by reference and the tree may write a different one back
        // (createNew relies on it filling an empty one), so the key is refreshed from it.
        std::string name = keyOf(at, level);
        if (const int r = create(level, name, true); r != 0)
            return r;
        setText(keyOf(at, level), name);
        createdNamed = true;
    }
    p.seek(tree, level, keyOf(at, level));
    // Copies the whole kKeySize buffer, so the shown name matches the key byte for byte,
    // terminator included.
    std::memcpy(shownOf(at, level), keyOf(at, level), kKeySize);
    return 0;
}

int PresetSaveSteps::createNew(Level level)
{
    std::string name;
    if (const int r = create(level, name, false); r != 0)
        return r;
    setText(keyOf(at, level), name);
    PresetPosition& p = at.position;
    p.seek(tree, level, keyOf(at, level));
    // Each level below the new entry is reset to index 0 and its key taken from the name there, so
    // after a new bank the sub-bank and preset keys name that bank's first entries. For
    // Level::preset the loop runs zero times.
    for (std::size_t below = slot(level) + 1; below < std::size(PresetPosition::kLevels); ++below)
    {
        const Level next = PresetPosition::kLevels[below];
        p.index(next) = 0;
        setText(keyOf(at, next), p.nameAt(tree, next));
        p.seek(tree, next, keyOf(at, next));
    }
    return 0;
}

int PresetSaveSteps::create(Level level, std::string& name, bool keysBelow)
{
    const PresetPosition& p = at.position;
    // With keysBelow, a new bank or sub-bank gets its first children named by the current keys;
    // otherwise empty names are passed and the tree chooses.
    const std::string subBankName = keysBelow ? at.subBankKey : "";
    const std::string presetName = keysBelow ? at.presetKey : "";
    int r = 0;
    switch (level)
    {
    case Level::bank: r = tree.createBank(name, subBankName, presetName, content); break;
    case Level::subBank: r = tree.createSubBank(name, presetName, p.bank, content); break;
    case Level::preset: r = tree.createPreset(name, p.bank, p.subBank, content); break;
    }
    if (r != 0)
        return r;
    // The keys are recorded with the created level replaced by its final name, so the undo can
    // find this entry after later steps shift indexes. The closure holds the tree by reference, so
    // it must not run after the tree is gone.
    Names names{at.bankKey, at.subBankKey, at.presetKey};
    names[slot(level)] = name;
    steps.push_back([&t = tree, level, names] {
        PresetPosition found;
        if (locate(t, level, names, found))
            deleteAt(t, level, found);
    });
    return 0;
}

int PresetSaveSteps::renameToKey(Level level, const PresetPosition& entry)
{
    const std::string old = entry.nameAt(tree, level);
    const std::string renamed = keyOf(at, level);
    // An unchanged name adds no step, so undo has nothing to reverse at this level.
    if (old == renamed)
        return 0;
    if (const int r = renameAt(tree, level, renamed, entry); r != 0)
        return r;
    // The names are read from entry as the tree now stands, with the renamed level forced to the
    // new name, so undo can locate the entry and rename it back to old.
    Names names;
    for (const Level each : PresetPosition::kLevels)
        names[slot(each)] = entry.nameAt(tree, each);
    names[slot(level)] = renamed;
    steps.push_back([&t = tree, level, names, old] {
        PresetPosition found;
        if (locate(t, level, names, found))
            renameAt(t, level, old, found);
    });
    return 0;
}

void PresetSaveSteps::undo()
{
    // Newest first: a later step may act on an entry an earlier one made, so undoing in creation
    // order could fail to locate it.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        (*step)();
    at = start;
    // The restored indexes may be stale after the undone edits, so the position is refound by the
    // keys.
    at.position.refind(tree, at.bankKey, at.subBankKey, at.presetKey);
}

bool PresetSaveSteps::locate(const tarn::PresetTree& tree, Level level, const Names& names, PresetPosition& found)
{
    // Resolves top-down, each level looked up under the one above. Once a level is -1, every level
    // below stays -1. Example: for level preset, with the bank found at 2 and the sub-bank
    // missing, subBank and preset are both -1 and the result is false.
    found.bank = tree.findBank(names[slot(Level::bank)]);
    for (std::size_t below = 1; below <= slot(level); ++below)
    {
        const Level next = PresetPosition::kLevels[below];
        found.index(next) = found.index(PresetPosition::kLevels[below - 1]) >= 0
                                ? found.indexNamed(tree, next, names[below].c_str())
                                : -1;
    }
    return found.index(level) >= 0;
}
