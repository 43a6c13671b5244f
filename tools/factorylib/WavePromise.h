// The factory generator's check that a sound plays the wave its name or
// purpose promises: a sound that says "saw" has an oscillator that sounds a
// saw (or a rounded saw), "square" a square, "pulse" a pulse of any width,
// "triangle" a triangle. Only oscillators that are switched on and heard
// count. Words are whole: "pulsing" promises nothing.
// Threads: any.
#pragma once

#include "plugin/params/PresetRecord.h"

#include <string>

namespace tarn::factory {

class WavePromise
{
public:
    // False, with a message naming the wave, when `record` does not play a
    // wave that `name` (split at '_' and '-') or `purpose` names.
    static bool kept(const std::string& name, const std::string& purpose, const PresetRecord& record,
                     std::string& error);
};

} // namespace tarn::factory
