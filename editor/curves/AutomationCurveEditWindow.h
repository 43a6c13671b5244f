// The motion-curve editor window: a popup of the open control panel holding
// the big curve editor of the selected track, the seven drawing-tool buttons
// (which follow the editor's right-click tool menu, and it them) and a close
// box. Created by the panel when first asked for, then shown on request;
// closing only hides it.
//
// Threads: the UI thread only.
#pragma once

#include "widgets/components/AWindow.h"
#include "widgets/controls/AButtonGroupListener.h"
#include "widgets/controls/AButtonListener.h"
#include "widgets/panes/ACurveToolListener.h"

class AButtonGroup;
class ACloseButton;
class AutomationBigCurveEdit;
class TarnBromVInterface;

namespace VSTGUI {
class CBitmap;
}

class AutomationCurveEditWindow : public AWindow,
                                  public AButtonListener,
                                  public AButtonGroupListener,
                                  public ACurveToolListener
{
public:
    // The close box's id.
    static constexpr int kCloseId = -1;

    // The window's picture is 4517 + `skinOffset` (448 x 238 without one);
    // the editor starts on `track`. Neither interface is owned; the GUI
    // interface supplies the tool buttons' pictures.
    AutomationCurveEditWindow(TarnBromVInterface* instrument, GuiInterface* gui, int track, int skinOffset);
    // Removes and deletes the children and the tool group.
    ~AutomationCurveEditWindow() override;

    // Shows `track` in the editor over the whole range.
    void showTrack(int track);
    // The track the editor shows: the selected one.
    int getTrack() const;
    // Hides the window when it is shown as a popup.
    void close();

    AutomationBigCurveEdit* getEditor() const { return editor; }
    AButtonGroup* getToolGroup() const { return toolGroup; }
    ACloseButton* getCloseBox() const { return closeBox; }

    // APanel: the window's picture.
    void drawBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const VSTGUI::CPoint& offset,
                        int alpha) override;

    // AWindow: never replaced by a transient popup; the owner's hook drops a
    // pending parable bend.
    bool isTransient() override { return false; }
    void popupShown() override {}
    void windowHook() override;

    // AButtonListener: the close box hides the window.
    void buttonPressed(AButton* button, int buttons) override;
    void buttonReleased(AButton*) override {}

    // AButtonGroupListener: a tool button picks its tool.
    void buttonSelected(AButtonGroup* group, AButton* button) override;
    void selectionToggled(AButtonGroup*, AButton*) override {}

    // ACurveToolListener: the buttons follow the editor's tool menu.
    void toolSelected(int index) override;
    void undoAvailable(bool) override {}
    void redoAvailable(bool) override {}

private:
    VSTGUI::CBitmap* background;
    AutomationBigCurveEdit* editor;
    ACloseButton* closeBox;
    AButtonGroup* toolGroup;
};
