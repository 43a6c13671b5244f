// How a widget hears a parameter's value: it derives from this as a second
// base and registers that part with the GuiInterface under each parameter
// index it shows. A receptor only stores what it hears and marks its widget
// dirty; drawing waits for the editor's idle.
// Threads: the UI thread only.
#pragma once

class AParameterReceptor
{
public:
    virtual ~AParameterReceptor() = default;
    // The parameter now has this value (normalized, or the picked item's
    // value for the choice-valued parameters).
    virtual void parameterChanged(int index, float value) = 0;
    // A spare notification; nothing uses it.
    virtual void parameterInfoChanged(int /*index*/, unsigned /*info*/) {}
    // The MIDI-learn state of the widget's parameter (see LearnState).
    virtual void learnStateChanged(float state) = 0;
};
