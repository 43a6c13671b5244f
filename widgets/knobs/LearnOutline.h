// The MIDI-learn outline of a knob or slider: the LearnState the control was
// last told and the one-pixel frame around the control in its colour.
// Threads: the UI thread only.
#pragma once

#include "platform/vstgui/drawing/CDrawContext.h"
#include "widgets/binding/LearnState.h"

class AComponent;

class LearnOutline
{
public:
    LearnState::Value getState() const { return state; }
    // Takes a new state (any float; see LearnState) and asks for the repaint
    // it needs: the control when an outline shows, the control's parent when
    // the outline goes (so what lay under it is drawn again). Nothing when the
    // state did not change.
    void change(float newState, AComponent& control);
    // The outline around the rectangle (x, y) to (x + width - 1, y + height - 1),
    // when the state has one.
    void draw(VSTGUI::CDrawContext* context, int x, int y, int width, int height) const;

private:
    LearnState::Value state = LearnState::kNone;
};
