// One preset on the sound map: its library address, instrument type, map
// position and names. A plain value record, copied by value; the map view's
// list of them is filled once and never resized while buttons, list rows and
// snapshot slots point into it.
// Threads: any; no shared state.
#pragma once

#include "plugin/library/mapsupport/PresetId.h"

#include <cstdint>
#include <string>

namespace tarn {

struct PresetMapRecord
{
    // Name capacity: 23 characters and the terminating NUL.
    static constexpr int kNameSize = 24;
    // The map square is 0..kMapExtent in both directions (map units = pixels
    // at zoom 1).
    static constexpr float kMapExtent = 1023.0f;
    // Instrument types 0-11; 0 is "Other".
    static constexpr int kInstrumentTypeCount = 12;

    // The type itself when it lies in 0..11, else 0.
    static constexpr int knownType(int type) { return type >= 0 && type < kInstrumentTypeCount ? type : 0; }

    PresetId presetId = 0;
    int32_t instrumentType = 0; // 0-11; 0 = sub-bank name not in the category table
    float x = 0.0f;             // 0..1023
    float y = 0.0f;             // 0..1023, growing downwards
    bool flagA = false;         // kept in the cache, read by nothing else
    bool flagB = false;
    char name[kNameSize] = {};
    char bankName[kNameSize] = {};

    // Copies at most kNameSize - 1 bytes of `text` (fewer when it holds a
    // NUL) and terminates.
    static void storeName(char (&target)[kNameSize], const char* text, std::size_t length);
    static void storeName(char (&target)[kNameSize], const std::string& text)
    {
        storeName(target, text.data(), text.size());
    }
};

static_assert(sizeof(PresetMapRecord) == 68, "a map record is 68 bytes");

} // namespace tarn
