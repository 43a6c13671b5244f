// Seeded random sounds over the whole preset record, for the tests that
// explore the engine instead of listing cases: every parameter the descriptor
// table holds takes a value in its range, one of its ends about a third of
// the time (every wave, range and mode, tunings and octaves at their ends,
// the envelopes' extremes), the motion curves get shapes, and half the sounds
// route a pitch destination of the matrix at full amount. The same seed
// always gives the same record.
// Threads: any; nothing is shared between calls.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/params/PresetRecord.h"

namespace tarn::test {

class RandomSound
{
public:
    // The sound of `seed`, normalised as a stored sound is, valid for the
    // plug-in (its sanitizer leaves it unchanged).
    static tarn::PresetRecord make(uint32_t seed);
    // The record as the text preset writer writes it, only the lines that
    // differ from the default sound: what a failing test prints.
    static std::string describe(const tarn::PresetRecord& record);
};

} // namespace tarn::test
