// Who has the X keyboard while frames are open. A frame's window lives inside
// the host's window, and the keyboard stays with the host: JUCE's own
// requests for it (at every click on one of its windows) are dropped for a
// frame's window, which also leaves key events to the host's windows, so that
// keys the editor does not use reach the host. A frame takes the keyboard
// only while one of its views edits text or a popup of its shows, and then
// gives it back to the window that had it before.
// Threads: JUCE's message thread (the display connection is JUCE's).
#pragma once

namespace VSTGUI {

class KeyboardFocus
{
public:
    // A frame's window was made: from now on the X server gives it no key
    // events and JUCE's requests for the keyboard leave it alone.
    static void frameWindowMade(unsigned long window);
    // A frame's window is about to go: the keyboard goes back first.
    static void frameWindowGoing(unsigned long window);

    // Gives `window` (a frame's) the keyboard and its key events,
    // remembering where the keyboard was. Nothing when it already holds it.
    static void take(unsigned long window);
    // Gives the keyboard back to where it was before take, unless something
    // other than this process has taken it since (the user clicked the host,
    // say). The window gets no key events again.
    static void giveBack(unsigned long window);
    // Whether `window` holds the keyboard through take.
    static bool holds(unsigned long window);
    // Whether something other than `window` and this process's popups has
    // the keyboard now (the host, a window manager, a window of ours that
    // is no popup): a round trip.
    static bool takenElsewhere(unsigned long window);
};

} // namespace VSTGUI
