// The toolkit's container component: routes mouse, wheel, key and idle
// calls to its children, paints them in order with clipping, repaints only
// what is dirty, and (the root panel only) keeps the one popup of the tree.
// The root is the panel without a parent; the toolkit frame holds it.
//
// Event order: the popup first, then the children topmost first, for
// mouse-downs, moves and the wheel; the popup first, then the children in
// list order, for keys; children in list order for idle, drawing and
// componentAt. Each child gets points in its own coordinates.
// The child that took the last mouse-down (or the popup under the pointer)
// is "captured": it gets the drags and the mouse-up, and is focused.
//
// Repainting (redrawIfDirty): a panel that is not up to date repaints whole;
// else a pending area (left by a removed child or a hidden popup) is
// repainted with drawClipped; else each dirty child repaints itself, and a
// child touching an area repainted earlier in the same pass repaints whole.
//
// Popups: an AWindow shown with showPopup is drawn whole above the tree at
// every frame redraw and gets the mouse first. Nested panels pass popup calls
// to the root, converting the popup's position into root coordinates. The
// popup is not a child and stays owned by whoever created it; hide it before
// deleting it.
//
// Threads: the UI thread only. The guard flags only stop re-entrant calls
// (a child that makes its own panel draw or idle again).
#pragma once

#include <cstdint>
#include <vector>

#include "widgets/components/AComponent.h"
#include "widgets/components/AContainer.h"

class AWindow;
class GuiInterface;
class InstrumentInterface;

class APanel : public AComponent, public AContainer
{
public:
    APanel(InstrumentInterface* instrumentInterface, GuiInterface* guiInterface);
    // Frees the child list only.
    ~APanel() override = default;

    // Draws what lies behind the panel's children in `rect` (absolute): the
    // panel's picture from `offset` (the rectangle's position within the
    // panel). Without a picture of its own a panel shows its parent panel's
    // (offset moved by its own position); the root without one draws nothing.
    virtual void drawBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const VSTGUI::CPoint& offset,
                                int alpha);
    // Drawn over the children in `rect`; nothing here.
    virtual void drawOverlay(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const VSTGUI::CPoint& offset,
                             int alpha);
    // Draws the popup, if any, whole with its corner at (x, y) + its position,
    // and unites its rectangle (panel coordinates) into `out`.
    virtual void drawPopup(VSTGUI::CDrawContext* context, int x, int y, VSTGUI::CRect& out);
    // The frame that holds this panel as its root.
    virtual void setFrame(AFrame* frame);
    // Shows `popup` above the tree (its position in this panel's coordinates).
    // False when a transient popup would replace one that is not.
    virtual bool showPopup(AWindow* popup);
    // Hides `popup`, or whatever popup is shown for null; the area it covered
    // is repainted at the next redraw.
    virtual void hidePopup(AComponent* popup);
    // The popup shown (by the root); null when none.
    virtual AWindow* getPopup();
    // Lets a drag near the frame's top or bottom edge scroll (when the frame
    // is scrollable).
    virtual void setAutoScroll(bool state);

    // AComponent
    AFrame* getFrame() override;
    int getAbsoluteX(bool inWindow) override;
    int getAbsoluteY(bool inWindow) override;
    void drawClipped(VSTGUI::CDrawContext* context, int x, int y, const VSTGUI::CRect& clip) override;
    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    void redrawIfDirty(VSTGUI::CDrawContext* context, int x, int y, VSTGUI::CRect& out) override;
    bool isUpToDate() override;
    // Ticks the popup and the children that want ticks.
    void idle() override;
    // A shown popup, or a child that wants ticks.
    bool wantsTicks() override;
    void focusLost() override;
    bool mouseMoved(int x, int y) override;
    bool mouseDragged(int x, int y, int buttons) override;
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseUp(int x, int y, int buttons) override;
    bool mouseExited() override;
    bool mouseWheel(int x, int y, float distance) override;
    bool keyDown(const VSTGUI::VstKeyCode& key) override;
    bool keyUp(const VSTGUI::VstKeyCode& key) override;
    AComponent* componentAt(int x, int y) override;
    void framePositionChanged(int windowX, int windowY, AFrame* frame) override;
    // Passed to every child; the panel's own flag does not change.
    void setVisible(bool state) override;

    // AContainer: false, with nothing changed, for a child not listed.
    bool remove(AComponent* child) override;
    void invalidateChild(AComponent* child) override;

    InstrumentInterface* getInstrumentInterface() const { return instrumentInterface; }
    GuiInterface* getGuiInterface() const { return guiInterface; }
    AComponent* getCaptured() const { return captured; }
    AComponent* getHovered() const { return hovered; }
    // The area still to repaint (panel coordinates), or kNoRectangle.
    const VSTGUI::CRect& getPendingDirty() const { return pendingDirty; }
    // The root of the tree this panel is in (itself when it has no parent).
    APanel* getRootPanel();
    // Kept by the root for its tree, so that each editor keeps its own: when
    // a button of the tree last hid its tooltip (millisecondClock), which
    // lets the next button's show at once. A shown tooltip clears it.
    void noteTooltipHidden(int64_t at)
    {
        tooltipHidden = true;
        tooltipHiddenAt = at;
    }
    void noteTooltipShown() { tooltipHidden = false; }
    bool tooltipHiddenWithin(int64_t now, int64_t milliseconds) const
    {
        return tooltipHidden && now - tooltipHiddenAt < milliseconds;
    }

protected:
    // Makes `component` the captured child (focus moves to it).
    void capture(AComponent* component);
    // Ends the capture (the captured child loses the focus).
    void releaseCapture();
    // Forgets the hovered child, telling it the pointer left.
    void clearHover();
    // Adds `rect` (panel coordinates) to the area to repaint.
    void addPendingDirty(const VSTGUI::CRect& rect);

    AWindow* popup = nullptr;
    AComponent* captured = nullptr;
    AFrame* frame = nullptr;
    AComponent* hovered = nullptr;
    GuiInterface* guiInterface;
    InstrumentInterface* instrumentInterface;
    bool drawing = false;
    bool redrawing = false;
    bool idling = false;
    VSTGUI::CRect pendingDirty = kNoRectangle;
    bool tooltipHidden = false;
    int64_t tooltipHiddenAt = 0;

private:
    // Lists the children that want ticks again when the demand count moved.
    void refreshTickers();

    // The children that wanted ticks at tick demand count `tickersAt`.
    std::vector<AComponent*> tickers;
    uint32_t tickersAt = 0;
    bool tickersListed = false;

    // The panel's rectangle at (x, y).
    VSTGUI::CRect rectAt(int atX, int atY) const { return VSTGUI::CRect(atX, atY, atX + width, atY + height); }
};
