/*
 * Implements the frame. It owns a draw context whose image spans from (0, 0) to the frame's
 * bottom-right corner, and, when attaching succeeds, a FrameComponent that shows that image in the
 * host's X11 window. idle redraws changed views into the image, collects the drawn rectangles and
 * hands them to the component to present. Mouse and key events pass through the frame, which
 * records the pointer, the view under it and the focus view before forwarding them to
 * CViewContainer. The window holds the keyboard while a focus view or a window of the editor's own
 * (ownWindowKeys) needs it.
 */
#include "platform/vstgui/frame/CFrame.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdlib>

#include "platform/vstgui/frame/CTooltipSupport.h"
#include "platform/vstgui/frame/FrameComponent.h"
#include "platform/vstgui/frame/RepaintPump.h"
#include "platform/vstgui/x11/X11Bridge.h"

namespace VSTGUI {

namespace {

bool displayNamed()
{
    const char* display = std::getenv("DISPLAY");
    // An unset or empty DISPLAY means there is no X server to attach to, so the frame stays
    // headless.
    return display != nullptr && display[0] != '\0';
}

bool onMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    // This looks up the MessageManager without creating one; where none exists, the frame is
    // headless too.
    return manager != nullptr && manager->isThisTheMessageThread();
}

// True when `view` is `ancestor` or lies inside it.
bool within(const CView* view, const CView* ancestor)
{
    for (const CView* v = view; v != nullptr; v = v->getParentView())
        if (v == ancestor)
            return true;
    return false;
}

} // namespace

CFrame::CFrame(const CRect& rect, void* window, VSTGUIEditorInterface* owner)
    : CViewContainer(rect), systemWindow(window), editor(owner)
{
    // The image is made before any window, so a headless frame has one too. It is sized to right
    // and bottom rather than width and height because it starts at (0, 0): a rect
    // (10,20)-(410,320) gives a 410 x 320 image.
    makeContext(rect.right, rect.bottom);
    if (systemWindow != nullptr && displayNamed() && onMessageThread())
    {
        component = std::make_unique<FrameComponent>(*this);
        // If attaching fails, the component is dropped and the frame runs headless. The screen
        // position is measured only once a window exists.
        if (component->attachTo(systemWindow))
            updatePosition();
        else
            component.reset();
    }
}

CFrame::~CFrame()
{
    // The views go first, while the frame they may ask for still exists.
    removeAll(true);
    component.reset();
}

void CFrame::makeContext(CCoord width, CCoord height)
{
    // A zero or negative size becomes 1 pixel.
    juce::Image image(juce::Image::ARGB, std::max(1, width), std::max(1, height), false, juce::SoftwareImageType());
    auto made = std::make_unique<CDrawContext>(image);
    // The new image starts black. When growing from 400x300 to 500x300, columns 0-399 come from
    // the old image and 400-499 stay black until the views redraw.
    made->clearImage(kBlackCColor);
    if (context != nullptr)
    {
        // What the old image showed stays where it was.
        const PixelCanvas& from = context->pixels();
        const PixelCanvas& to = made->pixels();
        const int columns = std::min(from.width(), to.width());
        for (int y = 0; y < std::min(from.height(), to.height()); ++y)
            std::copy_n(from.row(y), columns, to.row(y));
    }
    context = std::move(made);
}

void CFrame::idle()
{
    // A call made while idle is already running returns at once.
    if (inIdle)
        return;
    inIdle = true;
    if (tooltips != nullptr)
        tooltips->idle();
    // Cleared on every call, so getDrawnRects reports only this idle's rectangles.
    drawn.clear();
    const uint32_t changes = changeCount();
    // Views are drawn on the first idle and afterwards only when the change count differs from the
    // one last drawn: counts 7 then 7 skip drawing, 7 then 8 draw. The offset and clip are reset
    // so drawing starts at the image origin with no leftover clip.
    if (!drawnOnce || changes != drawnChanges)
    {
        drawnOnce = true;
        drawnChanges = changes;
        context->setOffset(CPoint());
        context->resetClipRect();
        redrawChanged(context.get(), drawn);
    }
    // A refreshWindow request is consumed once. It adds the whole image to what is shown without
    // redrawing any view.
    if (refreshAll)
    {
        refreshAll = false;
        drawn.push_back(CRect(0, 0, context->getWidth(), context->getHeight()));
    }
    // Headless, the drawn list is still kept for getDrawnRects, but nothing is shown.
    if (component != nullptr)
        component->present(drawn);
    inIdle = false;
}

