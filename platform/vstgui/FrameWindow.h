// The X11 window that shows a frame's image inside the host's window and
// turns the window's mouse, wheel and key events into the frame's.
//
// The window is the layer's own, on an X connection of the process's own
// whose socket JUCE's event loop watches: its events are handled whenever
// JUCE dispatches (the editor's idle, and JUCE's modal loops), and JUCE keeps
// no desktop window for it, so no repaint timer of JUCE's ticks while the
// editor only idles. JUCE's popups still need a window of JUCE's own with the
// keyboard: a popup borrows one for as long as it shows (holdJuceFocus).
//
// Made only by a windowed CFrame. Threads: JUCE's message thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vstgui/CRect.h"

namespace juce {
class Component;
}

namespace VSTGUI {

class CFrame;

class FrameWindow
{
public:
    // A window the size of the frame's image, a child of `hostWindow` (an
    // X11 window id) at (0, 0); null when none could be made.
    static std::unique_ptr<FrameWindow> attach(CFrame& frame, void* hostWindow);
    ~FrameWindow();
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    // The window's X11 id.
    unsigned long windowId() const { return window; }
    // Shows the rectangles of the image that were drawn, and whatever the
    // window system asked to see again, and sends it all to the display
    // before returning.
    void present(const std::vector<CRect>& drawn);
    // Handles the window's events that have already been read from the
    // display (a round trip reads them without JUCE's loop seeing new data).
    void takeExposures();
    // Where the window's top-left corner is on the screen: a round trip.
    bool screenPosition(int& x, int& y) const;
    // Gives the window the keyboard (typing into a text field).
    void focus();
    // Resizes the window, keeping its corner.
    void setSize(int width, int height);

    // While a JUCE popup shows, a window of JUCE's own has the keyboard, as
    // JUCE needs to keep the popup open and to give it the keys. A 1 x 1
    // window outside the frame's visible area borrows it; it goes with the
    // returned object.
    std::unique_ptr<juce::Component> holdJuceFocus();

    // VSTGUI's button and modifier bits for an X event's state (`state`) and
    // the button just pressed or released (`button`, 0 for none).
    static int32_t buttonsOf(unsigned int state, unsigned int button);

private:
    FrameWindow(CFrame& frame, unsigned long window, int depth);
    friend class FrameConnection;
    // One event the connection read for this window (an XEvent).
    void handle(const void* event);

    CFrame& frame;
    unsigned long window;
    // The window's depth (24 or 32) when the image's pixels go to it as they
    // are; 0 when each pixel is converted.
    int directDepth;
    // Parts of the window to show again at the next present.
    std::vector<CRect> toShow;
};

} // namespace VSTGUI
