// A momentary switch: the parameter is 1 while the button is held and 0
// after. Frame 1 shows at rest and frame 0 while held (swapped for a
// reversed strip). A press taken by MIDI learn changes nothing, and neither
// does its release.
// Threads: the UI thread only.
#pragma once

#include "widgets/controls/ASwitch.h"

class AKickButton : public ASwitch
{
public:
    // An assignable switch.
    AKickButton(SwitchImage* image, InstrumentInterface* instrument, int parameter);

    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseUp(int x, int y, int buttons) override;

    bool isPressed() const { return pressed; }

private:
    bool pressed = false;
};
