// A small overview of what an ObservableViewport shows: a thumbnail of the
// whole viewed component with a red frame around the part that is visible.
// Dragging the frame scrolls the viewport; a press outside it does nothing.
// The thumbnail is taken 500 ms after the navigator is attached or laid out
// (once layout has settled) and again at once whenever the viewed component
// changes size. It is rendered at most kMaxThumbnailSide pixels a side,
// whatever the viewed component's size, and scaled into the navigator; a
// viewed component that is a tarn::ThumbnailSource draws it itself.
// Threads: the message thread (its timer is a message-thread timer).
#pragma once

#include "browser/navigator/ObservableViewport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarn {

class ViewportNavigator : public juce::Component,
                          public ViewportListener,
                          public juce::ComponentListener,
                          public juce::Timer
{
public:
    static constexpr int kThumbnailDelayMs = 500;
    static constexpr int kMaxThumbnailSide = 512;
    static constexpr float kFrameThickness = 2.0f;
    static constexpr float kFrameAlpha = 0.55f;

    // Attaches to `viewport` when it is not null. Not owned.
    explicit ViewportNavigator(ObservableViewport* viewport = nullptr);
    ~ViewportNavigator() override;

    // Leaves the previous viewport (and its viewed component) and listens
    // to the new one; null detaches.
    void setViewport(ObservableViewport* newViewport);
    ObservableViewport* getViewport() const { return viewport; }

    // A new snapshot of the whole viewed component (kept as it was when
    // there is nothing to take).
    void rebuildThumbnail();
    // The visible area as fractions of the viewed component's size.
    void updateVisibleArea();
    // True inside the frame, edges included (navigator pixels).
    bool isInsideVisibleArea(float x, float y) const;

    const juce::Image& getThumbnail() const { return thumbnail; }
    juce::Rectangle<float> getVisibleFractions() const { return {visX, visY, visW, visH}; }

    void viewedComponentChanged(ObservableViewport* viewport, juce::Component* newComponent) override;
    void visibleAreaChanged(ObservableViewport* viewport, int x, int y, int width, int height) override;
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void timerCallback() override;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    void detach();
    void showCursorAt(juce::Point<float> position);

    ObservableViewport* viewport = nullptr;
    // The component listened to, which the viewport may since have replaced.
    juce::Component::SafePointer<juce::Component> listenedComponent;
    juce::Image thumbnail;
    float visX = 0.0f, visY = 0.0f, visW = 0.0f, visH = 0.0f;
    // visX and visY when a frame drag began; -1 while no drag is under way.
    float dragStartX = -1.0f, dragStartY = -1.0f;

    JUCE_DECLARE_NON_COPYABLE(ViewportNavigator)
};

} // namespace tarn
