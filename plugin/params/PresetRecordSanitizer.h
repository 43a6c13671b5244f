// Brings every value of a record read from outside (a text preset, a bank
// file, a host's state chunk) into its parameter's domain before it reaches
// the curves or the engine: a value that is not a finite number takes the
// default sound's value, a value outside its range is clamped to it, the
// MIDI channel becomes a whole number 0-16, and the category path and name
// are terminated within their fields. Values whose range the record does not
// fix (spare fields, sound attributes) are only made finite.
// Threads: any thread that owns the record; no allocation, no lock.
#pragma once

namespace tarn {

struct PresetRecord;

class PresetRecordSanitizer
{
public:
    static constexpr float kHighestMidiChannel = 16.0f;

    static void sanitize(PresetRecord& record);
};

} // namespace tarn
