// The record's category path "bank/sub-bank/preset" (97 characters at most
// and a terminator, record bytes 592-689).
// Threads: any thread that owns the record and the name buffers.
#pragma once

#include <cstddef>

namespace tarn {

struct PresetRecord;

class CategoryPath
{
public:
    static constexpr std::size_t kMaxLength = 97;

    // Joins the three names into the record's path, keeping its first 97 characters.
    static void build(PresetRecord& record, const char* bank, const char* subBank, const char* preset);
    // Splits the record's path at its first two "/" into the three names (the
    // preset name keeps any further "/"); parts the path does not reach are
    // empty. Each name buffer holds `capacity` bytes.
    static void split(const PresetRecord& record, char* bank, char* subBank, char* preset, std::size_t capacity);
};

} // namespace tarn
