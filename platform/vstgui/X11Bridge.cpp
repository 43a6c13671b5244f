// JUCE's X11 declarations are only visible with this switch, in this unit
// alone (they bring Xlib's macros along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/vstgui/X11Bridge.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VSTGUI {

namespace {

::Display* juceDisplay()
{
    // Without creating the instance: before JUCE's window system exists there is no display, and
    // each function here returns early.
    juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

} // namespace

void X11Bridge::flush()
{
    if (::Display* display = juceDisplay())
        juce::X11Symbols::getInstance()->xFlush(display);
}

bool X11Bridge::screenPosition(unsigned long window, int& x, int& y)
{
    ::Display* display = juceDisplay();
    if (display == nullptr || window == 0)
        return false;
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    ::Window child = 0;
    const bool found =
        x11.xTranslateCoordinates(
            display, static_cast<::Window>(window), x11.xDefaultRootWindow(display), 0, 0, &x, &y, &child)
        != 0;
    // The round trip may have read events into Xlib's queue, where JUCE's loop would not see them
    // until its socket next has data.
    wakeForQueuedEvents(window);
    return found;
}

void X11Bridge::wakeForQueuedEvents(unsigned long window)
{
    ::Display* display = juceDisplay();
    if (display == nullptr || window == 0)
        return;
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    // With nothing queued, nothing is sent.
    if (x11.xEventsQueued(display, QueuedAlready) <= 0)
        return;
    // A ClientMessage sent to the window itself; its arrival gives JUCE's socket new data, so the
    // loop reads the queue. Its fields carry nothing used here.
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = static_cast<::Window>(window);
    wake.xclient.message_type = XA_INTEGER;
    wake.xclient.format = 32;
    x11.xSendEvent(display, static_cast<::Window>(window), False, NoEventMask, &wake);
    x11.xFlush(display);
}

} // namespace VSTGUI
