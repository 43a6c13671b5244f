// The edits one save makes to the library, each noted with its undo: the
// entries the working placement's keys name, created where their lists lack
// them (a new one, named by the library, for a save-as request), and the
// renames of the stored entries to the keys. The placement's position moves
// to each entry a step makes current. undo() takes the steps back in reverse
// order, each finding its entry by the names it has after the step, and
// returns the placement to where it started. Each step answers the tree's
// result: 0 on success.
// Threads: the thread that saves, under the library's file lock.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "plugin/library/position/PresetPlacement.h"
#include "presets/library/PresetTree.h"

class PresetSaveSteps
{
public:
    using Level = tarn::PresetPosition::Level;

    // `content` fills the preset each created entry appears with.
    PresetSaveSteps(tarn::PresetTree& tree, tarn::PresetPlacement& at, tarn::PresetTree::PresetContent content);

    // Moves to the entry that the key at `level` names, creating it (with the
    // keys below as its first entries) when its list lacks it.
    int ensure(Level level);
    // Whether ensure created an entry the keys named.
    bool createdNamedEntry() const { return createdNamed; }
    // Creates a new entry at `level` under the position and moves to it and
    // to the first entries below it, taking their names as the keys.
    int createNew(Level level);
    // Renames the entry at `level` of `entry` (a place in the folder store) to
    // the key there, when its name differs.
    int renameToKey(Level level, const tarn::PresetPosition& entry);
    void undo();

    // The placement's key and shown name at `level`.
    static char* keyOf(tarn::PresetPlacement& at, Level level);
    static char* shownOf(tarn::PresetPlacement& at, Level level);
    // Writes `text` into a key or shown name, cut to the key's size.
    static void setText(char* target, const std::string& text);
    // The index of `level` in what is kept per level.
    static std::size_t slot(Level level);
    // Renames the entry at `level` of `entry`; with `sound`, writing the
    // sound of `entry`'s preset in the same change.
    static int renameAt(tarn::PresetTree& tree, Level level, const std::string& name, const tarn::PresetPosition& entry,
                        const tarn::PresetTree::PresetContent& sound = {});

private:
    // An entry's names by level (those below its own unused).
    using Names = std::array<std::string, 3>;
    // Creates the entry `name` at `level` under the position, its first
    // entries below named by the keys or by the library, and notes its undo.
    int create(Level level, std::string& name, bool keysBelow);
    // Finds the entry at `level` of `names` in the library as it now is
    // (a bank among the real ones).
    static bool locate(const tarn::PresetTree& tree, Level level, const Names& names, tarn::PresetPosition& found);

    tarn::PresetTree& tree;
    tarn::PresetPlacement& at;
    const tarn::PresetPlacement start;
    const tarn::PresetTree::PresetContent content;
    std::vector<std::function<void()>> steps;
    bool createdNamed = false;
};
