/*
 * Passes each mouse event to the panel's routing and then reports it handled, so nothing under a
 * window receives it; the background hook draws nothing.
 */
#include "widgets/components/AWindow.h"

AWindow::AWindow(InstrumentInterface* instrument, GuiInterface* gui) : APanel(instrument, gui) {}

// A window built without interfaces gives the panel null for both.
AWindow::AWindow() : APanel(nullptr, nullptr) {}

bool AWindow::mouseMoved(int mx, int my)
{
    APanel::mouseMoved(mx, my);
    return true;
}

bool AWindow::mouseDragged(int mx, int my, int buttons)
{
    APanel::mouseDragged(mx, my, buttons);
    return true;
}

bool AWindow::mouseDown(int mx, int my, int buttons)
{
    APanel::mouseDown(mx, my, buttons);
    return true;
}

bool AWindow::mouseUp(int mx, int my, int buttons)
{
    APanel::mouseUp(mx, my, buttons);
    return true;
}

void AWindow::drawBackground(VSTGUI::CDrawContext*, const VSTGUI::CRect&, const VSTGUI::CPoint&, int) {}

bool AWindow::isTransient() { return true; }
void AWindow::popupShown() {}
void AWindow::windowHook() {}
