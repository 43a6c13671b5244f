#pragma once

#include <cstdint>

// MIDI note -> pitch in Hz. Notes 0-20 read 1.0; 21-127 are equal-tempered
// frequencies (A4 = 440 Hz) written with two decimals. Two zero guard entries
// follow note 127 so that interpolation at the top never reads past the end.
constexpr int32_t kNoteFrequencyCount = 128;
extern const float NoteFrequencyTable[kNoteFrequencyCount + 2];

// Modulation-wheel position (0, 0.1, ..., 1.0) -> modulation depth.
constexpr int32_t kWheelDepthPoints = 11;
extern const float WheelDepthCurve[kWheelDepthPoints];
