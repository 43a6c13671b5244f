/*
 * Forwards the viewport's two change callbacks to its single listener, if one is set. The visible
 * rectangle is passed on as x, y, width and height. Without a listener both callbacks do nothing.
 */
#include "browser/ObservableViewport.h"

namespace juce {

ObservableViewport::ObservableViewport(const String& componentName) : Viewport(componentName) {}

ObservableViewport::~ObservableViewport() = default;

void ObservableViewport::visibleAreaChanged(const Rectangle<int>& area)
{
    if (listener != nullptr)
        listener->visibleAreaChanged(this, area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

void ObservableViewport::viewedComponentChanged(Component* newComponent)
{
    if (listener != nullptr)
        listener->viewedComponentChanged(this, newComponent);
}

} // namespace juce
