// A JUCE viewport that reports every change of its view to one listener
// (the map's navigator). Otherwise JUCE's viewport, scroll bars included.
// Threads: the message thread.
#pragma once

#include "browser/ViewportListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce {

class ObservableViewport : public Viewport
{
public:
    explicit ObservableViewport(const String& componentName = String());
    ~ObservableViewport() override;

    // Replaces the single listener (null: none). Not owned.
    void setListener(ViewportListener* newListener) { listener = newListener; }
    ViewportListener* getListener() const { return listener; }

    void visibleAreaChanged(const Rectangle<int>& newVisibleArea) override;
    void viewedComponentChanged(Component* newComponent) override;

private:
    ViewportListener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE(ObservableViewport)
};

} // namespace juce
