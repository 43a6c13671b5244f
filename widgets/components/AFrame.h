// The bridge between VSTGUI and the toolkit: one VSTGUI control in the
// editor's CFrame that owns the root panel of the component tree, paints it
// through an offscreen buffer of the root's size, turns VSTGUI's mouse and
// wheel calls into component events in root coordinates, feeds the tree its
// idle ticks and hover, and attaches the option menus toolkit widgets pop up
// to the CFrame.
//
// Coordinates: VSTGUI points are in window coordinates; the root gets
// (x - control left, y - control top + scroll). `scroll` is the root's row
// shown at the control's top edge (0 unless the frame is scrollable).
//
// Painting is two-level: only the dirty parts of the tree are repainted into
// the buffer. While the frame does not scroll and the root fits the control,
// the buffer is the part of the window's own image under the control, so
// what was repainted is all that changes on the screen (drawChanged reports
// it). Otherwise the buffer is an image of the root's size, and the whole
// visible rectangle is copied into the window at every draw. idle() marks
// the control dirty when the tree is not up to date (a widget changed, or a
// popup is shown), so VSTGUI draws it at its next update.
//
// Hover is produced at idle only (the editor passes back the pointer the
// frame last saw), never while a button is held on the frame. It ends when
// the pointer leaves the frame's control (the window told so) and, since a
// window is not always told (not while the host held the pointer), when a
// hover popup shows and the display says the pointer is out of the window.
//
// Ownership: the frame owns the root panel and the buffer. Option menus are
// the widgets' (see showOptionMenu). Overlay views are not owned.
//
// Threads: the UI thread only (VSTGUI's events and paints, the editor's idle).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vstgui/drawing/COffscreenContext.h"
#include "platform/vstgui/views/CControl.h"
#include "platform/vstgui/views/CControlListener.h"

namespace VSTGUI {
class CFrame;
class COptionMenu;
} // namespace VSTGUI

class APanel;
class GuiInterface;
class InstrumentInterface;

class AFrame : public VSTGUI::CControl, public VSTGUI::CControlListener
{
public:
    // Pixels from the top or bottom edge within which a drag scrolls, and how
    // far each move event then scrolls.
    static constexpr int kAutoScrollZone = 20;
    static constexpr int kAutoScrollStep = 10;
    // Pixels one wheel notch scrolls.
    static constexpr int kWheelStep = 30;
    // While a hover popup shows, the display is asked this often whether the
    // pointer is still in the window (a round trip).
    static constexpr int64_t kPointerLookMs = 200;

    // `origin` is subtracted from the control's rectangle where the root is
    // placed in the window (the editor passes (0, 0)).
    AFrame(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, const VSTGUI::CPoint& origin,
           VSTGUI::CFrame* cframe, InstrumentInterface* instrumentInterface, GuiInterface* guiInterface);
    // Deletes the root panel and the buffer.
    ~AFrame() override;

