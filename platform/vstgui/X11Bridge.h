// The few X11 calls the layer makes itself, on JUCE's own display
// connection. Nothing happens when JUCE has no connection.
// Threads: JUCE's message thread.
#pragma once

namespace VSTGUI {

class X11Bridge {
 public:
  // Sends the drawing requests JUCE has queued to the X server now, instead
  // of whenever the next window event comes in. Reads no event.
  static void flush();
  // Where `window` (an X11 window id) has its top-left corner on the screen.
  // A round trip to the server: events that arrive meanwhile are queued,
  // and the connection is woken so that JUCE handles them at its next
  // dispatch instead of with the next event after them.
  static bool screenPosition(unsigned long window, int& x, int& y);
};

}  // namespace VSTGUI
