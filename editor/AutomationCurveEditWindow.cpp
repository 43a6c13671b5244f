/*
 * Builds the curve editor popup at its picture's size, with a close box that asks the parent panel
 * to hide it. The same picture paints the background, blended at the alpha it is given.
 */
#include "editor/AutomationCurveEditWindow.h"

#include "editor/CurveEditorWindowLayout.h"
#include "editor/SkinPictures.h"
#include "platform/vstgui/CBitmap.h"
#include "widgets/ACloseButton.h"
#include "widgets/BitmapCache.h"

using L = tarn::CurveEditorWindowLayout;

AutomationCurveEditWindow::AutomationCurveEditWindow(InstrumentInterface* instrument, GuiInterface* gui, int startTrack,
                                                     int skinOffset)
    : AWindow(instrument, gui),
      background(getCachedBitmap(tarn::kCurveEditorWindow + skinOffset)),
      closeBox(new ACloseButton())
{
    // Without a loaded picture the window still gets the fixed default size, and drawBackground
    // then draws nothing.
    if (background->isLoaded())
        setBounds(0, 0, static_cast<int>(background->getWidth()), static_cast<int>(background->getHeight()));
    else
        setBounds(0, 0, tarn::kCurveEditorWidth, tarn::kCurveEditorHeight);
    showTrack(startTrack);
    closeBox->setId(kCloseId);
    closeBox->setListener(this);
    closeBox->setBounds(L::kCloseX, L::kCloseY, L::kCloseSize, L::kCloseSize);
    add(closeBox);
}

AutomationCurveEditWindow::~AutomationCurveEditWindow() { deleteAll(); }

void AutomationCurveEditWindow::showTrack(int newTrack)
{
    // Keeps only the low two bits: 5 gives 1 and -1 gives 3.
    track = newTrack & 3;
    markDirty();
}

void AutomationCurveEditWindow::close()
{
    // Nothing happens without a parent panel.
    if (APanel* panel = getParentPanel())
        panel->hidePopup(this);
}

void AutomationCurveEditWindow::drawBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect,
                                               const VSTGUI::CPoint& offset, int alpha)
{
    if (background->isLoaded())
        background->drawAlphaBlend(context, rect, offset, static_cast<uint8_t>(alpha));
}

void AutomationCurveEditWindow::buttonPressed(AButton* button, int)
{
    // Only the close box's id, -1, acts; other buttons are ignored.
    if (button->getId() == kCloseId)
        close();
}
