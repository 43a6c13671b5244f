// A look at every X event JUCE's loop takes from its display connection,
// just before JUCE handles it: JUCE's table of X calls gets a stand-in for
// XNextEvent that hands each event to the listeners first. What the layer
// learns there (a frame's window about to get the pointer, the host's
// windows around a frame rebuilt or hidden) needs no call of its own.
// Threads: JUCE's message thread (the display connection is JUCE's).
#pragma once

union _XEvent;

namespace VSTGUI {

class EventTap
{
public:
    using Listener = void (*)(const _XEvent& event);

    // Adds `listener` (once) and makes sure JUCE's current table has the
    // stand-in: JUCE makes a new table when it starts anew, so call this
    // whenever a window the listener follows is made.
    static void listen(Listener listener);
};

} // namespace VSTGUI
