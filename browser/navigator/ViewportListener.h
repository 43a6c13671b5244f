// Told of every change of what an ObservableViewport shows: a new viewed
// component, or a new visible area of it (in the viewed component's pixels).
// Threads: the message thread.
#pragma once

namespace juce {
class Component;
}

namespace tarn {

class ObservableViewport;

class ViewportListener
{
public:
    virtual ~ViewportListener() = default;

    virtual void viewedComponentChanged(ObservableViewport* viewport, juce::Component* newComponent) = 0;
    virtual void visibleAreaChanged(ObservableViewport* viewport, int x, int y, int width, int height) = 0;
};

} // namespace tarn
