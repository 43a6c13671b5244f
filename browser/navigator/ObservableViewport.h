// A JUCE viewport that reports every change of its view to one listener
// (the map's navigator). Otherwise JUCE's viewport, scroll bars included.
// Threads: the message thread.
#pragma once

#include "browser/navigator/ViewportListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarn {

class ObservableViewport : public juce::Viewport
{
public:
    explicit ObservableViewport(const juce::String& componentName = juce::String());
    ~ObservableViewport() override;

    // Replaces the single listener (null: none). Not owned.
    void setListener(ViewportListener* newListener) { listener = newListener; }
    ViewportListener* getListener() const { return listener; }

    void visibleAreaChanged(const juce::Rectangle<int>& newVisibleArea) override;
    void viewedComponentChanged(juce::Component* newComponent) override;

private:
    ViewportListener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE(ObservableViewport)
};

} // namespace tarn