void CFrame::takeExposures()
{
    if (component != nullptr)
        component->takeExposures();
}

bool CFrame::hasQueuedEvents() const { return component != nullptr && X11Bridge::eventsQueued(); }

bool CFrame::getPosition(CCoord& x, CCoord& y) const
{
    if (component == nullptr)
        return false;
    x = screenPosition.h;
    y = screenPosition.v;
    return true;
}

bool CFrame::updatePosition()
{
    int x = 0;
    int y = 0;
    // On a failed query, screenPosition keeps its old value, so getPosition may report an earlier
    // place.
    if (component == nullptr || !X11Bridge::screenPosition(component->windowId(), x, y))
        return false;
    screenPosition = CPoint(x, y);
    return true;
}

void CFrame::takeKeyboard()
{
    if (component != nullptr)
        component->takeKeyboard();
}

void CFrame::giveKeyboardBack()
{
    // The keyboard stays with the window while a focus view or a window of the editor's own still
    // needs it.
    if (component != nullptr && focusView == nullptr && !ownWindowKeys)
        component->giveKeyboardBack();
}

void CFrame::onKeyboardLost()
{
    // ownWindowKeys is cleared before setFocusView, so the giveKeyboardBack that setFocusView
    // reaches is not blocked by it.
    const bool ownWindow = ownWindowKeys;
    ownWindowKeys = false;
    if (focusView != nullptr)
        setFocusView(nullptr);
    else if (ownWindow && component != nullptr)
        component->giveKeyboardBack(); // only notes that the window holds it no more
}

void CFrame::keyboardForOwnWindow()
{
    ownWindowKeys = true;
    // This marks that the press now being dispatched claimed the keyboard; onMouseDown checks it
    // after dispatch.
    ownWindowClaimed = true;
    takeKeyboard();
}

void CFrame::giveKeyboardToHost()
{
    // Nothing happens unless a window of the editor's own holds the keys. Even then,
    // giveKeyboardBack keeps them if a focus view has them.
    if (!ownWindowKeys)
        return;
    ownWindowKeys = false;
    giveKeyboardBack();
}

bool CFrame::takeHostWindowChange()
{
    HostWindowWatch* watch = component != nullptr ? component->hostWindows() : nullptr;
    return watch != nullptr && watch->takeChange();
}

bool CFrame::isHostWindowShown() const
{
    HostWindowWatch* watch = component != nullptr ? component->hostWindows() : nullptr;
    return watch != nullptr && watch->isShown();
}

unsigned long CFrame::hostTopLevel() const
{
    HostWindowWatch* watch = component != nullptr ? component->hostWindows() : nullptr;
    return watch != nullptr ? watch->topLevel() : 0;
}

bool CFrame::setSize(CCoord width, CCoord height)
{
    // Zero or negative sizes are refused and leave everything unchanged.
    if (width <= 0 || height <= 0)
        return false;
    CRect newSize = size;
    newSize.setWidth(width).setHeight(height);
    // Only the width and height change, so the top-left stays put. The image is remade at right
    // and bottom and keeps its overlapping old pixels.
    size = newSize;
    mouseableArea = newSize;
    makeContext(newSize.right, newSize.bottom);
    if (component != nullptr)
        component->setSize(newSize.right, newSize.bottom);
    setDirty(true);
    return true;
}

int32_t CFrame::onKeyDown(VstKeyCode& key)
{
    RepaintPump::wake(); // a key may open a menu or a box, in a modal loop
    // An invisible focus view is skipped. A result other than -1 from the focus view stops the key
    // there; -1 lets the containers try it.
    if (focusView != nullptr && focusView->isVisible())
        if (const int32_t result = focusView->onKeyDown(key); result != -1)
            return result;
    return CViewContainer::onKeyDown(key);
}

int32_t CFrame::onKeyUp(VstKeyCode& key)
{
    if (focusView != nullptr && focusView->isVisible())
        if (const int32_t result = focusView->onKeyUp(key); result != -1)
            return result;
    return CViewContainer::onKeyUp(key);
}