    // CView / CControl. drawRect repaints the tree under `updateRect` where
    // the buffer is the window's image (something else may have been drawn
    // there), then what is dirty; drawChanged only what is dirty, and answers
    // what changed in the window.
    void draw(VSTGUI::CDrawContext* context) override;
    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    VSTGUI::CRect drawChanged(VSTGUI::CDrawContext* context) override;
    void setDirty(bool state = true) override;
    // Without a root: kMouseDownEventHandledButDontNeedMovedOrUpEvents (3).
    VSTGUI::CMouseEventResult onMouseDown(const VSTGUI::CPoint& where, int32_t buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(const VSTGUI::CPoint& where, int32_t buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(const VSTGUI::CPoint& where, int32_t buttons) override;
    // The pointer left the control (out of the window, or onto another view):
    // hover ends, unless a button is held on the frame.
    VSTGUI::CMouseEventResult onMouseExited(const VSTGUI::CPoint& where, int32_t buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, float distance, int32_t buttons) override;

    // CControlListener: the frame ignores its controls' values.
    void valueChanged(VSTGUI::CControl* control) override;
    using VSTGUI::CControl::valueChanged;

    // The editor's idle, with the pointer position the frame last recorded
    // (getLastPointer): hover, the tree's idle, and a repaint request when the
    // tree is not up to date.
    virtual void idle(int pointerX, int pointerY);
    // As idle, but invalidates the whole control at once when the tree is not
    // up to date (painting in place: the next draw shows the whole control).
    virtual void idleInvalidate(int pointerX, int pointerY);
    // The root's keys; false without a root.
    virtual bool keyDown(const VSTGUI::VstKeyCode& key);
    virtual bool keyUp(const VSTGUI::VstKeyCode& key);
    // VSTGUI's keys that no focus view took (the CFrame passes them on):
    // the root's, 1 when it took them, else -1.
    int32_t onKeyDown(VSTGUI::VstKeyCode& key) override { return keyDown(key) ? 1 : -1; }
    int32_t onKeyUp(VSTGUI::VstKeyCode& key) override { return keyUp(key) ? 1 : -1; }
    // Scrolls by the wheel when scrollable (consumes the wheel either way);
    // false only without a root. The tree never gets the frame's wheel.
    virtual bool scrollByWheel(VSTGUI::CDrawContext* context, const VSTGUI::CPoint& where, float distance);
    virtual bool isToolkitFrame() { return true; }

    // Takes ownership of `root` (the previous root is not deleted: callers
    // set it once) and becomes its frame.
    void setRoot(APanel* root);
    APanel* getRoot() const { return root; }
    void setCFrame(VSTGUI::CFrame* frame) { cframe = frame; }
    VSTGUI::CFrame* getCFrame() const { return cframe; }
    // Tells the tree where the CFrame lies in the window (the root's corner
    // at (x, y - scroll)), when that corner is not where the tree last heard
    // it was.
    void notifyFramePosition(int x, int y);

    // Where the root's top-left corner is shown in the editor window, scroll
    // not counted: (origin x + control left, origin y + control top).
    int getWindowX() const;
    int getWindowY() const;
    // What the control shows, in root coordinates: (0, scroll, control width,
    // scroll + control height). Popups are kept inside it.
    VSTGUI::CRect getVisibleRect() const;
    int getScrollOffset() const { return scroll; }
    // The pointer position of the last VSTGUI move event (window coordinates).
    VSTGUI::CPoint getLastPointer() const { return VSTGUI::CPoint(lastPointerX, lastPointerY); }

    // Attaches `menu` to the CFrame and pops it up; answers what the popup
    // answered (true: an entry was picked). The popup's modal run ends the
    // press that opened it. A previously shown menu is taken
    // off the CFrame first. While attached, the CFrame holds the menu's
    // creation reference; removeOptionMenu(false), forgetOptionMenu, the next
    // showOptionMenu and detach hand it back to the widget.
    bool showOptionMenu(VSTGUI::COptionMenu* menu);
    // Takes the shown menu off the CFrame, releasing it when asked.
    void removeOptionMenu(bool release);
    // Takes `menu` off the CFrame when it is the shown one, without releasing
    // it: a widget calls this before it deletes its menu.
    void forgetOptionMenu(VSTGUI::COptionMenu* menu);
    VSTGUI::COptionMenu* getShownMenu() const { return shownMenu; }

    // A window of the tree's own (a popup that is not transient: the curve
    // editor, the learn window) that the user clicked into has the
    // keyboard; when it closes the keyboard goes back to the host.
    void ownWindowClosed();

    // Before the editor takes the frame out of the CFrame: takes the shown
    // menu off, hides the root's children and frees the buffer.
    void detach();

    // VSTGUI views painted into the buffer above the root, in insertion order
    // (each once).
    void addOverlayView(VSTGUI::CView* view);

    // Scrolling is off unless set; turning it on turns double buffering on.
    void setScrollable(bool state);
    bool isScrollable() const { return scrollable; }
    void setAutoScroll(bool state) { autoScroll = state; }
    bool isAutoScroll() const { return autoScroll; }
    // With a root: scroll = offset clamped to 0 .. root height - visible
    // height (0 when the root is shorter), and a repaint.
    void setScrollOffset(int offset);
    // Resizes the control (keeping its corner), the CFrame and, through the
    // instrument interface, the host's window; scroll takes `newScroll`
    // unless it is -1. Always true.
    bool setVisibleSize(int width, int height, int newScroll);
    // Resizes the CFrame and the control's mouse area. Always true.
    bool setFrameSize(int width, int height);
    // Puts `view` into the CFrame in place of this control (which is handed
    // back to its owner, not released).
    void swapWith(VSTGUI::CView* view);

    // Copies `area` of `buffer` into `context` except the part under
    // `excluded`, taking the source from `source` (the pixel for area's
    // corner).
    static void blitAround(VSTGUI::COffscreenContext* buffer, VSTGUI::CDrawContext* context, const VSTGUI::CRect& area,
                           const VSTGUI::CRect& excluded, const VSTGUI::CPoint& source);

    VSTGUI::COffscreenContext* getOffscreen() const { return offscreen.get(); }
    // True when the buffer is the window's own image under the control.
    bool paintsInPlace() const { return inPlace && offscreen != nullptr; }
    bool isPressed() const { return pressed; }
    bool isDoubleBuffered() const { return doubleBuffer; }
    GuiInterface* getGuiInterface() const { return guiInterface; }
    bool isSuspended() const { return suspended; }

private:
    // A window point in root coordinates.
    int rootX(const VSTGUI::CPoint& where) const { return where.h - size.left; }
    int rootY(const VSTGUI::CPoint& where) const { return where.v - size.top + scroll; }
    int clampScroll(int offset) const;
    // The control's visible rectangle where it lands in its context.
    VSTGUI::CRect visibleArea() const;
    // Makes the buffer ready for drawing into `context` (see the painting note
    // above); false when nothing is to be painted now.
    bool prepareBuffer(VSTGUI::CDrawContext* context);
    // Repaints what is dirty, the overlays and the popup into the buffer;
    // answers the repainted part (root coordinates).
    VSTGUI::CRect paintBuffer();
    // The overlays and the popup, over the tree; unites what they cover into
    // `repainted`.
    void paintAbove(VSTGUI::CRect& repainted);
    // Copies the visible rectangle into `context` unless the buffer is its
    // image; false when it is (nothing to copy).
    bool showBuffer(VSTGUI::CDrawContext* context);
    // Hover and the tree's idle; true when the tree wants a repaint.
    bool idleTree(int pointerX, int pointerY);
    // Ends hover: the tree hears that the pointer left, and the idle's
    // pointer stays out until the next move.
    void pointerLeft();
    // While a hover popup shows (`justShown`: it showed in this idle), asks
    // the display now and then whether the pointer left the window.
    void lookForPointer(bool justShown);

    int scroll = 0;
    // The root's corner as last told to the tree (notifyFramePosition).
    VSTGUI::CPoint toldCorner;
    bool toldPosition = false;
    // The tree was up to date when the change count was upToDateAt.
    bool treeUpToDate = false;
    uint32_t upToDateAt = 0;
    bool autoScroll = false;
    bool scrollable = false;
    VSTGUI::CFrame* cframe;
    VSTGUI::COptionMenu* shownMenu = nullptr;
    APanel* root = nullptr;
    std::unique_ptr<VSTGUI::COffscreenContext> offscreen;
    bool inPlace = false;
    const uint32_t* shownCorner = nullptr; // the window pixel the buffer starts at
    bool showWhole = false;                // the next draw shows the whole control

    std::vector<VSTGUI::CView*> overlays;
    int hoverX = 0;
    int hoverY = 0;
    bool pressed = false;
    VSTGUI::CPoint origin;
    int width;
    int height;
    bool doubleBuffer = true;
    GuiInterface* guiInterface;
    InstrumentInterface* instrumentInterface;
    bool suspended = false;
    int dragX = 0;
    int dragY = 0;
    int lastPointerX = 0;
    int lastPointerY = 0;
    int64_t lastPointerLook = 0;
    int pressButtons = 0;
    int pressScroll = 0;
    int pressY = 0;
    bool rootTookDown = false;
};
