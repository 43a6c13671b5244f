// The few X11 calls the layer makes itself, on JUCE's own display
// connection. Nothing happens when JUCE has no connection.
// Threads: JUCE's message thread.
#pragma once

namespace VSTGUI {

class X11Bridge
{
public:
    // Sends the drawing requests JUCE has queued to the X server now, instead
    // of whenever the next window event comes in. Reads no event.
    static void flush();
    // Where `window` (an X11 window id) has its top-left corner on the screen.
    // A round trip to the server; see wakeForQueuedEvents.
    static bool screenPosition(unsigned long window, int& x, int& y);
    // Events read during a round trip (JUCE makes some too, when it destroys
    // a popup's window, say) wait in Xlib's queue, where JUCE only looks when
    // the connection has new data: an Expose could wait for the next mouse
    // move. When events wait, this sends `window` (one of ours) a message JUCE
    // ignores, so that its next dispatch handles them.
    static void wakeForQueuedEvents(unsigned long window);
};

} // namespace VSTGUI
