// The built-in demo: four bars at 100 beats per minute, a I-vi-IV-V chord
// progression in C held per bar under a melody of quarters and eighths,
// with a modulation-wheel swell and a short pitch-bend scoop.
#pragma once

#include <vector>

#include "tools/render/TimedMidiEvent.h"

namespace DemoPhrase {

constexpr double kTempo = 100.0;

// Sorted by time.
std::vector<TimedMidiEvent> events();

} // namespace DemoPhrase
