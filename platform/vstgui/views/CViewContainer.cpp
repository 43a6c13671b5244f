/*
 * Holds child views in drawing order, later children on top, and routes drawing and input through
 * them. drawRect paints the background and every visible child cut to a rectangle. redrawChanged
 * draws only dirty views, parts queued by invalidChildRect and whatever those overdraw, and it
 * reports each drawn rectangle in image coordinates. Mouse and wheel events go to the topmost
 * visible, mouse-enabled child that hits, and a child that handled a press gets the moves and the
 * release that follow. The container forgets every child when it is destroyed.
 */
#include "platform/vstgui/views/CViewContainer.h"

#include <algorithm>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/drawing/CDrawContext.h"
#include "platform/vstgui/frame/CFrame.h"

namespace VSTGUI {

namespace {

// Puts the context's offset and clip back as they were.
class SavedDrawState
{
public:
    // Captures the offset and clip on construction and restores them in the destructor, so every
    // return path and nested draw leaves the context as the caller had it.
    explicit SavedDrawState(CDrawContext* c) : context(c), offset(c->getOffset()), clip(c->clipInImage()) {}
    ~SavedDrawState()
    {
        context->setOffset(offset);
        context->setClipInImage(clip);
    }
    SavedDrawState(const SavedDrawState&) = delete;
    SavedDrawState& operator=(const SavedDrawState&) = delete;
    const CRect& outerClip() const { return clip; }

private:
    CDrawContext* context;
    CPoint offset;
    CRect clip;
};

// Moves a rectangle from offset coordinates to image coordinates by adding the context's current
// offset.
CRect inImage(CRect rect, const CPoint& offset) { return rect.offset(offset.h, offset.v); }

// Clips to `rect` (offset coordinates) within the clip that was in force.
void clipTo(CDrawContext* context, const CRect& rect, const CRect& outerClip)
{
    // Bounding by the outer clip keeps a child inside its container's visible part even when the
    // child's rectangle overhangs it.
    CRect clip = inImage(rect, context->getOffset());
    clip.bound(outerClip);
    context->setClipInImage(clip);
}

bool sharesPixels(const CRect& a, const CRect& b)
{
    CRect common = a;
    // True when the rectangles overlap in at least one pixel; bound changes only the copy.
    return !common.bound(b).isEmpty();
}

} // namespace

CViewContainer::CViewContainer(const CRect& rect, CFrame*, CBitmap* bitmap) : CView(rect)
{
    if (bitmap != nullptr)
        setBackground(bitmap);
}

// Removing with forget releases the container's reference on each child, which deletes a child
// that has no other references.
CViewContainer::~CViewContainer() { removeAll(true); }

bool CViewContainer::addView(CView* view)
{
    // A view can belong to one container at a time; a refused view stays with the caller.
    if (view == nullptr || isChild(view) || view->isAttached())
        return false;
    children.push_back(view);
    view->attached(this);
    return true;
}

bool CViewContainer::addView(CView* view, const CRect& mouseArea, bool mouseEnabled)
{
    if (view == nullptr || isChild(view) || view->isAttached())
        return false;
    // These are set only after the same checks pass, so a refused view is left unchanged.
    view->setMouseableArea(mouseArea);
    view->setMouseEnabled(mouseEnabled);
    return addView(view);
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end())
        return false;
    // The pressed view is cleared and the frame is told while the view is still attached. Its old
    // place is queued for repaint, and only then is it unlinked and maybe forgotten, which may
    // delete it.
    if (mouseDownView == view)
        mouseDownView = nullptr;
    if (CFrame* frame = getFrame())
        frame->onViewRemoved(view);
    if (view->isVisible())
        invalidChildRect(view->getViewSize());
    children.erase(it);
    view->removed(this);
    if (withForget)
        view->forget();
    return true;
}

void CViewContainer::removeAll(bool withForget)
{
    // Removing from the back makes each erase the last element of the vector.
    while (!children.empty())
        removeView(children.back(), withForget);
}

bool CViewContainer::isChild(const CView* view) const
{
    return std::find(children.begin(), children.end(), view) != children.end();
}

CView* CViewContainer::getView(int32_t index) const
{
    return index >= 0 && index < getNbViews() ? children[static_cast<size_t>(index)] : nullptr;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const
{
    const CPoint origin = getChildOrigin();
    const CPoint local = where - origin;
    // Checks children topmost first. With deep set, a point inside a child container returns the
    // innermost visible view holding it, or the container itself when none of its children does.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (!child->isVisible() || !child->getViewSize().pointInside(local))
            continue;
        if (deep)
            if (auto* container = dynamic_cast<CViewContainer*>(child))
                if (CView* inner = container->getViewAt(local, true))
                    return inner;
        return child;
    }
    return nullptr;
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    backgroundColor = color;
    setDirty(true);
}

