// The top of the view tree: the editor's window content. It draws its views
// into an image that spans the host window from (0, 0) to its rectangle's
// bottom-right corner; its views are placed in that window's coordinates.
//
// With a host window, JUCE's message thread and a display named in DISPLAY,
// the frame shows its image in a JUCE component made a child of the host's
// X11 window at (0, 0), at one image pixel per screen pixel whatever JUCE's
// display scale; the window's mouse, wheel and keys come back as the frame's
// events. Otherwise the frame is headless: the same image and events, no
// window and no X connection. Either way the pixels are the same.
//
// Threads: the UI thread (JUCE's message thread) only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

#include "platform/vstgui/drawing/CDrawContext.h"
#include "platform/vstgui/frame/VSTGUIEditorInterface.h"
#include "platform/vstgui/views/CViewContainer.h"

namespace VSTGUI {

class CTooltipSupport;
class FrameComponent;

class CFrame : public CViewContainer
{
public:
    CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor);
    ~CFrame() override;

    bool isWindowed() const { return component != nullptr; }
    void* getSystemWindow() const { return systemWindow; }
    VSTGUIEditorInterface* getEditor() const { return editor; }

    // Draws every view that changed into the image and shows what was drawn in
    // the window; when it returns the window shows the image.
    void idle();
    // True when the window has a place on the screen: its top-left corner as
    // last measured (when the window was made and whenever updatePosition
    // runs: a popup does before it opens). Cheap; it asks the display nothing.
    bool getPosition(CCoord& x, CCoord& y) const;
    // Measures the window's place on the screen again (a round trip to the
    // display); false without a window.
    bool updatePosition();
    // Takes the window system's requests to show parts of the window again
    // (expose events) before JUCE's dispatch sees them; the next idle shows
    // those parts from the image. Without a window, nothing.
    void takeExposures();
    // Whether X events wait in Xlib's queue (read there during a round trip),
    // where JUCE's dispatch does not look until its connection has new data;
    // takeExposures hands them over. Reads a counter, without a call to Xlib.
    bool hasQueuedEvents() const;
    // Shows the whole image again at the next idle, without drawing any view:
    // for whoever closed a window of its own over the frame (a popup menu, a
    // modal box). The X server keeps no copy of what lay under it, and JUCE's
    // repaint for the exposed part can come late.
    void refreshWindow() { refreshAll = true; }
    // The window takes the keyboard from the host for a popup (JUCE keeps
    // its popups open only while a window of the process has it) and gives
    // it back to where it was when the popup has gone, unless a focus view
    // holds it. Without a window, nothing.
    void takeKeyboard();
    void giveKeyboardBack();
    // The window lost the keyboard to something else: a focus view loses its
    // focus (a text edit ends), and a window of the editor's own gives it up.
    void onKeyboardLost();
    // A window of the editor's own that the user clicked into (drawn in the
    // frame, as the curve editor is) takes the keyboard like any window,
    // until it closes (giveKeyboardToHost), the user clicks elsewhere in
    // the frame, or the host takes the keyboard back. Without a window,
    // nothing.
    void keyboardForOwnWindow();
    void giveKeyboardToHost();
    bool isKeyboardForOwnWindow() const { return ownWindowKeys; }

    // The host's windows that hold the frame's window. Hosts rebuild their
    // window trees after the editor opened, and hide the editor's window
    // without closing the editor. Whether they changed since the last call
    // (cheap unless they did); whether the window shows now and the
    // top-level window that holds it now (round trips to the display).
    // Without a window: no change, not shown, 0.
    bool takeHostWindowChange();
    bool isHostWindowShown() const;
    unsigned long hostTopLevel() const;
    // Gives the frame (and its window) this size, keeping its top-left corner;
    // everything is repainted at the next idle.
    bool setSize(CCoord width, CCoord height);

    // The key goes to the focus view; one it leaves goes to the views,
    // topmost first. 1 when a view handled it, else -1.
    int32_t onKeyDown(VstKeyCode& key) override;
    int32_t onKeyUp(VstKeyCode& key) override;
    // The focus view gets the keys; the previous one is told it lost them
    // (so does it when a press lands outside it). While there is one the
    // window has the keyboard; when none is left it goes back to where it
    // was before.
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }

    // The tooltips of this frame's views (not owned; CTooltipSupport
    // registers and leaves itself): told of the pointer's moves, presses and
    // leaving, and run at the start of every idle.
    void setTooltipSupport(CTooltipSupport* support) { tooltips = support; }
    CTooltipSupport* getTooltipSupport() const { return tooltips; }

    // Mouse events in window coordinates, from the window or a test. Besides
    // passing them on as a container does, the frame keeps the pointer's last
    // place and tells views when the pointer enters and leaves them.
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    // The pointer left the window.
    void onMouseLeft();
    // Whether the pointer is in the window now (a round trip to the
    // display); true without a window.
    bool isPointerInWindow() const;
    const CPoint& getCurrentMouseLocation() const { return mouseLocation; }
    int32_t getCurrentMouseButtons() const { return mouseButtons; }

    // The picture the window shows (and tests probe).
    const juce::Image& getImage() const { return context->getImage(); }
    // What the last idle drew and sent to the window (image coordinates).
    const std::vector<CRect>& getDrawnRects() const { return drawn; }
    CDrawContext* getDrawContext() const { return context.get(); }

    CFrame* getFrame() const override { return const_cast<CFrame*>(this); }
    CPoint getChildOrigin() const override { return {}; }
    // Called by containers when a view leaves the tree.
    void onViewRemoved(CView* view);

private:
    void makeContext(CCoord width, CCoord height);
    void trackMouse(const CPoint& where, int32_t buttons);

    void* systemWindow;
    VSTGUIEditorInterface* editor;
    std::unique_ptr<CDrawContext> context;
    std::unique_ptr<FrameComponent> component;
    CView* focusView = nullptr;
    CTooltipSupport* tooltips = nullptr;
    CView* mouseOverView = nullptr;
    CPoint mouseLocation;
    CPoint screenPosition;
    int32_t mouseButtons = 0;
    bool inIdle = false;
    bool refreshAll = false;
    bool ownWindowKeys = false;
    bool ownWindowClaimed = false; // by the press being handed out
    // The views' change count when the views were last drawn.
    uint32_t drawnChanges = 0;
    bool drawnOnce = false;
    std::vector<CRect> drawn;
};

} // namespace VSTGUI
