// Requests about windows that may be gone by the time the X server reads
// them: the host's windows, which the host or its window manager destroy
// whenever they like, and a frame's window inside one of them. Each goes out
// on JUCE's display connection as an XCB request whose error comes back as
// its result, so no error ever reaches Xlib's error handler: that handler is
// the host's, set for the whole process (GDK's ends the process), and the
// plug-in never changes it. Events read while a request waits for its answer
// go to Xlib's queue, where JUCE finds them (see X11Bridge). Nothing without
// JUCE's connection: every call then answers false.
// Threads: JUCE's message thread (the display connection is JUCE's).
#pragma once

namespace VSTGUI {

class CheckedRequests
{
public:
    // The parent and the root of `window` (X11 ids); false when it is gone.
    // A round trip.
    static bool parentOf(unsigned long window, unsigned long& parent, unsigned long& root);
    // Whether `window` is viewable (it and every window above it mapped),
    // and the events JUCE's connection asks of it; false when it is gone.
    // A round trip.
    static bool attributes(unsigned long window, bool& viewable, long& eventMask);
    // Whether `window` carries the property `atom`; false when it does not
    // or is gone. A round trip.
    static bool hasProperty(unsigned long window, unsigned long atom);
    // Asks the events `mask` (Xlib's event mask bits) of `window` for JUCE's
    // connection, replacing what it asked before; false when `window` is
    // gone. A round trip.
    static bool selectEvents(unsigned long window, long mask);
    // Gives `window` the keyboard (`revertTo` and `time` as XSetInputFocus
    // takes them); false when the server refused (the window is gone or not
    // viewable). A round trip.
    static bool setInputFocus(unsigned long window, int revertTo, unsigned long time);
    // Where `window`'s top-left corner is on its screen; false when it is
    // gone. A round trip.
    static bool screenPosition(unsigned long window, int& x, int& y);
    // Where the pointer is relative to `window`'s corner; false when it is
    // gone or the pointer is on another screen. A round trip.
    static bool pointerPosition(unsigned long window, int& x, int& y);
    // Sends `window` a client message of type INTEGER and no meaning, and
    // the request out; an error (the window is gone) is dropped unseen. No
    // round trip.
    static void sendEmptyMessage(unsigned long window);

    // Puts a stand-in for XQueryTree into JUCE's table (again after JUCE
    // made a new table). JUCE walks up from a window through its ancestors,
    // the host's among them, whenever the keyboard moves or a window of the
    // host's changes; a window the window manager destroyed meanwhile failed
    // that walk with an error for Xlib's handler. The stand-in asks as the
    // requests above do: a window that is gone answers as failed. Call once
    // JUCE's display connection is open.
    static void guardTreeQueries();
};

} // namespace VSTGUI
