// The begin/end-edit bracket of a widget's edits, which tells the host when
// the user holds a parameter: a press begins the edit of one parameter and
// its release (or a gesture abandoned when the release never comes) ends it;
// a change made outside a press (a double click's reset, a wheel step) is
// bracketed on its own, unless a press has an edit open, whose bracket
// already frames it.
//
// Threads: the UI thread only.
#pragma once

#include <initializer_list>

class InstrumentInterface;

class EditGesture
{
public:
    // `instrument` is not owned; it must outlive the gesture.
    explicit EditGesture(InstrumentInterface* instrument) : instrument(instrument) {}

    // A press begins editing `parameter` (no other edit may be open).
    void begin(int parameter);
    // Ends the open edit; false, with nothing told, when none is open.
    bool end();
    // Whether a press has an edit open, and of which parameter.
    bool isOpen() const { return open; }
    int parameter() const { return editing; }

    // Runs `change`, bracketed by the begin and end of each of `parameters`
    // (in that order) unless an edit is open.
    template <typename Change>
    void single(std::initializer_list<int> parameters, Change&& change)
    {
        const bool framed = !isOpen();
        if (framed)
            tellBegin(parameters);
        change();
        if (framed)
            tellEnd(parameters);
    }

private:
    void tellBegin(std::initializer_list<int> parameters);
    void tellEnd(std::initializer_list<int> parameters);

    InstrumentInterface* instrument;
    bool open = false;
    int editing = -1;
};