void CViewContainer::draw(CDrawContext* context) { drawRect(context, size); }

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    if (CBitmap* bitmap = getBackground())
    {
        // The bitmap is read at the part's position within the container. For a container at (50,
        // 20), a part starting at (60, 30) reads from (10, 10).
        bitmap->draw(context, rect, CPoint(rect.left - size.left, rect.top - size.top));
    }
    else if (!getTransparency())
    {
        context->setFillColor(backgroundColor);
        context->fillRect(CRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1));
    }
}

// Draws the background, then each visible child that meets the area, in order and clipped to its
// part. A child drawn whole is marked clean, together with its pending parts if it is a container,
// and so is the container itself when the whole of it was drawn.
void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (context == nullptr)
        return;
    CRect area = updateRect;
    area.bound(size);
    if (area.isEmpty())
        return;
    const SavedDrawState saved(context);
    clipTo(context, area, saved.outerClip());
    const CRect containerClip = context->clipInImage();
    drawBackgroundRect(context, area);

    // Children are in child coordinates, so the offset moves by the origin and the area shifts
    // back by it. With origin (100, 40), area (100,40,200,90) becomes (0,0,100,50).
    const CPoint origin = getChildOrigin();
    context->setOffset(context->getOffset() + origin);
    CRect local = area;
    local.offset(-origin.h, -origin.v);
    for (CView* child : children)
    {
        if (!child->isVisible())
            continue;
        CRect part = child->getViewSize();
        part.bound(local);
        if (part.isEmpty())
            continue;
        clipTo(context, part, containerClip);
        child->drawRect(context, part);
        if (part == child->getViewSize())
        {
            child->setDirty(false);
            if (auto* container = dynamic_cast<CViewContainer*>(child))
                container->forgetPending();
        }
    }
    if (area == size)
    {
        setDirty(false);
        forgetPending();
    }
}

void CViewContainer::invalidChildRect(const CRect& rect)
{
    if (rect.isEmpty())
        return;
    // Queued in child coordinates until the next redrawChanged or full drawRect; bumping the
    // change count keeps the frame's idle from skipping the draw.
    pending.push_back(rect);
    noteChange();
}

