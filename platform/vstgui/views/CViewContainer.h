// A view holding views, drawn in the order they were added (the last on
// top). Its children's rectangles are relative to its top-left corner (the
// frame's: to the window's). It fills its background with its bitmap or, when
// not transparent, its colour.
//
// Ownership: addView takes over the view's creation reference; removeView
// (view, true) forgets it (deleting a view nobody else remembers), removeView
// (view, false) hands it back to the caller. The destructor forgets every
// child.
//
// Mouse: a press goes to the topmost visible, mouse-enabled child whose mouse
// area holds the point (a child that does not handle it passes it to the one
// below); the child that answers kMouseEventHandled gets the moves and the
// release of that press. Moves without a press go to the topmost child under
// the pointer, the wheel likewise.
//
// Threads: the UI thread only.
#pragma once

#include <vector>

#include "platform/vstgui/base/CColor.h"
#include "platform/vstgui/views/CView.h"

namespace VSTGUI {

class CViewContainer : public CView
{
public:
    // `frame` is accepted for the usual call shape; the frame that counts is
    // the one the container is attached to.
    CViewContainer(const CRect& size, CFrame* frame = nullptr, CBitmap* background = nullptr);
    ~CViewContainer() override;

    // False (and nothing taken over) for null or a view already held.
    bool addView(CView* view);
    bool addView(CView* view, const CRect& mouseArea, bool mouseEnabled = true);
    bool removeView(CView* view, bool withForget = true);
    void removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    int32_t getNbViews() const { return static_cast<int32_t>(children.size()); }
    CView* getView(int32_t index) const;
    // The topmost visible child whose rectangle holds `where` (given in this
    // container's own coordinates, as its rectangle); with `deep`, the
    // innermost such view.
    CView* getViewAt(const CPoint& where, bool deep = false) const;

    void setBackgroundColor(const CColor& color);
    const CColor& getBackgroundColor() const { return backgroundColor; }

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // The background under `rect` (the container's own coordinates).
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& rect);

    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    // A key goes to the visible children, topmost first, until one handles
    // it (its answer); -1 when none does.
    int32_t onKeyDown(VstKeyCode& key) override;
    int32_t onKeyUp(VstKeyCode& key) override;

    // Where the children's coordinates start, in this container's own
    // coordinates: its top-left corner (the frame: the window's origin).
    virtual CPoint getChildOrigin() const { return size.getTopLeft(); }
    // Repaints `rect` (children's coordinates) at the frame's next idle.
    void invalidChildRect(const CRect& rect);

    // Draws what changed since the last call: the whole container when it is
    // dirty; else the areas asked for with invalidChildRect, then the children
    // in order (a dirty transparent child: its area, background and views
    // below included). A child container lying on a part drawn before it in
    // this pass is drawn whole, else it draws what changed in it; a plain view
    // repaints the part drawn over it, and what changed in it when it is dirty
    // (drawChanged). Appends every drawn rectangle, in image coordinates, to
    // `drawn`. The context's offset is that of this container's own
    // coordinates.
    virtual void redrawChanged(CDrawContext* context, std::vector<CRect>& drawn);

private:
    void forgetPending() { pending.clear(); }

    std::vector<CView*> children;
    CView* mouseDownView = nullptr;
    CColor backgroundColor = kBlackCColor;
    std::vector<CRect> pending; // children's coordinates
};

} // namespace VSTGUI
