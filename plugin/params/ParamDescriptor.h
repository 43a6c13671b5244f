#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

struct PresetRecord;

// One parameter: where its value lives in the PresetRecord, the identifier it
// has in text presets, the names shown by the editor and the host, its weight
// in the sound map and its behaviour flags. A plain value type; rows are
// copied whole by the table's lookups.
//
// Threads: a row is immutable once its table is built; any thread may read it.
// getValue and setValue are single 32-bit float accesses in the record.
struct ParamDescriptor
{
    // Byte offset of the modulation matrix in the record and size of one slot.
    static constexpr int kMatrixOffset = 192;
    static constexpr int kMatrixSlotSize = 12;

    int16_t index = -1;                // key: 0-47 host, 100-234 internal
    const char* idString = nullptr;    // text-preset identifier
    const char* displayName = nullptr; // editor name
    int32_t recordOffset = -1;         // float's byte offset; -1 for matrix cells and curves
    const char* hostName = nullptr;    // name reported to the host (keys 0-47)
    int16_t slot = -1;                 // matrix slot 0-7, curve number 1-4, else -1
    int32_t cellOffset = -1;           // 0 destination, 4 source, 8 amount; else -1
    float stepCount = 1.0f;            // largest value of a whole-number parameter
    float weight = 0.0f;               // sound-map feature weight, 0 = unused
    uint8_t learnable = 0;             // MIDI learn may assign it
    uint8_t isCurve = 0;               // stands for a whole motion curve
    uint8_t continuous = 1;            // 0: stepped, never interpolated
    uint8_t encodedInText = 0;         // written as four integer lines in text presets

    // Byte offset of the row's float in the record, or -1 for a curve row.
    int valueOffset() const;

    // The stored value; 0.0 for a curve row.
    float getValue(const PresetRecord& record) const;

    // Stores the value; a curve row ignores it.
    void setValue(float value, PresetRecord& record) const;

    // Bounded copies into `text` of `size` bytes (always terminated when size > 0).
    // A null text copies as the empty text.
    void copyIdString(char* text, std::size_t size) const;
    void copyDisplayName(char* text, std::size_t size) const;
    // The host name, or "param <key>" when the row has none.
    void copyName(char* text, std::size_t size) const;
};

} // namespace tarn
