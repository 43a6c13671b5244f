/*
 * Base view behaviour: drawing falls back to the background bitmap and every event handler
 * declines by default. Invalidation and coordinate conversion walk up through the parent
 * containers, and attributes are byte blocks kept in a map by id.
 */
#include "platform/vstgui/views/CView.h"

#include <cassert>
#include <cstring>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/drawing/CDrawContext.h"
#include "platform/vstgui/views/CViewContainer.h"

namespace VSTGUI {

CView::CView(const CRect& rect) : size(rect), mouseableArea(rect) {}

CView::~CView()
{
    // A view is deleted by its last forget(), after its container let it go.
    assert(parent == nullptr && "a view was forgotten while a container still held it");
    // The view holds one reference on its background, taken in setBackground, and releases it
    // here.
    if (background != nullptr)
        background->forget();
}

void CView::draw(CDrawContext* context)
{
    if (background != nullptr)
        background->draw(context, size);
}

void CView::drawRect(CDrawContext* context, const CRect&) { draw(context); }

// The base redraws its whole rectangle and reports all of it, so the frame sends all of it to the
// window; a subclass may answer a smaller part.
CRect CView::drawChanged(CDrawContext* context)
{
    drawRect(context, size);
    return size;
}

CMouseEventResult CView::onMouseDown(const CPoint&, int32_t) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(const CPoint&, int32_t) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(const CPoint&, int32_t) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseEntered(const CPoint&, int32_t) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseExited(const CPoint&, int32_t) { return kMouseEventNotImplemented; }
bool CView::onWheel(const CPoint&, float, int32_t) { return false; }
int32_t CView::onKeyDown(VstKeyCode&) { return -1; }
int32_t CView::onKeyUp(VstKeyCode&) { return -1; }

bool CView::hitTest(const CPoint& where, int32_t) const { return mouseableArea.pointInside(where); }

// A detached view has no container to queue the part in, so its request is dropped.
void CView::invalidRect(const CRect& rect)
{
    if (parent != nullptr)
        parent->invalidChildRect(rect);
}

void CView::setVisible(bool state)
{
    if (visible == state)
        return;
    visible = state;
    // Showing marks the view itself for drawing. Hiding instead asks the parent to repaint the old
    // rectangle, because the view will no longer draw over it.
    if (visible)
        setDirty(true);
    else
        invalidRect(size);
}

void CView::setTransparency(bool state)
{
    if (transparent == state)
        return;
    transparent = state;
    setDirty(true);
}

void CView::setViewSize(const CRect& newSize, bool invalidate)
{
    // Invalidating before and after the assignment covers both places: the old rectangle goes to
    // the parent's pending list, and the new one is drawn through the dirty flag.
    if (invalidate)
        invalidRect(size);
    size = newSize;
    if (invalidate)
        setDirty(true);
}

void CView::setBackground(CBitmap* bitmap)
{
    if (bitmap == background)
        return;
    if (bitmap != nullptr)
        bitmap->remember();
    if (background != nullptr)
        background->forget();
    background = bitmap;
    setDirty(true);
}

CFrame* CView::getFrame() const { return parent != nullptr ? parent->getFrame() : nullptr; }

// Adds each ancestor's child origin in turn. Under a single container whose child origin is (100,
// 40), a point (5, 5) becomes (105, 45).
CPoint& CView::localToFrame(CPoint& point) const
{
    for (const CViewContainer* p = parent; p != nullptr; p = p->getParentView())
    {
        const CPoint origin = p->getChildOrigin();
        point.offset(origin.h, origin.v);
    }
    return point;
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    for (const CViewContainer* p = parent; p != nullptr; p = p->getParentView())
    {
        const CPoint origin = p->getChildOrigin();
        point.offset(-origin.h, -origin.v);
    }
    return point;
}

void CView::attached(CViewContainer* container)
{
    parent = container;
    setDirty(true);
}

void CView::removed(CViewContainer*) { parent = nullptr; }

bool CView::setAttribute(CViewAttributeID id, int32_t size, const void* data)
{
    // A zero size with null data is accepted and stores an empty block; setting an existing id
    // replaces its block.
    if (size < 0 || (data == nullptr && size > 0))
        return false;
    const char* bytes = static_cast<const char*>(data);
    attributes[id].assign(bytes, bytes + size);
    return true;
}

bool CView::getAttributeSize(CViewAttributeID id, int32_t& outSize) const
{
    const auto found = attributes.find(id);
    if (found == attributes.end())
        return false;
    outSize = static_cast<int32_t>(found->second.size());
    return true;
}

bool CView::getAttribute(CViewAttributeID id, int32_t inSize, void* data, int32_t& outSize) const
{
    const auto found = attributes.find(id);
    // Fails without copying when the buffer is smaller than the block. outSize is set only on
    // success, so a caller can ask getAttributeSize first.
    if (found == attributes.end() || data == nullptr || inSize < static_cast<int32_t>(found->second.size()))
        return false;
    outSize = static_cast<int32_t>(found->second.size());
    if (outSize > 0)
        std::memcpy(data, found->second.data(), found->second.size());
    return true;
}

bool CView::removeAttribute(CViewAttributeID id) { return attributes.erase(id) > 0; }

} // namespace VSTGUI
