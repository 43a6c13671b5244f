/*
 * Routes the frame's events down a component tree, paints it, and manages a single popup window
 * held by the root panel. Events go first to a shown popup under the point, then to children from
 * last to first, with coordinates made relative to each child. The child that takes a press is
 * captured and receives the drag and release. Popup and auto-scroll requests travel up through
 * parent panels to the root, which alone holds the popup and the AFrame. redrawIfDirty chooses
 * between a whole repaint, a clipped repaint of pending areas, and per-child redraws. tickers
 * caches the children that want idle ticks and is rebuilt when the global demand count changes.
 */
#include "widgets/components/APanel.h"

#include "widgets/components/AFrame.h"
#include "widgets/components/AWindow.h"

using VSTGUI::CDrawContext;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

// A popup never ends closer than this to the bottom of what the frame shows,
// so it stays clear of the window's lower edge.
constexpr int kPopupBottomClearance = 30;

// Child bounds are in parent coordinates; offsetting them by the panel's draw position gives the
// child's rectangle in the context.
CRect boundsAt(const AComponent* child, int atX, int atY) { return child->getBounds().offset(atX, atY); }

} // namespace

APanel::APanel(InstrumentInterface* instrument, GuiInterface* gui) : guiInterface(gui), instrumentInterface(instrument)
{}

// The new capture hears focusGained before the old one hears focusLost. Capturing the same
// component again does nothing, so neither hears a duplicate.
void APanel::capture(AComponent* component)
{
    if (component == captured)
        return;
    component->focusGained();
    AComponent* previous = captured;
    captured = component;
    if (previous != nullptr)
        previous->focusLost();
}

void APanel::releaseCapture()
{
    AComponent* previous = captured;
    captured = nullptr;
    if (previous != nullptr)
        previous->focusLost();
}

// Pending areas are collected into one united rectangle, so two far-apart areas also repaint what
// lies between them.
void APanel::addPendingDirty(const CRect& rect) { pendingDirty.unite(rect); }

// Events ---------------------------------------------------------------------

bool APanel::mouseDown(int mx, int my, int buttons)
{
    // A popup under the press takes it ahead of every child, and the press is always reported as
    // taken.
    if (popup != nullptr && popup->hitTest(mx, my))
    {
        AComponent* shown = popup;
        capture(shown);
        shown->mouseDown(mx - shown->getX(), my - shown->getY(), buttons);
        return true;
    }
    // Children are tried from last to first, so the one drawn last, on top, wins. A child that
    // declines stays captured only until the next sibling is tried.
    for (size_t i = children.size(); i-- > 0;)
    {
        if (i >= children.size())
            continue; // an earlier child took siblings away
        AComponent* child = children[i];
        if (!child->isVisible() || !child->hitTest(mx, my))
            continue;
        capture(child);
        if (child->mouseDown(mx - child->getX(), my - child->getY(), buttons))
            return true;
    }
    // No child took the press: the whole panel is marked for repaint and the capture is dropped.
    // The frame then sees an untaken press, which lets a drag scroll it.
    markDirty();
    releaseCapture();
    return false;
}

bool APanel::mouseDragged(int mx, int my, int buttons)
{
    if (captured == nullptr)
        return false;
    // Drags and releases go only to the captured component, wherever the pointer now is, in that
    // component's coordinates.
    return captured->mouseDragged(mx - captured->getX(), my - captured->getY(), buttons);
}

bool APanel::mouseUp(int mx, int my, int buttons)
{
    if (captured == nullptr)
        return false;
    // The release is reported as handled whatever the component answers. The capture is kept until
    // the next press changes it.
    captured->mouseUp(mx - captured->getX(), my - captured->getY(), buttons);
    return true;
}

bool APanel::mouseMoved(int mx, int my)
{
    // Hovering over the popup also captures it, so the popup hears focusGained; hovered is left
    // unchanged.
    if (popup != nullptr && popup->hitTest(mx, my))
    {
        AComponent* shown = popup;
        capture(shown);
        return shown->mouseMoved(mx - shown->getX(), my - shown->getY());
    }
    for (size_t i = children.size(); i-- > 0;)
    {
        if (i >= children.size())
            continue;
        AComponent* child = children[i];
        // Unlike presses, hidden children are not skipped here. A child counts as hovered only
        // when its mouseMoved answers true; otherwise the search goes on below it.
        if (!child->hitTest(mx, my) || !child->mouseMoved(mx - child->getX(), my - child->getY()))
            continue;
        // The old hovered child hears mouseExited only after the new one is stored, and only when
        // the hovered child changed.
        if (hovered != child)
        {
            AComponent* previous = hovered;
            hovered = child;
            if (previous != nullptr)
                previous->mouseExited();
        }
        return true;
    }
    clearHover();
    return false;
}

