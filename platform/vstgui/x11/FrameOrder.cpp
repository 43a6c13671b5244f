// JUCE's X11 declarations are only visible with this switch, in this unit
// alone (they bring Xlib's macros along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/vstgui/x11/FrameOrder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/vstgui/x11/EventTap.h"

#include <algorithm>
#include <vector>

namespace VSTGUI {

namespace {

struct ShownFrame
{
    juce::Component* component;
    ::Window window;
};

struct OrderState
{
    std::vector<ShownFrame> frames;
};

OrderState& state()
{
    static OrderState s;
    return s;
}

bool isFrame(const juce::Component* component)
{
    const std::vector<ShownFrame>& frames = state().frames;
    return std::any_of(
        frames.begin(), frames.end(), [component](const ShownFrame& f) { return f.component == component; });
}

// Puts the frame of `window`, if it is one, above the other frames in JUCE's
// order, unless it is there already.
void bringForward(::Window window)
{
    const std::vector<ShownFrame>& frames = state().frames;
    const auto shown =
        std::find_if(frames.begin(), frames.end(), [window](const ShownFrame& f) { return f.window == window; });
    // While a modal popup runs JUCE keeps the pointer for it.
    if (shown == frames.end() || frames.size() < 2 || juce::Component::getCurrentlyModalComponent() != nullptr)
        return;
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents() - 1; i >= 0; --i)
    {
        juce::Component* component = desktop.getComponent(i);
        if (component == shown->component)
            return;
        if (component != nullptr && component->isVisible() && isFrame(component))
        {
            if (juce::ComponentPeer* peer = shown->component->getPeer())
                peer->handleBroughtToFront();
            return;
        }
    }
}

// Each event JUCE's loop takes, just before JUCE handles it.
void lookAt(const XEvent& event)
{
    if (event.type == EnterNotify || event.type == MotionNotify || event.type == ButtonPress)
        bringForward(event.xany.window);
}

} // namespace

void FrameOrder::frameMade(juce::Component& component, unsigned long window)
{
    if (window == 0 || isFrame(&component))
        return;
    EventTap::listen(&lookAt);
    state().frames.push_back({&component, window});
}

void FrameOrder::frameGone(const juce::Component& component)
{
    std::vector<ShownFrame>& frames = state().frames;
    frames.erase(std::remove_if(frames.begin(),
                                frames.end(),
                                [&component](const ShownFrame& f) { return f.component == &component; }),
                 frames.end());
}

} // namespace VSTGUI
