// One element of the toolkit's component tree: a knob, a lamp, a panel, a
// popup. The tree lives inside one VSTGUI control (AFrame) and is drawn
// through VSTGUI's drawing context.
//
// Coordinates:
// - A component's (x, y) is relative to its parent's top-left corner.
// - hitTest takes a point in the parent's coordinates; every other mouse
//   operation takes the point in the component's own ((0, 0) is its corner).
// - draw, drawClipped and redrawIfDirty take the absolute offset at which the
//   component's corner lies in the drawing context (the context's own offset
//   stays 0); clips are in the same absolute coordinates.
//
// Repainting: a component that must be repainted is "not up to date"
// (markDirty). The frame's redraw walks the tree and paints only those.
//
// Ownership: a component owns nothing; its parent is a back reference. The
// object that created a component deletes it, after taking it out of its
// container (a container never owns its children).
//
// Threads: the UI thread only, like the whole tree.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/vstgui/base/CRect.h"
#include "platform/vstgui/drawing/CDrawContext.h"
#include "platform/vstgui/views/CView.h"

class AContainer;
class AFrame;
class APanel;
class IComponentOperationListener;

class AComponent
{
public:
    // "Nothing to report, nothing pending".
    static constexpr VSTGUI::CRect kNoRectangle{-1, -1, -1, -1};

    AComponent();
    virtual ~AComponent();
    // Components alive in the process (a check that closing an editor frees
    // its whole tree).
    static int getLiveCount();
    AComponent(const AComponent&) = delete;
    AComponent& operator=(const AComponent&) = delete;

    // Geometry; neither call marks the component dirty.
    virtual void setBounds(int x, int y, int width, int height);
    virtual void setPosition(int x, int y);
    // (px, py) in the parent's coordinates; left and top edges inside, right
    // and bottom outside.
    virtual bool hitTest(int px, int py);
    // The frame hosting the tree this component is in; null while detached.
    virtual AFrame* getFrame();
    // The sum of the positions of this component and its ancestors below the
    // root (the root contributes none of its own). With inWindow the root adds
    // where the frame shows it in the editor window: window coordinates.
    virtual int getAbsoluteX(bool inWindow);
    virtual int getAbsoluteY(bool inWindow);

    // Draws the part inside `clip` (absolute); the base ignores the clip and
    // draws everything.
    virtual void drawClipped(VSTGUI::CDrawContext* context, int x, int y, const VSTGUI::CRect& clip);
    // Draws the whole component with its corner at (x, y).
    virtual void draw(VSTGUI::CDrawContext* context, int x, int y) = 0;
    // Repaints the component when it is not up to date: marks it up to date
    // first (so a draw that marks it again repaints next time), draws it and
    // reports its rectangle at (x, y) in `out`; else `out` is kNoRectangle.
    virtual void redrawIfDirty(VSTGUI::CDrawContext* context, int x, int y, VSTGUI::CRect& out);
    virtual bool isUpToDate();
    // The frame's periodic tick (the editor's idle).
    virtual void idle();
    // Whether idle() has work to do now. Panels tick only the children that
    // want it, so a component whose answer may have changed calls
    // noteTickDemand(); the base has no work.
    virtual bool wantsTicks();
    virtual void focusGained();
    virtual void focusLost();

    // Mouse, wheel and keys; true when handled. Points in own coordinates;
    // buttons are VSTGUI's bits (kLButton 2, kRButton 8, kShift 16, kAlt 64).
    virtual bool mouseMoved(int x, int y);
    virtual bool mouseDragged(int x, int y, int buttons);
    virtual bool mouseDown(int x, int y, int buttons);
    virtual bool mouseUp(int x, int y, int buttons);
    virtual bool mouseExited();
    // One wheel notch is 1; turning away from the user is positive.
    virtual bool mouseWheel(int x, int y, float distance);
    virtual bool keyDown(const VSTGUI::VstKeyCode& key);
    virtual bool keyUp(const VSTGUI::VstKeyCode& key);
    // The innermost component at (x, y) (own coordinates); the base: itself.
    virtual AComponent* componentAt(int x, int y);
    // Where the root's corner lies in the editor window now.
    virtual void framePositionChanged(int windowX, int windowY, AFrame* frame);

    // Both mark the component dirty on a change only.
    virtual void setEnabled(bool state);
    virtual void* getExtension();
    virtual bool isVisible();
    virtual void setVisible(bool state);

    int getId() const { return id; }
    void setId(int newId) { id = newId; }
    int getX() const { return x; }
    int getY() const { return y; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The rectangle in the parent's coordinates.
    VSTGUI::CRect getBounds() const { return VSTGUI::CRect(x, y, x + width, y + height); }
    bool isEnabled() const { return enabled; }
    bool isFocused() const { return focused; }

    // Set by containers (and by a panel showing a popup).
    void setParent(AContainer* container) { parent = container; }
    AContainer* getParent() const { return parent; }
    // The parent as a panel, when it is one: the panel services (background,
    // popups) are reached through it; null otherwise.
    APanel* getParentPanel() const;

    void setUpToDate(bool state)
    {
        upToDate = state;
        if (!state)
            noteTreeChange();
    }
    // The way every widget asks to be repainted.
    void markDirty()
    {
        upToDate = false;
        noteTreeChange();
    }

    // Counts, for every tree of the process, what may leave a component not
    // up to date: one made, one marked dirty, a child or a popup added. A
    // frame whose tree was up to date at some count needs no walk to know it
    // still is while the count stays.
    static uint32_t treeChangeCount() { return treeChanges.load(std::memory_order_relaxed); }
    static void noteTreeChange() { treeChanges.fetch_add(1, std::memory_order_relaxed); }

    // Counts, for every tree of the process, what may change which components
    // want ticks: a child added or removed, one deleted, a timer started or
    // stopped. A panel that listed its ticking children at some count keeps
    // the list while the count stays.
    static uint32_t tickDemandCount() { return tickDemand.load(std::memory_order_relaxed); }
    static void noteTickDemand() { tickDemand.fetch_add(1, std::memory_order_relaxed); }

    void setOperationListener(IComponentOperationListener* listener) { operationListener = listener; }
    IComponentOperationListener* getOperationListener() const { return operationListener; }

protected:
    // The parent as a component (null without parent or when the parent is
    // not a component).
    AComponent* getParentComponent() const;

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int id = 0;
    AContainer* parent = nullptr;
    bool upToDate = false;
    bool enabled = true;
    bool visible = true;
    IComponentOperationListener* operationListener = nullptr;
    bool focused = false;

private:
    // Atomic only because tests may drive editors from more than one thread.
    static inline std::atomic<uint32_t> treeChanges{0};
    static inline std::atomic<uint32_t> tickDemand{0};
};
