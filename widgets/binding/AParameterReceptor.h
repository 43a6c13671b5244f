// How a widget hears a parameter's value: it derives from this as a second
// base and registers that part with the GuiInterface under each parameter
// index it shows. A receptor only stores what it hears and marks its widget
// dirty; drawing waits for the editor's idle.
//
// A receptor leaves the GUI interface it registered with when it goes, so
// no value ever reaches a widget that is gone (a learn window's sliders, a
// panel rebuilt while the editor stays open); a GUI interface that goes
// first lets its receptors know.
// Threads: the UI thread only.
#pragma once

class GuiInterface;

class AParameterReceptor
{
public:
    AParameterReceptor() = default;
    // Removes every registration of this receptor.
    virtual ~AParameterReceptor();
    AParameterReceptor(const AParameterReceptor&) = delete;
    AParameterReceptor& operator=(const AParameterReceptor&) = delete;

    // The parameter now has this value (normalized, or the picked item's
    // value for the choice-valued parameters).
    virtual void parameterChanged(int index, float value) = 0;
    // A spare notification; nothing uses it.
    virtual void parameterInfoChanged(int /*index*/, unsigned /*info*/) {}
    // The MIDI-learn state of the widget's parameter (see LearnState).
    virtual void learnStateChanged(float state) = 0;

private:
    friend class GuiInterface;
    // The GUI interface holding registrations of this receptor; null when none.
    GuiInterface* registry = nullptr;
};