bool APanel::mouseExited()
{
    clearHover();
    return true;
}

void APanel::clearHover()
{
    AComponent* previous = hovered;
    hovered = nullptr;
    if (previous != nullptr)
        previous->mouseExited();
}

bool APanel::mouseWheel(int mx, int my, float distance)
{
    if (popup != nullptr && popup->hitTest(mx, my))
    {
        AComponent* shown = popup;
        capture(shown);
        return shown->mouseWheel(mx - shown->getX(), my - shown->getY(), distance);
    }
    // A wheel outside a shown popup closes the popup before the children get it.
    if (popup != nullptr)
        hidePopup(nullptr);
    // Only the topmost child under the point is tried, visible or not, and its answer is returned.
    // A wheel over no child is still reported as taken.
    for (size_t i = children.size(); i-- > 0;)
    {
        if (i >= children.size())
            continue;
        AComponent* child = children[i];
        if (!child->hitTest(mx, my))
            continue;
        capture(child);
        return child->mouseWheel(mx - child->getX(), my - child->getY(), distance);
    }
    releaseCapture();
    return true;
}

bool APanel::keyDown(const VSTGUI::VstKeyCode& key)
{
    // A shown popup first, as for the mouse: it is what the user works in.
    if (popup != nullptr && popup->keyDown(key))
        return true;
    // Keys go to children in insertion order, not topmost first, and stop at the first child that
    // takes them.
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->keyDown(key))
            return true;
    return false;
}

bool APanel::keyUp(const VSTGUI::VstKeyCode& key)
{
    if (popup != nullptr && popup->keyUp(key))
        return true;
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->keyUp(key))
            return true;
    return false;
}

AComponent* APanel::componentAt(int mx, int my)
{
    // Unlike the mouse events, the first child in insertion order under the point is chosen and
    // searched further. The panel answers itself when no child is hit.
    for (AComponent* child : children)
        if (child->hitTest(mx, my))
            return child->componentAt(mx - child->getX(), my - child->getY());
    return this;
}

void APanel::framePositionChanged(int windowX, int windowY, AFrame* hostFrame)
{
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->framePositionChanged(windowX, windowY, hostFrame);
}

// Only the children are switched; the panel itself does not store a visibility here.
void APanel::setVisible(bool state)
{
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->setVisible(state);
}

// Losing focus drops the capture, so the captured child inside this panel hears focusLost too.
void APanel::focusLost() { releaseCapture(); }

void APanel::idle()
{
    // idling stops re-entry when a ticker's idle leads back to this panel.
    if (idling)
        return;
    idling = true;
    // The popup ticks before the children, once per idle.
    if (popup != nullptr)
        popup->idle();
    refreshTickers();
    changed = false;
    for (size_t i = 0; i < tickers.size(); ++i)
    {
        tickers[i]->idle();
        if (changed)
            break; // a child added or removed children: the rest waits for the next tick
    }
    idling = false;
}

bool APanel::wantsTicks()
{
    refreshTickers();
    // A shown popup alone makes the panel want ticks, even when no child ticks.
    return popup != nullptr || !tickers.empty();
}

void APanel::refreshTickers()
{
    // Most ticks find nothing started or stopped, and visit only the few
    // components with a timer or a poll instead of the whole tree.
    const uint32_t demand = tickDemandCount();
    // The list is rebuilt on the first call, and afterwards only when the global demand count has
    // moved since it was built.
    if (tickersListed && demand == tickersAt)
        return;
    tickersListed = true;
    tickersAt = demand;
    tickers.clear();
    // Only direct children are listed. A nested panel joins when its own wantsTicks answers true,
    // and it then ticks its own list.
    for (AComponent* child : children)
        if (child->wantsTicks())
            tickers.push_back(child);
}

bool APanel::isUpToDate()
{
    // The panel is stale when it, any child or the popup is stale; the first stale child ends the
    // walk.
    if (!upToDate)
        return false;
    for (AComponent* child : children)
        if (!child->isUpToDate())
            return false;
    return popup == nullptr || popup->isUpToDate();
}

// Drawing --------------------------------------------------------------------

