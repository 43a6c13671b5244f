// The editor's knob pictures: one row per entry of the knob image table, each
// naming its film strip and the options its descriptor gets. Data only: the
// artwork generator compiles this file too, so it links nothing.
// Threads: constant data; any thread.
#pragma once

namespace tarn {

struct KnobImageRow
{
    int bitmap;          // resource id of the strip, frames stacked vertically
    int width;           // frame width, the knob's width
    int frameHeight;     // the knob's height
    int frameCount;      // positions: 64 for continuous knobs, 6 or 7 for selectors
    bool transparent;    // drawn with the magenta key; otherwise opaque over a flat plate
    bool endCrossing;    // an angular drag may jump between the two ends of the range
    bool circular;       // false: the knob always drags linearly (the wheels)
    float resetValue;    // value a double click sets
    int doubleClickTime; // ms between two presses that reset the value; 0: no reset
};

inline constexpr int kKnobImageCount = 82;
extern const KnobImageRow kKnobImageRows[kKnobImageCount];

} // namespace tarn
