/*
 * Mirrors an ObservableViewport in small: a thumbnail of its viewed component, plus the visible
 * area as fractions visX, visY, visW and visH of that component's size. It listens to the viewport
 * itself and, as component listener, to the viewport and to its viewed component. Thumbnails are
 * rebuilt after the timer's delay, or at once when the viewed component changes size. A left drag
 * that begins inside the frame scrolls the viewport.
 */
#include "browser/navigator/ViewportNavigator.h"

#include "browser/navigator/ThumbnailSource.h"

namespace tarn {

namespace {

const juce::Colour kFrameColour(0xffff0000);

} // namespace

ViewportNavigator::ViewportNavigator(ObservableViewport* newViewport)
{
    // paint covers every pixel, with black or with the stretched thumbnail, so the navigator can
    // be opaque.
    setOpaque(true);
    setWantsKeyboardFocus(false);
    setViewport(newViewport);
}

ViewportNavigator::~ViewportNavigator()
{
    // The timer goes first, so no delayed rebuild can run while the navigator is being taken down.
    stopTimer();
    detach();
}

void ViewportNavigator::detach()
{
    if (viewport == nullptr)
        return;
    // This is the component subscribed at attach time, which may no longer be the viewed one; the
    // SafePointer is null once that component has been deleted, and then nothing is removed.
    if (listenedComponent != nullptr)
        listenedComponent->removeComponentListener(this);
    listenedComponent = nullptr;
    viewport->removeComponentListener(this);
    // A listener that someone else has set on the viewport since stays in place.
    if (viewport->getListener() == this)
        viewport->setListener(nullptr);
    viewport = nullptr;
}

void ViewportNavigator::setViewport(ObservableViewport* newViewport)
{
    const bool hadViewport = viewport != nullptr;
    detach();
    viewport = newViewport;
    if (viewport != nullptr)
    {
        listenedComponent = viewport->getViewedComponent();
        if (listenedComponent != nullptr)
            listenedComponent->addComponentListener(this);
        viewport->addComponentListener(this);
        viewport->setListener(this);
        // The frame is right from the start: a drag before the first
        // thumbnail must clamp against the real visible area.
        updateVisibleArea();
    }
    // Going from no viewport to none has nothing to redraw.
    if (hadViewport || viewport != nullptr)
        resized();
}

// startTimer restarts a running timer, so a burst of resizes gives one rebuild 500 ms after the
// last.
void ViewportNavigator::resized() { startTimer(kThumbnailDelayMs); }

void ViewportNavigator::timerCallback()
{
    stopTimer();
    rebuildThumbnail();
    updateVisibleArea();
    repaint();
}

void ViewportNavigator::rebuildThumbnail()
{
    juce::Component* viewed = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    if (viewed == nullptr || getWidth() <= 0 || getHeight() <= 0 || viewed->getWidth() <= 0 || viewed->getHeight() <= 0)
        return;
    // A zoomed map is many times the navigator's size: a snapshot at full
    // size would cost its whole area at every zoom step for a picture that
    // is shown a few hundred pixels wide.
    const int longest = juce::jmax(viewed->getWidth(), viewed->getHeight());
    // For example, a 4096 x 2048 map gives scale 512 / 4096 = 0.125 and a 512 x 256 image; a 300 x
    // 200 component stays at scale 1.
    const float scale = juce::jmin(1.0f, static_cast<float>(kMaxThumbnailSide) / static_cast<float>(longest));
    if (auto* source = dynamic_cast<ThumbnailSource*>(viewed))
        thumbnail = source->createThumbnail(scale);
    else
        thumbnail = viewed->createComponentSnapshot(viewed->getLocalBounds(), false, scale);
}

void ViewportNavigator::updateVisibleArea()
{
    juce::Component* viewed = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    if (viewed == nullptr || viewed->getWidth() <= 0 || viewed->getHeight() <= 0)
        return;
    // For example, a view at x 512, 1024 wide, of a 2048-wide component gives visX 0.25 and visW
    // 0.5.
    const juce::Rectangle<int> visible = viewport->getViewArea();
    const float width = static_cast<float>(viewed->getWidth());
    const float height = static_cast<float>(viewed->getHeight());
    visX = static_cast<float>(visible.getX()) / width;
    visY = static_cast<float>(visible.getY()) / height;
    visW = static_cast<float>(visible.getWidth()) / width;
    visH = static_cast<float>(visible.getHeight()) / height;
}

bool ViewportNavigator::isInsideVisibleArea(float x, float y) const
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The test is in navigator pixels: a 200-wide navigator with visX 0.25 and visW 0.5 takes x
    // from 50 to 150.
    return w * visX <= x && x <= w * visW + w * visX && h * visY <= y && y <= h * visH + h * visY;
}

