/*
 * Forwards JUCE's two viewport callbacks to the one listener, with the rectangle split into four
 * ints; with no listener set, the change is simply dropped.
 */
#include "browser/navigator/ObservableViewport.h"

namespace tarn {

ObservableViewport::ObservableViewport(const juce::String& componentName) : juce::Viewport(componentName) {}

ObservableViewport::~ObservableViewport() = default;

void ObservableViewport::visibleAreaChanged(const juce::Rectangle<int>& area)
{
    if (listener != nullptr)
        listener->visibleAreaChanged(this, area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

void ObservableViewport::viewedComponentChanged(juce::Component* newComponent)
{
    if (listener != nullptr)
        listener->viewedComponentChanged(this, newComponent);
}

} // namespace tarn
