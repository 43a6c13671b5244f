/*
 * Builds the curve editor's pop-up window: the skin background, the big curve editor for one
 * track, a close box, and a row of tool buttons in a one-choice group. Tool choices flow both
 * ways. A pressed button sets the editor's tool through buttonSelected, and the editor's tool
 * listener, this window, updates the group through toolSelected. Closing asks the parent panel to
 * hide the window. windowHook drops any pending parable bend.
 */
#include "editor/curves/AutomationCurveEditWindow.h"

#include "editor/curves/AutomationBigCurveEdit.h"
#include "editor/interface/TarnBromVInterface.h"
#include "platform/vstgui/bitmaps/CBitmap.h"
#include "uidata/pictures/CurveEditorWindowLayout.h"
#include "uidata/pictures/SkinPictures.h"
#include "uidata/rows/ButtonImageRows.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/controls/AButton.h"
#include "widgets/controls/AButtonGroup.h"
#include "widgets/controls/ACloseButton.h"
#include "widgets/services/BitmapCache.h"

using L = tarn::CurveEditorWindowLayout;

AutomationCurveEditWindow::AutomationCurveEditWindow(TarnBromVInterface* instrument, GuiInterface* gui, int track,
                                                     int skinOffset)
    : AWindow(instrument, gui),
      background(getCachedBitmap(tarn::kCurveEditorWindow + skinOffset)),
      editor(new AutomationBigCurveEdit(instrument, L::kEditorWidth, L::kEditorHeight)),
      closeBox(new ACloseButton()),
      toolGroup(new AButtonGroup())
{
    // Without the background picture the window falls back to the layout's fixed size.
    if (background->isLoaded())
        setBounds(0, 0, static_cast<int>(background->getWidth()), static_cast<int>(background->getHeight()));
    else
        setBounds(0, 0, tarn::kCurveEditorWidth, tarn::kCurveEditorHeight);

    editor->setBounds(L::kEditorX, L::kEditorY, L::kEditorWidth, L::kEditorHeight);
    add(editor);
    // The editor starts on the given track over the full -1..1 range on both axes.
    editor->showTrack(-1.0f, 1.0f, -1.0f, 1.0f, track);

    closeBox->setId(kCloseId);
    closeBox->setListener(this);
    closeBox->setBounds(L::kCloseX, L::kCloseY, L::kCloseSize, L::kCloseSize);
    add(closeBox);

    toolGroup->multiSelect = false;
    toolGroup->setListener(this);
    // Button i of the group stands for tool i; the first tool is selected at start.
    for (int i = 0; i < tarn::kCurveToolCount; ++i)
    {
        auto* button = new AButton(gui->getButtonImage(tarn::kFirstCurveToolButton + i), instrument);
        button->setPosition(L::kToolX[i], L::kToolY);
        add(button);
        toolGroup->addButton(button, i);
    }
    toolGroup->selectIndex(0, false);
    editor->setToolListener(this);
}

AutomationCurveEditWindow::~AutomationCurveEditWindow()
{
    // Detached first so the editor cannot report a tool change to a window being torn down;
    // toolGroup is not among the added children, so it is deleted on its own.
    editor->setToolListener(nullptr);
    deleteAll();
    delete toolGroup;
}

void AutomationCurveEditWindow::showTrack(int track)
{
    // The editor draws the selected track, so showing one selects it.
    getInstrumentInterface()->setSelectedTrack(track);
    editor->showTrack(-1.0f, 1.0f, -1.0f, 1.0f, track);
}

int AutomationCurveEditWindow::getTrack() const { return getInstrumentInterface()->getSelectedTrack(); }

void AutomationCurveEditWindow::close()
{
    if (APanel* panel = getParentPanel())
        panel->hidePopup(this);
}

void AutomationCurveEditWindow::drawBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect,
                                               const VSTGUI::CPoint& offset, int alpha)
{
    if (background->isLoaded())
        background->drawAlphaBlend(context, rect, offset, static_cast<uint8_t>(alpha));
}

// Drops a parable still waiting for its bend whenever the window hook runs.
void AutomationCurveEditWindow::windowHook() { editor->cancelPendingTool(); }

void AutomationCurveEditWindow::buttonPressed(AButton* button, int)
{
    if (button->getId() == kCloseId)
        close();
}

void AutomationCurveEditWindow::buttonSelected(AButtonGroup* group, AButton* button)
{
    // The button's id is used as the tool index.
    if (group == toolGroup)
        editor->setTool(button->getId());
}

void AutomationCurveEditWindow::toolSelected(int index) { toolGroup->selectIndex(index, false); }
