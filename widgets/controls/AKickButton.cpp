/*
 * Implements a momentary switch on top of ASwitch. A press writes 1 and the matching release
 * writes 0. The drawn frame follows the pressed flag rather than the parameter value.
 */
#include "widgets/controls/AKickButton.h"

#include <algorithm>

#include "widgets/appearance/SwitchImage.h"

namespace {

constexpr int kHeldFrame = 0;
constexpr int kRestFrame = 1;

} // namespace

AKickButton::AKickButton(SwitchImage* picture, InstrumentInterface* bound, int boundParameter)
    : ASwitch(picture, bound, boundParameter, true)
{}

bool AKickButton::mouseDown(int px, int py, int buttons)
{
    // Returning false lets the press go on to other components.
    if (!enabled || !isBound())
        return false;
    if (takeLearnPress(px, py, buttons))
        return true;
    // Set only here, so mouseUp writes 0 only after a press that wrote 1.
    pressed = true;
    setValue(1.0f);
    return true;
}

bool AKickButton::mouseUp(int, int, int)
{
    // Only a press that began an edit ends one.
    if (!pressed)
        return true;
    pressed = false;
    setValue(0.0f);
    return true;
}

void AKickButton::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    if (!visible || !isBound())
        return;
    int frame = pressed ? kHeldFrame : kRestFrame;
    if (image->reversed)
        frame = frame == kHeldFrame ? kRestFrame : kHeldFrame;
    // A one-frame strip shows frame 0 in both states: min(1, 0) = 0.
    frame = std::min(frame, image->frameCount - 1);
    drawFrames(context, atX, atY, frame, frame);
}
