// A place in the preset library: the bank, sub-bank and preset indices with
// the counts of their lists. The preset interface holds the instance's one
// current position; loads, selections and saves work on a copy and hand back
// the position they arrived at. In the record the position is kept as index /
// count fractions (the position parameters BANK_SELECT, SUB_BANK_SELECT,
// PRESET_SELECT), read into the position here; MIDI program, bank and
// sub-bank requests are answered from it.
// Threads: whichever thread works on the copy; the current position is
// written under the library's exclusive lock or the process lock.
#pragma once

#include <cstdint>
#include <string>

namespace tarn {

class IPresetLibraryView;
class PresetTree;
struct PresetRecord;

class PresetPosition
{
public:
    // Derives the indices from the record's positions, from the bank, the
    // sub-bank or only the preset down (by which position parameter `id` is);
    // counts are read again from `lists` on the way (none: an empty library).
    // Any other id does nothing.
    void apply(int32_t id, const PresetRecord& record, IPresetLibraryView* lists);

    // The record value that selects program `program` of the current sub-bank
    // (the last one for a number past the end). False when nothing is to
    // change: an empty sub-bank or the preset already current.
    bool programTarget(int32_t program, IPresetLibraryView* lists, float& position) const;
    // The same for MIDI bank select (120) and sub-bank select (121) with the
    // controller value (value 1 is the first entry).
    bool listTarget(int32_t id, int32_t value, IPresetLibraryView* lists, float& position) const;

    // index / count for a position parameter; 0 for an empty list, an
    // entry that is gone (-1) or any other id.
    float fraction(int32_t id) const;

    // Moves to (bank, subBank, preset), each wrapped into the tree's lists,
    // which are counted again on the way.
    void wrapInto(const PresetTree& tree, int32_t toBank, int32_t toSubBank, int32_t toPreset);
    // Follows the entries by name after the library's lists changed: the
    // first entry of each list whose name equals its key becomes current.
    // An entry whose name is gone leaves -1 there and below (with counts of
    // 0 below it): the position then names no entry, so nothing acts on
    // whatever took the old index. The counts are read again.
    void refind(const PresetTree& tree, const char* bankKey, const char* subBankKey, const char* presetKey);

    // Wraps an index into 0..count-1: at or past the count 0, negative
    // count-1 (0 when the list is empty).
    static int32_t wrapIndex(int32_t index, int32_t count);

    // The three lists a position indexes, from the top.
    enum class Level
    {
        bank,
        subBank,
        preset
    };
    static constexpr Level kLevels[] = {Level::bank, Level::subBank, Level::preset};

    // The index and the count of the list at `level`.
    int32_t& index(Level level);
    int32_t index(Level level) const;
    int32_t& count(Level level);

    // The name of the entry at `level` of the position.
    std::string nameAt(const PresetTree& tree, Level level) const;
    // The first index of the list at `level` (the banks with the aggregate
    // bank, the position's bank's sub-banks, its sub-bank's presets) whose
    // name equals `key`; -1 when none does.
    int32_t indexNamed(const PresetTree& tree, Level level, const char* key) const;
    // Counts the list at `level` again (0 under an entry that is gone).
    void recount(const PresetTree& tree, Level level);
    // Moves to the entry named `key` in the list at `level`, counting that
    // list and the one below it again; the index stays where it is when no
    // entry has the name.
    void seek(const PresetTree& tree, Level level, const char* key);
    // Moves the index at `level` to `to`, wrapped into its list as last
    // counted; the lists below are counted again, and an index past its
    // list's new end goes to 0.
    void moveWithin(const PresetTree& tree, Level level, int32_t to);
    // Moves from an entry of the aggregate bank to its source, the place in
    // the folder store where its preset lives; any other entry stays. False,
    // unmoved, when the position names no preset.
    bool toSource(const PresetTree& tree);

    int32_t bank = 0;
    int32_t subBank = 0;
    int32_t preset = 0;
    int32_t bankCount = 0;
    int32_t subBankCount = 0;
    int32_t presetCount = 0;
};

} // namespace tarn