void CViewContainer::redrawChanged(CDrawContext* context, std::vector<CRect>& drawn)
{
    // Appends to `drawn` each rectangle it drew, in image coordinates. A dirty container is drawn
    // whole and nothing else is done. Otherwise it redraws the queued parts and the dirty
    // transparent children, then visits each child in order.
    if (context == nullptr || !isVisible())
        return;
    if (isDirty())
    {
        drawRect(context, size);
        drawn.push_back(inImage(size, context->getOffset()));
        return;
    }
    const CPoint origin = getChildOrigin();
    std::vector<CRect> redrawn; // children's coordinates
    std::vector<CRect> asked;
    // Swapping takes the queued parts and leaves pending empty, so the loop below works on a fixed
    // list.
    asked.swap(pending);
    // A transparent child shows what lies under it: it is drawn again with
    // the background and the views below.
    for (const CView* child : children)
        if (child->isVisible() && child->isDirty() && child->getTransparency())
            asked.push_back(child->getViewSize());
    // Each part is moved from child to container coordinates and cut to the container, then drawn
    // with everything in it. It is recorded in image coordinates for the window and back in child
    // coordinates for the overlap checks below.
    for (CRect rect : asked)
    {
        rect.offset(origin.h, origin.v);
        rect.bound(size);
        if (rect.isEmpty())
            continue;
        drawRect(context, rect);
        drawn.push_back(inImage(rect, context->getOffset()));
        redrawn.push_back(rect.offset(-origin.h, -origin.v));
    }

    // For the pass over the children, the context is clipped to the container and offset into
    // child coordinates; the saved state restores both on return.
    const SavedDrawState saved(context);
    clipTo(context, size, saved.outerClip());
    const CRect containerClip = context->clipInImage();
    const CPoint childOffset = context->getOffset() + origin;
    context->setOffset(childOffset);
    for (CView* child : children)
    {
        if (!child->isVisible())
            continue;
        const CRect& rect = child->getViewSize();
        // What was drawn over this child earlier in this pass.
        CRect under;
        // under becomes the union of this child's overlaps with everything drawn so far. A part
        // (0,0,50,50) drawn earlier and a child at (40,40,80,80) give (40,40,50,50).
        for (const CRect& r : redrawn)
        {
            if (!sharesPixels(r, rect))
                continue;
            CRect common = r;
            under.unite(common.bound(rect));
        }
        auto* container = dynamic_cast<CViewContainer*>(child);
        if (container != nullptr)
        {
            // Nothing lies over this container, so it draws only its own changes. What it draws is
            // added to redrawn in child coordinates, so later siblings that overlap it repaint on
            // top.
            if (under.isEmpty())
            {
                const size_t before = drawn.size();
                clipTo(context, rect, containerClip);
                container->redrawChanged(context, drawn);
                context->setOffset(childOffset);
                for (size_t i = before; i < drawn.size(); ++i)
                    redrawn.push_back(CRect(drawn[i]).offset(-childOffset.h, -childOffset.v));
                continue;
            }
            // Something was drawn over this container, so it is painted whole and marked clean
            // instead of drawing its own changes, and its whole rectangle is reported.
            clipTo(context, rect, containerClip);
            container->drawRect(context, rect);
            container->setDirty(false);
            container->forgetPending();
            redrawn.push_back(rect);
            drawn.push_back(inImage(rect, childOffset));
            continue;
        }
        // A clean plain view with nothing drawn over it is left as it is.
        if (!child->isDirty() && under.isEmpty())
            continue;
        // A plain view repaints what was drawn over it, then what changed in it.
        CRect changed = under;
        if (!under.isEmpty())
        {
            clipTo(context, under, containerClip);
            child->drawRect(context, under);
        }
        if (child->isDirty())
        {
            clipTo(context, rect, containerClip);
            changed.unite(child->drawChanged(context));
        }
        // Cleared even when drawChanged answered an empty part, so the view is not drawn again
        // until it changes.
        child->setDirty(false);
        if (changed.isEmpty())
            continue;
        redrawn.push_back(changed);
        drawn.push_back(inImage(changed, childOffset));
    }
}

CMouseEventResult CViewContainer::onMouseDown(const CPoint& where, int32_t buttons)
{
    // Tries children topmost first. Not handled or not implemented lets the press fall through to
    // the children below; only kMouseEventHandled captures the child for the moves and the
    // release.
    const CPoint local = where - getChildOrigin();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(local, buttons))
            continue;
        const CMouseEventResult result = child->onMouseDown(local, buttons);
        if (result == kMouseEventNotHandled || result == kMouseEventNotImplemented)
            continue;
        if (result == kMouseEventHandled)
            mouseDownView = child;
        return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(const CPoint& where, int32_t buttons)
{
    // The release goes to the view that took the press even if the pointer has left it, and the
    // capture ends whatever the result.
    CView* target = mouseDownView;
    mouseDownView = nullptr;
    if (target == nullptr)
        return kMouseEventNotHandled;
    return target->onMouseUp(where - getChildOrigin(), buttons);
}

CMouseEventResult CViewContainer::onMouseMoved(const CPoint& where, int32_t buttons)
{
    const CPoint local = where - getChildOrigin();
    // While a press is captured, moves go to that view alone, with no hit test.
    if (mouseDownView != nullptr)
        return mouseDownView->onMouseMoved(local, buttons);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (child->isVisible() && child->getMouseEnabled() && child->hitTest(local, buttons))
            return child->onMouseMoved(local, buttons);
    }
    return kMouseEventNotHandled;
}

int32_t CViewContainer::onKeyDown(VstKeyCode& key)
{
    // Keys are offered to visible children topmost first, regardless of the pointer or mouse
    // enablement, until one answers other than -1.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->isVisible())
            if (const int32_t result = (*it)->onKeyDown(key); result != -1)
                return result;
    return -1;
}

int32_t CViewContainer::onKeyUp(VstKeyCode& key)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->isVisible())
            if (const int32_t result = (*it)->onKeyUp(key); result != -1)
                return result;
    return -1;
}

bool CViewContainer::onWheel(const CPoint& where, float distance, int32_t buttons)
{
    const CPoint local = where - getChildOrigin();
    // The wheel goes to the topmost hitting child that uses it; a child returning false passes it
    // to the children below.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (child->isVisible() && child->getMouseEnabled() && child->hitTest(local, buttons)
            && child->onWheel(local, distance, buttons))
            return true;
    }
    return false;
}

} // namespace VSTGUI
