// The sort order of the preset list's rows by one of its columns: names and
// authors byte by byte as unsigned characters (a prefix first), instrument
// types and snapshot memories as numbers; reversed when descending.
// Threads: the message thread (the list's snapshot slots are read).
#pragma once

#include "soundmap/PresetMapRecord.h"

namespace tarn {

class CPresetListComponent;

class PresetRowOrder
{
public:
    // `sortKey` is the list's: +c ascending by column c, -c descending.
    PresetRowOrder(const CPresetListComponent& list, int sortKey);

    // -1, 0 or 1: a sorts before b exactly when negative.
    int compare(const PresetMapRecord* a, const PresetMapRecord* b) const;
    bool operator()(const PresetMapRecord* a, const PresetMapRecord* b) const { return compare(a, b) < 0; }

    // Byte-wise comparison of two NUL-terminated texts: -1, 0 or 1.
    static int compareText(const char* a, const char* b);

private:
    const CPresetListComponent& list;
    int column;
    bool descending;
};

} // namespace tarn
