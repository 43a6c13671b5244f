// JUCE's X11 declarations are only visible with this switch, in this unit
// alone (they bring Xlib's macros along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/vstgui/x11/EventTap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace VSTGUI {

namespace {

struct TapState
{
    std::vector<EventTap::Listener> listeners;
    // Xlib's own XNextEvent, which JUCE's table held.
    juce::X11Symbols::XNextEvent nextEvent = nullptr;
};

TapState& state()
{
    static TapState s;
    return s;
}

int nextEventLookedAt(::Display* display, XEvent* event)
{
    const int result = state().nextEvent(display, event);
    for (EventTap::Listener listener : state().listeners)
        listener(*event);
    return result;
}

} // namespace

void EventTap::listen(Listener listener)
{
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    if (x11.xNextEvent != &nextEventLookedAt)
    {
        state().nextEvent = x11.xNextEvent;
        x11.xNextEvent = &nextEventLookedAt;
    }
    std::vector<Listener>& listeners = state().listeners;
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

} // namespace VSTGUI
