// JUCE's X11 declarations are only visible with this switch, in this unit
// alone (they bring Xlib's macros along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/vstgui/x11/HostWindowTie.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>

#include "platform/vstgui/x11/CheckedRequests.h"
#include "platform/vstgui/x11/X11Bridge.h"

namespace VSTGUI {

namespace {

// The X11 window of `component` on the desktop; 0 without one, or without
// JUCE's display connection.
::Window windowOf(juce::Component& component)
{
    // JUCE's X11 peer gives its window id as its native handle.
    juce::ComponentPeer* peer = component.getPeer();
    if (X11Bridge::juceDisplay() == nullptr || peer == nullptr)
        return 0;
    return reinterpret_cast<::Window>(peer->getNativeHandle());
}

} // namespace

unsigned long HostWindowTie::topLevelOf(unsigned long window)
{
    ::Display* display = X11Bridge::juceDisplay();
    if (display == nullptr || window == 0)
        return 0;
    // The host may have destroyed a window on the way: the walk ends there.
    const Atom wmState = juce::X11Symbols::getInstance()->xInternAtom(display, "WM_STATE", False);
    // managed ends as the highest window carrying WM_STATE, which window managers put on the
    // client windows they manage; below ends as the last window reached.
    unsigned long managed = 0;
    unsigned long below = window;
    for (unsigned long at = below; at != 0;)
    {
        if (CheckedRequests::hasProperty(at, wmState))
            managed = at;
        unsigned long parent = 0;
        unsigned long root = 0;
        if (!CheckedRequests::parentOf(at, parent, root))
            break;
        below = at;
        // With window W in host window H (WM_STATE) in the manager's frame F under the root: W
        // gives no match, H gives managed = H, F ends the walk because its parent is the root, and
        // the result is H. Without WM_STATE anywhere it would be F.
        at = parent == root ? 0 : parent;
    }
    // The round trips above may have moved events into Xlib's queue; this makes sure JUCE's
    // dispatch gets to them.
    X11Bridge::wakeForQueuedEvents(window);
    // When the first request fails, below is still the window itself.
    return managed != 0 ? managed : below;
}

void HostWindowTie::tie(juce::Component& component, unsigned long parent, const std::string& title)
{
    const ::Window window = windowOf(component);
    if (window == 0)
        return;
    ::Display* display = X11Bridge::juceDisplay();
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    // Without a parent, WM_TRANSIENT_FOR is left as it was.
    if (parent != 0)
    {
        const ::Window transientFor = static_cast<::Window>(parent);
        // For format 32 Xlib reads each item as a long, so the id sits in a ::Window and is passed
        // as one item.
        x11.xChangeProperty(display,
                            window,
                            XA_WM_TRANSIENT_FOR,
                            XA_WINDOW,
                            32,
                            PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&transientFor),
                            1);
    }
    const Atom netName = x11.xInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = x11.xInternAtom(display, "UTF8_STRING", False);
    // The title's bytes go as UTF-8 with no terminating zero.
    x11.xChangeProperty(display,
                        window,
                        netName,
                        utf8,
                        8,
                        PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));
    // WM_CLASS: the instance name and the class name, each ended by a zero.
    std::string classes = std::string(kInstanceName) + '\0' + kClassName + '\0';
    // The size counts both zeros, as WM_CLASS requires.
    x11.xChangeProperty(display,
                        window,
                        XA_WM_CLASS,
                        XA_STRING,
                        8,
                        PropModeReplace,
                        reinterpret_cast<const unsigned char*>(classes.data()),
                        static_cast<int>(classes.size()));
    // Interning the atoms may have been a round trip, which can leave events in Xlib's queue.
    X11Bridge::wakeForQueuedEvents(window);
    // The property changes need no reply, so the flush is what sends them now.
    X11Bridge::flush();
}

void HostWindowTie::withdrawn(juce::Component& component)
{
    const ::Window window = windowOf(component);
    if (window == 0)
        return;
    ::Display* display = X11Bridge::juceDisplay();
    // What XWithdrawWindow sends after its unmap.
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    const ::Window root = x11.xDefaultRootWindow(display);
    // Zero-initialised, so the fields not set below, such as send_event and serial, start at 0.
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.event = root;
    unmapped.xunmap.window = window;
    unmapped.xunmap.from_configure = False;
    // The event itself goes to the root with both substructure masks, so the window manager, which
    // selects them there, receives it and moves the window to the Withdrawn state; the window is
    // not unmapped here.
    x11.xSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &unmapped);
    X11Bridge::flush();
}

} // namespace VSTGUI
