// The panel base of popups and small windows (tooltips, value popups, the
// MIDI-learn window). A window consumes every mouse-down, drag, move and
// mouse-up that reaches it, whatever its children do, and paints its own
// background in draw (drawBackground draws nothing).
// Threads: the UI thread only.
#pragma once

#include "widgets/components/APanel.h"

class AWindow : public APanel
{
public:
    AWindow(InstrumentInterface* instrumentInterface, GuiInterface* guiInterface);
    AWindow();

    bool mouseMoved(int x, int y) override;
    bool mouseDragged(int x, int y, int buttons) override;
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseUp(int x, int y, int buttons) override;
    void drawBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const VSTGUI::CPoint& offset,
                        int alpha) override;

    // True (the base: tooltips and value popups) when another popup may
    // replace this one; a window answering false (the MIDI-learn window) is
    // never replaced by a transient one.
    virtual bool isTransient();
    // Called just before the window becomes the shown popup.
    virtual void popupShown();
    // A hook for the window's owner; nothing here.
    virtual void windowHook();
};
