// JUCE's X11 declarations are only visible with this switch, in this unit
// alone (they bring Xlib's macros along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/vstgui/x11/KeyboardFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

#include "platform/vstgui/x11/CheckedRequests.h"
#include "platform/vstgui/x11/X11Bridge.h"

namespace VSTGUI {

namespace {

constexpr long kKeyEvents = KeyPressMask | KeyReleaseMask;

struct FrameWindow
{
    ::Window window = 0;
    long eventMask = 0; // what JUCE selected on it
    bool holding = false;
    ::Window previous = 0; // where the keyboard was before take
    int previousRevert = RevertToParent;
};

struct FocusState
{
    std::vector<FrameWindow> frames;
    // The frame window whose request goes through, while take asks JUCE.
    ::Window allowed = 0;
};

FocusState& state()
{
    static FocusState s;
    return s;
}

FrameWindow* find(::Window window)
{
    std::vector<FrameWindow>& frames = state().frames;
    const auto at =
        std::find_if(frames.begin(), frames.end(), [window](const FrameWindow& f) { return f.window == window; });
    return at != frames.end() ? &*at : nullptr;
}

// Stands in for XSetInputFocus in JUCE's table: JUCE asks for the keyboard
// at every click on one of its windows, which for a frame's window would
// take it from the host. Its other windows (menus, boxes, the browser's)
// get what JUCE asks. The server refuses a window that does not show (or
// is gone): the refusal comes back here and goes no further.
void setInputFocusUnlessFrame(::Display*, ::Window window, int revertTo, ::Time time)
{
    if (find(window) != nullptr && window != state().allowed)
        return;
    CheckedRequests::setInputFocus(window, revertTo, time);
}

void install(juce::X11Symbols& x11)
{
    // Again after JUCE made a new table (it does when it starts anew).
    if (x11.xSetInputFocus != &setInputFocusUnlessFrame)
        x11.xSetInputFocus = &setInputFocusUnlessFrame;
}

// Whether the keyboard, now at `focus`, is still where this process left it:
// at `window`, nowhere in particular (it fell back to the screen when a popup
// of ours went), or on a popup of JUCE's. Anything else took it meanwhile.
bool stillOurs(::Display* display, ::Window focus, ::Window window)
{
    if (focus == window || focus == None || focus == PointerRoot
        || focus == juce::X11Symbols::getInstance()->xDefaultRootWindow(display))
        return true;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        juce::ComponentPeer* peer = juce::ComponentPeer::getPeer(i);
        if (peer != nullptr && reinterpret_cast<::Window>(peer->getNativeHandle()) == focus)
            return (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0;
    }
    return false;
}

} // namespace

void KeyboardFocus::frameWindowMade(unsigned long window)
{
    ::Display* display = X11Bridge::juceDisplay();
    if (display == nullptr || window == 0 || find(window) != nullptr)
        return;
    install(*juce::X11Symbols::getInstance());
    FrameWindow made;
    made.window = window;
    bool viewable = false;
    if (!CheckedRequests::attributes(window, viewable, made.eventMask))
        return;
    state().frames.push_back(made);
    // Keys go to the window that has the keyboard or, when that is an
    // ancestor, to the one under the pointer: without these events there,
    // they go on to the host's window.
    CheckedRequests::selectEvents(window, made.eventMask & ~kKeyEvents);
    X11Bridge::wakeForQueuedEvents(window);
}

void KeyboardFocus::frameWindowGoing(unsigned long window)
{
    giveBack(window);
    std::vector<FrameWindow>& frames = state().frames;
    frames.erase(
        std::remove_if(frames.begin(), frames.end(), [window](const FrameWindow& f) { return f.window == window; }),
        frames.end());
}

void KeyboardFocus::take(unsigned long window)
{
    ::Display* display = X11Bridge::juceDisplay();
    FrameWindow* frame = find(window);
    if (display == nullptr || frame == nullptr || frame->holding)
        return;
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    ::Window focus = 0;
    int revert = RevertToParent;
    x11.xGetInputFocus(display, &focus, &revert);
    // Another frame's edit has it: the keyboard goes back to where that
    // one found it.
    if (const FrameWindow* other = find(focus); other != nullptr && other->holding && other->window != window)
    {
        focus = other->previous;
        revert = other->previousRevert;
    }
    frame->previous = focus;
    frame->previousRevert = revert;
    frame->holding = true;
    CheckedRequests::selectEvents(window, frame->eventMask);
    // Through JUCE's own request, so that JUCE knows at once that the
    // process has the keyboard: it closes its popups at a tick where it
    // thinks that none of its windows has it.
    state().allowed = window;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (juce::ComponentPeer* peer = juce::ComponentPeer::getPeer(i);
            peer != nullptr && reinterpret_cast<::Window>(peer->getNativeHandle()) == window)
            peer->grabFocus();
    state().allowed = 0;
    X11Bridge::wakeForQueuedEvents(window);
}

void KeyboardFocus::giveBack(unsigned long window)
{
    ::Display* display = X11Bridge::juceDisplay();
    FrameWindow* frame = find(window);
    if (display == nullptr || frame == nullptr || !frame->holding)
        return;
    frame->holding = false;
    CheckedRequests::selectEvents(window, frame->eventMask & ~kKeyEvents);
    ::Window focus = 0;
    int revert = RevertToParent;
    juce::X11Symbols::getInstance()->xGetInputFocus(display, &focus, &revert);
    // The window before may be gone, or hidden (the host's): the server
    // then refuses, and the keyboard stays where it is.
    if (frame->previous != window && stillOurs(display, focus, window))
        CheckedRequests::setInputFocus(frame->previous, frame->previousRevert, CurrentTime);
    X11Bridge::wakeForQueuedEvents(window);
}

bool KeyboardFocus::takenElsewhere(unsigned long window)
{
    ::Display* display = X11Bridge::juceDisplay();
    if (display == nullptr)
        return false;
    ::Window focus = 0;
    int revert = RevertToParent;
    juce::X11Symbols::getInstance()->xGetInputFocus(display, &focus, &revert);
    return !stillOurs(display, focus, static_cast<::Window>(window));
}

bool KeyboardFocus::holds(unsigned long window)
{
    const FrameWindow* frame = find(window);
    return frame != nullptr && frame->holding;
}

} // namespace VSTGUI