void CFrame::setFocusView(CView* view)
{
    // Setting the current view again does nothing, so that view is not told it lost the focus.
    if (view == focusView)
        return;
    CView* previous = focusView;
    // The field changes before looseFocus runs. A nested setFocusView from that handler therefore
    // compares against the new focus.
    focusView = view;
    if (previous != nullptr)
        previous->looseFocus();
    // The view that lost the focus may have given it to another meanwhile.
    if (focusView != nullptr)
        takeKeyboard();
    else
        giveKeyboardBack();
}

void CFrame::trackMouse(const CPoint& where, int32_t buttons)
{
    mouseLocation = where;
    mouseButtons = buttons;
    // Enter and exit are sent only when the view under the pointer changes, exit before enter.
    // Each gets a copy of where, converted to that view's coordinates, because frameToLocal takes
    // its point by reference.
    CView* over = getViewAt(where, true);
    if (over == mouseOverView)
        return;
    if (mouseOverView != nullptr)
    {
        CPoint local = where;
        mouseOverView->onMouseExited(mouseOverView->frameToLocal(local), buttons);
    }
    mouseOverView = over;
    if (mouseOverView != nullptr)
    {
        CPoint local = where;
        mouseOverView->onMouseEntered(mouseOverView->frameToLocal(local), buttons);
    }
}

CMouseEventResult CFrame::onMouseDown(const CPoint& where, int32_t buttons)
{
    RepaintPump::wake(); // a press may open a menu or a box, in a modal loop
    trackMouse(where, buttons);
    if (tooltips != nullptr)
        tooltips->onMouseDown();
    if (focusView != nullptr)
    {
        CPoint local = where;
        if (!focusView->getViewSize().pointInside(focusView->frameToLocal(local)))
            setFocusView(nullptr); // a press elsewhere ends a text edit
    }
    // A window of the editor's own keeps the keyboard only for presses that
    // land in it (its view claims the keyboard again as it takes the press).
    const bool heldForOwnWindow = ownWindowKeys;
    // The flag is cleared before dispatch. A view that calls keyboardForOwnWindow while taking the
    // press sets it again; otherwise a window holding the keys gives them back to the host.
    ownWindowClaimed = false;
    const CMouseEventResult result = CViewContainer::onMouseDown(where, buttons);
    if (heldForOwnWindow && !ownWindowClaimed)
        giveKeyboardToHost();
    return result;
}

CMouseEventResult CFrame::onMouseUp(const CPoint& where, int32_t buttons)
{
    RepaintPump::wake();
    // The release is dispatched first. Tracking then runs with no buttons, so enter and exit after
    // a drag report the buttons as released.
    const CMouseEventResult result = CViewContainer::onMouseUp(where, buttons);
    trackMouse(where, 0);
    return result;
}

CMouseEventResult CFrame::onMouseMoved(const CPoint& where, int32_t buttons)
{
    trackMouse(where, buttons);
    if (tooltips != nullptr)
        tooltips->onMouseMoved(where);
    return CViewContainer::onMouseMoved(where, buttons);
}

bool CFrame::onWheel(const CPoint& where, float distance, int32_t buttons)
{
    trackMouse(where, buttons);
    return CViewContainer::onWheel(where, distance, buttons);
}

void CFrame::onMouseLeft()
{
    if (tooltips != nullptr)
        tooltips->onMouseLeft();
    if (mouseOverView == nullptr)
        return;
    // The field is cleared before the handler runs, so a repeated onMouseLeft finds no view and
    // the view gets only one exit.
    CView* left = mouseOverView;
    mouseOverView = nullptr;
    CPoint local = mouseLocation;
    left->onMouseExited(left->frameToLocal(local), mouseButtons);
}

bool CFrame::isPointerInWindow() const
{
    // Without a window the pointer counts as inside, so headless frames still show tooltips.
    return component == nullptr
           || X11Bridge::pointerInside(component->windowId(), component->getWidth(), component->getHeight());
}

void CFrame::onViewRemoved(CView* view)
{
    // within walks parent links up from the stored view, so removing any of its ancestors clears
    // it. A null stored view is never within anything.
    if (within(focusView, view))
        setFocusView(nullptr);
    if (within(mouseOverView, view))
        mouseOverView = nullptr;
}

} // namespace VSTGUI
