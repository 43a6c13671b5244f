// Base of everything the frame shows: a rectangle in its parent's
// coordinates, a mouse area, a dirty flag, visibility and focus, and the
// mouse, wheel and key events. A view is reference-counted (CReferenceCounter):
// the container it is added to takes over its creation reference.
//
// Coordinates: a view's rectangle and the points of its mouse events are in
// its parent container's child coordinates (the frame's children: frame, that
// is window, coordinates); draw() receives a context whose offset maps those
// coordinates onto the image.
//
// Threads: the UI thread only (JUCE's message thread). Other threads hand
// values to the editor, whose idle sets them on views.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/vst/VstApi.h"
#include "platform/vstgui/base/CPoint.h"
#include "platform/vstgui/base/CRect.h"
#include "platform/vstgui/base/CReferenceCounter.h"
#include "platform/vstgui/base/VstguiTypes.h"

namespace VSTGUI {

class CBitmap;
class CDrawContext;
class CFrame;
class CViewContainer;

using VstKeyCode = vst::VstKeyCode;

// Ids of the data a view may carry as attributes.
using CViewAttributeID = uint32_t;
// The view's tooltip: its text with the terminating zero.
inline constexpr CViewAttributeID kCViewTooltipAttribute = 0x63767474; // 'cvtt'

class CView : public CReferenceCounter
{
public:
    explicit CView(const CRect& size);
    ~CView() override;

    // Draws the view; the base draws its background bitmap, if any, over its
    // rectangle.
    virtual void draw(CDrawContext* context);
    // Draws the part `updateRect` (same coordinates as the view's rectangle);
    // the base draws the whole view.
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    // Draws what changed in a dirty view and answers the part it drew (same
    // coordinates as the view's rectangle; empty when nothing), which is all
    // the frame then sends to the window. The base draws the whole view.
    virtual CRect drawChanged(CDrawContext* context);

    // Mouse events; `where` is in the same coordinates as the view's rectangle.
    // The base answers kMouseEventNotImplemented.
    virtual CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons);
    virtual CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons);
    virtual CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons);
    virtual CMouseEventResult onMouseEntered(const CPoint& where, int32_t buttons);
    virtual CMouseEventResult onMouseExited(const CPoint& where, int32_t buttons);
    // One wheel notch is 1; turning away from the user is positive. True when
    // the view used it.
    virtual bool onWheel(const CPoint& where, float distance, int32_t buttons);
    // 1 when handled, -1 when not.
    virtual int32_t onKeyDown(VstKeyCode& key);
    virtual int32_t onKeyUp(VstKeyCode& key);
    // Whether a press at `where` is for this view: its mouse area holds the point.
    virtual bool hitTest(const CPoint& where, int32_t buttons = -1) const;

    // Drawn at the frame's next idle while dirty.
    virtual void setDirty(bool state = true)
    {
        dirty = state;
        if (state)
            noteChange();
    }
    virtual bool isDirty() const { return dirty; }
    void invalid() { setDirty(true); }
    // Asks the parent to repaint `rect` (in this view's coordinates) at the
    // frame's next idle, whatever lies there.
    void invalidRect(const CRect& rect);

    virtual void setVisible(bool state);
    bool isVisible() const { return visible; }
    void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    // A transparent view has no background of its own (containers fill none).
    virtual void setTransparency(bool state);
    bool getTransparency() const { return transparent; }

    // Focus: the frame gives key events to its focus view. takeFocus is a
    // request to become active (an option menu pops up); it answers whether
    // anything came of it.
    virtual bool takeFocus() { return false; }
    virtual void looseFocus() {}
    void setWantsFocus(bool state) { focusWanted = state; }
    bool wantsFocus() const { return focusWanted; }

    const CRect& getViewSize() const { return size; }
    CRect& getViewSize(CRect& out) const { return out = size; }
    // Moves or resizes the view; `invalidate` repaints the old and new places.
    virtual void setViewSize(const CRect& newSize, bool invalidate = true);
    const CRect& getMouseableArea() const { return mouseableArea; }
    CRect& getMouseableArea(CRect& out) const { return out = mouseableArea; }
    void setMouseableArea(const CRect& area) { mouseableArea = area; }
    CCoord getWidth() const { return size.width(); }
    CCoord getHeight() const { return size.height(); }

    // The background picture (referenced while set).
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }

    CViewContainer* getParentView() const { return parent; }
    // The frame the view is shown in, or null while it is not attached to one.
    virtual CFrame* getFrame() const;
    bool isAttached() const { return parent != nullptr; }
    // Converts a point between this view's coordinates and the frame's.
    CPoint& localToFrame(CPoint& point) const;
    CPoint& frameToLocal(CPoint& point) const;

    // Called by a container when the view is added to it and removed from it.
    virtual void attached(CViewContainer* container);
    virtual void removed(CViewContainer* container);

    // Counts, for every frame of the process, what may leave something to
    // draw: a view made dirty, a control's value set, a part asked to be
    // repainted. A frame whose idle finds the count as it was at its last
    // drawing has nothing to draw and walks no view.
    static uint32_t changeCount() { return changes.load(std::memory_order_relaxed); }
    static void noteChange() { changes.fetch_add(1, std::memory_order_relaxed); }

    // Lets pending idle work run; nothing here (the editor's idle does it).
    void doIdleStuff() {}

    // Attributes: blocks of bytes kept under an id (the tooltip is one).
    // setAttribute copies `size` bytes (false for a negative size or null
    // data); getAttribute copies the block into `data` when it fits in
    // `inSize` bytes and gives its size in `outSize`.
    bool setAttribute(CViewAttributeID id, int32_t size, const void* data);
    bool getAttributeSize(CViewAttributeID id, int32_t& outSize) const;
    bool getAttribute(CViewAttributeID id, int32_t inSize, void* data, int32_t& outSize) const;
    bool removeAttribute(CViewAttributeID id);

protected:
    CRect size;
    CRect mouseableArea;

private:
    CViewContainer* parent = nullptr;
    CBitmap* background = nullptr;
    bool dirty = true;
    static inline std::atomic<uint32_t> changes{0};
    bool visible = true;
    bool mouseEnabled = true;
    bool transparent = false;
    bool focusWanted = false;
    std::map<CViewAttributeID, std::vector<char>> attributes;
};

} // namespace VSTGUI
