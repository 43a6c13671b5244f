/*
 * Maps the float learn state to its enum value and to a pure red, yellow, green or blue outline
 * colour.
 */
#include "widgets/binding/LearnState.h"

#include <cmath>

LearnState::Value LearnState::fromFloat(float state)
{
    // Checked before the conversion: a float far outside int's range (or NaN)
    // must not reach it.
    if (!std::isfinite(state) || state <= -2.0f || state >= 4.0f)
        return kNone;
    // The cast truncates toward zero: 2.7 gives 2 (green), -0.5 gives 0 (red), 3.9 gives 3 (blue),
    // and -1.5 gives -1, which falls to default (none).
    switch (static_cast<int>(state))
    {
    case 0: return kRed;
    case 1: return kYellow;
    case 2: return kGreen;
    case 3: return kBlue;
    default: return kNone;
    }
}

bool LearnState::outlineColour(float state, VSTGUI::CColor& colour)
{
    switch (fromFloat(state))
    {
    case kRed: colour = VSTGUI::MakeCColor(255, 0, 0); return true;
    case kYellow: colour = VSTGUI::MakeCColor(255, 255, 0); return true;
    case kGreen: colour = VSTGUI::MakeCColor(0, 255, 0); return true;
    case kBlue: colour = VSTGUI::MakeCColor(0, 0, 255); return true;
    default: return false;
    }
}