void APanel::draw(CDrawContext* context, int atX, int atY)
{
    if (drawing)
        return;
    drawing = true;
    const CRect whole = rectAt(atX, atY);
    drawBackground(context, whole, CPoint(0, 0), 255);
    for (size_t i = 0; i < children.size(); ++i)
    {
        AComponent* child = children[i];
        // Each child is clipped to its own rectangle so it cannot paint over its siblings, and the
        // clip returns to the whole panel after each child.
        context->setClipRect(boundsAt(child, atX, atY));
        child->draw(context, atX + child->getX(), atY + child->getY());
        context->setClipRect(whole);
    }
    drawOverlay(context, whole, CPoint(0, 0), 255);
    drawing = false;
}

void APanel::drawClipped(CDrawContext* context, int atX, int atY, const CRect& clip)
{
    if (drawing)
        return;
    drawing = true;
    context->setClipRect(clip);
    // offset is where the clip's corner lies inside the panel, so the background and overlay are
    // drawn for that part only.
    const CPoint offset(clip.left - atX, clip.top - atY);
    drawBackground(context, clip, offset, 255);
    for (size_t i = 0; i < children.size(); ++i)
    {
        AComponent* child = children[i];
        CRect part = boundsAt(child, atX, atY);
        // Children outside the clip are skipped. part is the child's rectangle cut to the clip,
        // and it limits both the context's clip and what the child draws.
        if (clip.isEmpty() || part.isEmpty())
            continue;
        part.bound(clip);
        if (part.isEmpty())
            continue;
        context->setClipRect(part);
        child->drawClipped(context, atX + child->getX(), atY + child->getY(), part);
    }
    context->setClipRect(clip);
    drawOverlay(context, clip, offset, 255);
    drawing = false;
}

void APanel::redrawIfDirty(CDrawContext* context, int atX, int atY, CRect& out)
{
    if (redrawing || drawing)
        return;
    redrawing = true;
    // Three cases, in this order: the panel itself is stale and everything is painted; areas are
    // pending from removed children or hidden popups and are painted clipped as one rectangle;
    // otherwise each child repaints only what it has dirty.
    if (!upToDate)
    {
        upToDate = true;
        pendingDirty = kNoRectangle; // the whole panel is repainted anyway
        draw(context, atX, atY);
        out = rectAt(atX, atY);
    }
    else if (pendingDirty != kNoRectangle)
    {
        // pendingDirty is kept in panel coordinates and moved to the draw position here.
        const CRect area = CRect(pendingDirty).offset(atX, atY);
        pendingDirty = kNoRectangle;
        drawClipped(context, atX, atY, area);
        out = area;
    }
    else
    {
        const CRect whole = rectAt(atX, atY);
        for (size_t i = 0; i < children.size(); ++i)
        {
            AComponent* child = children[i];
            const CRect childRect = boundsAt(child, atX, atY);
            context->setClipRect(childRect);
            CRect reported = kNoRectangle;
            // out starts as what the caller already repainted and grows with each child's report.
            // A later child overlapping an area painted earlier is therefore drawn again.
            if (out.isEmpty() || !out.rectOverlap(childRect))
            {
                child->redrawIfDirty(context, atX + child->getX(), atY + child->getY(), reported);
            }
            else
            {
                // Part of this child may have been painted over earlier in this pass:
                // it is painted whole, so it is up to date too.
                child->setUpToDate(true);
                child->draw(context, atX + child->getX(), atY + child->getY());
                reported = childRect;
            }
            context->setClipRect(whole);
            out.unite(reported);
        }
        // The overlay is redrawn over the united area only when something was painted.
        if (!out.isEmpty())
            drawOverlay(context, out, CPoint(out.left - atX, out.top - atY), 255);
    }
    redrawing = false;
}

void APanel::drawBackground(CDrawContext* context, const CRect& rect, const CPoint& offset, int alpha)
{
    // A panel has no background of its own. It asks its parent, with the offset moved by the
    // panel's position so the parent draws the matching part; the root, having no parent, draws
    // nothing.
    if (APanel* above = getParentPanel())
        above->drawBackground(context, rect, CPoint(offset.h + x, offset.v + y), alpha);
}

void APanel::drawOverlay(CDrawContext*, const CRect&, const CPoint&, int) {}

void APanel::drawPopup(CDrawContext* context, int atX, int atY, CRect& out)
{
    if (popup == nullptr)
        return;
    const CRect bounds = popup->getBounds();
    // The popup's bounds are in root coordinates and are added to out unmoved. The clip is left at
    // the popup's rectangle; AFrame::paintAbove resets it afterwards.
    context->setClipRect(CRect(bounds).offset(atX, atY));
    popup->draw(context, atX + popup->getX(), atY + popup->getY());
    out.unite(bounds);
}

// Popups ---------------------------------------------------------------------

void APanel::setFrame(AFrame* hostFrame) { frame = hostFrame; }

