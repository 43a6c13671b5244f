// The few X11 calls the layer makes itself, on JUCE's own display
// connection. Nothing happens when JUCE has no connection.
// Threads: JUCE's message thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vstgui/base/CRect.h"

// Xlib's display connection (its Display).
struct _XDisplay;

namespace VSTGUI {

class X11Bridge
{
public:
    // JUCE's display connection; null when JUCE has none.
    static _XDisplay* juceDisplay();
    // The same, opened first when JUCE has none yet (null without a display).
    static _XDisplay* openJuceDisplay();
    // Sends the drawing requests queued on JUCE's connection (ours and
    // JUCE's) to the X server now, instead of whenever the next window event
    // comes in. Nothing when no request was made since the last flush.
    static void flush();
    // Where `window` (an X11 window id) has its top-left corner on the screen;
    // false when it is gone. A round trip to the server; see
    // wakeForQueuedEvents.
    static bool screenPosition(unsigned long window, int& x, int& y);
    // Events read during a round trip (JUCE makes some too, when it destroys
    // a popup's window, say) wait in Xlib's queue, where JUCE only looks when
    // the connection has new data: an Expose could wait for the next mouse
    // move. When events wait, this sends `window` (one of ours) a message JUCE
    // ignores, so that its next dispatch handles them (nothing comes back
    // when the host destroyed the window).
    static void wakeForQueuedEvents(unsigned long window);

    // Takes the Expose events of `window` that the server has sent (reading
    // what is there, without waiting), adding each exposed rectangle to
    // `exposed`: whoever shows the window's pixels itself spares JUCE painting
    // them through a picture of its own. No round trip; when the server sent
    // nothing and no request went out since the last call, one poll that
    // does not wait and nothing else.
    static void takeExposures(unsigned long window, std::vector<CRect>& exposed);
    // Whether the pointer is inside `window` (width x height), as the server
    // says now: a round trip (see wakeForQueuedEvents).
    static bool pointerInside(unsigned long window, int width, int height);
    // Whether events wait in Xlib's queue of JUCE's connection. Reads the
    // queue's length as Xlib keeps it: no call, no lock (JUCE's connection is
    // used on the message thread alone).
    static bool eventsQueued();

    // The depth of `window` (24 or 32) when it shows 32-bit pixels kept as
    // JUCE keeps its ARGB pixels (blue, green, red, then the unused byte, in
    // memory), so that putArgbPixels can hand them over as they are; 0 when
    // it does not. A round trip to the server: ask once per window.
    static int argbPixelDepth(unsigned long window);
    // Shows the rectangle (x, y, width, height) of a picture of such pixels
    // (`lineStride` bytes from one row to the next, `imageWidth` x
    // `imageHeight` in all) at the same place in `window`, whose
    // argbPixelDepth is `depth`, without a conversion. The picture is read
    // before this returns.
    static void putArgbPixels(unsigned long window, int depth, const uint8_t* pixels, int lineStride, int imageWidth,
                              int imageHeight, int x, int y, int width, int height);
};

} // namespace VSTGUI
