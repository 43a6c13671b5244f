// The current bank, sub-bank and preset of the library, kept as indices with
// their counts and, in the record, as index / count fractions (the position
// parameters BANK_SELECT, SUB_BANK_SELECT, PRESET_SELECT). Also answers MIDI program, bank and sub-bank requests.
// Threads: the thread that changes a position parameter; not locked.
#pragma once

#include <cstdint>

namespace tarn {

class IPresetLibraryView;
struct PresetRecord;

class PresetPosition
{
public:
    // No library: every count is 0 and nothing loads.
    void setLibrary(IPresetLibraryView* view) { library = view; }
    IPresetLibraryView* getLibrary() const { return library; }

    // Derives the indices from the record's positions, from the bank, the
    // sub-bank or only the preset down (by which position parameter `id` is);
    // counts are read again on the way. Any other id does nothing.
    void apply(int32_t id, const PresetRecord& record);

    // The record value that selects program `program` of the current sub-bank
    // (the last one for a number past the end). False when nothing is to
    // change: an empty sub-bank or the preset already current.
    bool programTarget(int32_t program, float& position);
    // The same for MIDI bank select (120) and sub-bank select (121) with the
    // controller value (value 1 is the first entry).
    bool listTarget(int32_t id, int32_t value, float& position);

    int32_t bank = 0;
    int32_t subBank = 0;
    int32_t preset = 0;
    int32_t bankCount = 0;
    int32_t subBankCount = 0;
    int32_t presetCount = 0;

private:
    int32_t readBankCount();
    int32_t readSubBankCount(int32_t forBank);
    int32_t readPresetCount(int32_t forBank, int32_t forSubBank);

    IPresetLibraryView* library = nullptr;
};

} // namespace tarn
