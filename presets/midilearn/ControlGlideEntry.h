#pragma once

namespace tarn {

// Glide state of one MIDI-controlled parameter.
//
// Threads: as ControlGlideTable, which holds it.
struct ControlGlideEntry
{
    bool gliding = false;
    float target = 0.0f;
    float current = 0.0f;
};

} // namespace tarn