bool APanel::showPopup(AWindow* shown)
{
    if (shown == nullptr)
        return false;
    // Nested panels pass the popup upward, moving its position by their own so it ends in root
    // coordinates. The call fails when the parent is not a panel.
    if (parent != nullptr)
    {
        APanel* above = getParentPanel();
        if (above == nullptr)
            return false;
        shown->setPosition(shown->getX() + x, shown->getY() + y);
        return above->showPopup(shown);
    }
    // Showing the popup that is already shown succeeds and changes nothing.
    if (popup == shown)
        return true;
    if (popup != nullptr)
    {
        // A transient popup never replaces a non-transient one. Every other pair replaces the
        // shown popup.
        if (!popup->isTransient() && shown->isTransient())
            return false;
        hidePopup(nullptr);
    }
    if (frame != nullptr)
    {
        // The popup is pushed inside the frame's visible rectangle; the left edge wins over the
        // right, and the top over the bottom clearance. For example, with visible (0,100,400,400)
        // and a popup 120 tall at y 300, 420 exceeds 370, so y becomes 250.
        const CRect visible = frame->getVisibleRect();
        int px = shown->getX();
        int py = shown->getY();
        if (px + shown->getWidth() > visible.right)
            px = visible.right - shown->getWidth();
        if (px < visible.left)
            px = visible.left;
        if (py + shown->getHeight() > visible.bottom - kPopupBottomClearance)
            py = visible.bottom - kPopupBottomClearance - shown->getHeight();
        if (py < visible.top)
            py = visible.top;
        shown->setPosition(px, py);
    }
    shown->popupShown();
    shown->setParent(this);
    popup = shown;
    noteTreeChange(); // the tree's up-to-date state now includes the popup's
    return true;
}

void APanel::hidePopup(AComponent* which)
{
    if (parent != nullptr)
    {
        if (APanel* above = getParentPanel())
            above->hidePopup(which);
        return;
    }
    // hidePopup(nullptr) hides whatever popup is shown; any other pointer hides it only when it is
    // the shown popup.
    if (popup == nullptr || (which != nullptr && which != popup))
        return;
    AWindow* hidden = popup;
    popup = nullptr;
    // The capture is dropped without focusLost for the hidden popup.
    if (captured == hidden)
        captured = nullptr;
    if (frame != nullptr)
    {
        frame->setDirty(true);
        if (!hidden->isTransient())
            frame->ownWindowClosed();
    }
    // The popup's area is queued, so the tree under it is painted again through the pending path
    // of redrawIfDirty.
    addPendingDirty(hidden->getBounds());
}

AWindow* APanel::getPopup()
{
    // Asked of any panel, this answers the nearest popup found going up toward the root.
    if (popup != nullptr)
        return popup;
    APanel* above = getParentPanel();
    return above != nullptr ? above->getPopup() : nullptr;
}

void APanel::setAutoScroll(bool state)
{
    if (parent != nullptr)
    {
        if (APanel* above = getParentPanel())
            above->setAutoScroll(state);
        return;
    }
    if (frame != nullptr)
        frame->setAutoScroll(state);
}

// Tree -----------------------------------------------------------------------

bool APanel::remove(AComponent* child)
{
    if (!contains(child))
        return false;
    // Returns false for a component that is not a child. Capture and hover are cleared without
    // events, and the child's area is queued for repaint before the container removes it.
    if (captured == child)
        captured = nullptr;
    if (hovered == child)
        hovered = nullptr;
    addPendingDirty(child->getBounds());
    AContainer::remove(child);
    return true;
}

void APanel::invalidateChild(AComponent* child)
{
    if (child != nullptr)
        child->markDirty();
}

APanel* APanel::getRootPanel()
{
    APanel* root = this;
    while (APanel* above = root->getParentPanel())
        root = above;
    return root;
}

// A panel without a frame of its own takes the frame that AComponent finds.
AFrame* APanel::getFrame() { return frame != nullptr ? frame : AComponent::getFrame(); }

int APanel::getAbsoluteX(bool inWindow)
{
    int result = AComponent::getAbsoluteX(inWindow);
    // In window coordinates, only a panel holding a frame adds the frame's placement of the root.
    if (inWindow && frame != nullptr)
        result += frame->getWindowX();
    return result;
}

int APanel::getAbsoluteY(bool inWindow)
{
    int result = AComponent::getAbsoluteY(inWindow);
    // Y also subtracts the scroll, since scrolled rows sit above the control's top edge.
    if (inWindow && frame != nullptr)
        result += frame->getWindowY() - frame->getScrollOffset();
    return result;
}
