// The MIDI-learn state a widget shows as an outline colour, carried as a
// float and read by truncating it toward zero: -1 none, 0 red, 1 yellow,
// 2 green, 3 blue; any other value, and a value that is not finite, none.
// Pure; any thread.
#pragma once

#include "platform/vstgui/base/CColor.h"

class LearnState
{
public:
    enum Value
    {
        kNone = -1,
        kRed = 0,
        kYellow = 1,
        kGreen = 2,
        kBlue = 3
    };

    // The state a float carries.
    static Value fromFloat(float state);
    // The outline colour of `state`; false (and `colour` untouched) for none.
    static bool outlineColour(float state, VSTGUI::CColor& colour);
};
