// Base of the widgets that MIDI learn can select (knobs, switches, sliders,
// the text display): a press in learn mode selects the widget's parameter
// for learning instead of editing it when the widget is assignable.
// Threads: the UI thread only.
#pragma once

#include "widgets/components/AComponent.h"

class AAssignableComponent : public AComponent
{
public:
    explicit AAssignableComponent(bool assignable) : assignable(assignable) {}

    bool isAssignable() const { return assignable; }
    // Whether a drag happened since the last press (tells a click from a drag).
    bool hasMoved() const { return moved; }
    // Set when something else took the press (the MIDI-learn window opened),
    // so the release does not act as a click.
    void setMoved(bool state) { moved = state; }

protected:
    bool assignable;
    bool moved = false;
};
