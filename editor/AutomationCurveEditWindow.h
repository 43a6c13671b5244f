// The motion-curve editor window: a popup of the open control panel holding
// the big curve editor of the selected track, the seven drawing-tool buttons
// (which follow the editor's right-click tool menu) and a close box. Created
// once by the panel and shown on request; closing only hides it.
//
// Threads: the UI thread only.
#pragma once

#include "widgets/AButtonGroupListener.h"
#include "widgets/AButtonListener.h"
#include "widgets/AWindow.h"

class ACloseButton;

namespace VSTGUI {
class CBitmap;
}

class AutomationCurveEditWindow : public AWindow, public AButtonListener
{
public:
    // The close box's id.
    static constexpr int kCloseId = -1;

    // The window's picture is 4517 + `skinOffset` (448 x 238 without one);
    // the editor starts on `track`. Neither interface is owned.
    AutomationCurveEditWindow(InstrumentInterface* instrument, GuiInterface* gui, int track, int skinOffset);
    // Removes and deletes the children.
    ~AutomationCurveEditWindow() override;

    // Shows `track` in the editor.
    void showTrack(int track);
    // Hides the window when it is shown as a popup.
    void close();
    int getTrack() const { return track; }

    // APanel: the window's picture.
    void drawBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const VSTGUI::CPoint& offset,
                        int alpha) override;

    // AWindow: never replaced by a transient popup.
    bool isTransient() override { return false; }
    void popupShown() override {}
    void windowHook() override {}

    // AButtonListener: the close box hides the window.
    void buttonPressed(AButton* button, int buttons) override;
    void buttonReleased(AButton*) override {}

private:
    VSTGUI::CBitmap* background;
    ACloseButton* closeBox;
    int track = 0;
};
