// JUCE's X11 declarations are only visible with this switch, in this unit
// alone (they bring Xlib's macros along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/vstgui/JuceEventDrain.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace VSTGUI {

namespace {
// Often enough that a key acts at once to a user's eye, seldom enough to
// cost nothing beside a popup's own timers.
constexpr int kLookMs = 10;
} // namespace

JuceEventDrain::JuceEventDrain() { startTimer(kLookMs); }

JuceEventDrain::~JuceEventDrain() { stopTimer(); }

void JuceEventDrain::drainNow()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    if (x11.xEventsQueued(display, QueuedAlready) > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(x11.xConnectionNumber(display));
}

void JuceEventDrain::timerCallback() { drainNow(); }

} // namespace VSTGUI