void ViewportNavigator::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (thumbnail.getWidth() <= 0)
        g.fillAll(juce::Colours::black);
    else
        g.drawImage(thumbnail, 0, 0, w, h, 0, 0, thumbnail.getWidth(), thumbnail.getHeight());
    if (viewport != nullptr)
    {
        const float fw = static_cast<float>(w);
        const float fh = static_cast<float>(h);
        g.setColour(kFrameColour.withAlpha(kFrameAlpha));
        g.drawRect(juce::Rectangle<float>(fw * visX, fh * visY, fw * visW, fh * visH), kFrameThickness);
    }
}

void ViewportNavigator::viewedComponentChanged(ObservableViewport*, juce::Component*) { resized(); }

void ViewportNavigator::visibleAreaChanged(ObservableViewport*, int, int, int, int)
{
    updateVisibleArea();
    repaint();
}

void ViewportNavigator::componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized)
{
    // A viewport resize moves only the frame; a resize of the viewed component needs the new
    // thumbnail at once; a plain move only repaints.
    if (wasResized && &component == viewport)
    {
        updateVisibleArea();
        repaint();
    }
    else if (wasResized && viewport != nullptr && &component == viewport->getViewedComponent())
    {
        rebuildThumbnail();
        updateVisibleArea();
        repaint();
    }
    else if (wasMoved)
    {
        repaint();
    }
}

void ViewportNavigator::showCursorAt(juce::Point<float> position)
{
    setMouseCursor(isInsideVisibleArea(position.x, position.y) ? juce::MouseCursor::DraggingHandCursor
                                                               : juce::MouseCursor::NormalCursor);
}

void ViewportNavigator::mouseMove(const juce::MouseEvent& event) { showCursorAt(event.position); }

void ViewportNavigator::mouseDown(const juce::MouseEvent& event)
{
    // An ignored press leaves dragStartX at -1, so the drag that follows does nothing.
    if (!event.mods.isLeftButtonDown() || !isInsideVisibleArea(event.position.x, event.position.y))
        return;
    dragStartX = visX;
    dragStartY = visY;
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void ViewportNavigator::mouseDrag(const juce::MouseEvent& event)
{
    juce::Component* viewed = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    if (!event.mods.isLeftButtonDown() || dragStartX < 0.0f || viewed == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;
    // The frame may not leave the viewed component.
    float fx = static_cast<float>(event.getDistanceFromDragStartX()) / static_cast<float>(getWidth()) + dragStartX;
    // For example, with visW 0.5 and dragStartX 0.25, a 100-pixel drag on a 200-wide navigator
    // gives 0.75, which is clamped to 0.5.
    if (fx >= 1.0f - visW)
        fx = 1.0f - visW;
    if (!(fx > 0.0f))
        fx = 0.0f;
    float fy = static_cast<float>(event.getDistanceFromDragStartY()) / static_cast<float>(getHeight()) + dragStartY;
    if (fy >= 1.0f - visH)
        fy = 1.0f - visH;
    if (!(fy > 0.0f))
        fy = 0.0f;
    // The fractions go back to viewed-component pixels, truncated.
    viewport->setViewPosition(static_cast<int>(static_cast<float>(viewed->getWidth()) * fx),
                              static_cast<int>(static_cast<float>(viewed->getHeight()) * fy));
}

void ViewportNavigator::mouseUp(const juce::MouseEvent& event)
{
    // Ends the drag: any later drag needs a new press inside the frame.
    dragStartX = dragStartY = -1.0f;
    showCursorAt(event.position);
}

} // namespace tarn
