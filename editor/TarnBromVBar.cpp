/*
 * Shows a bar that only draws its background picture; its idle, preset and browser calls have
 * empty bodies.
 */
#include "editor/TarnBromVBar.h"

#include "widgets/BitmapCache.h"

TarnBromVBar::TarnBromVBar(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CBitmap* background,
                           TarnBromVInterface* instrumentInterface, TarnBromVGuiInterface* guiInterface)
    : CViewContainer(size, frame, background), instrument(instrumentInterface), gui(guiInterface)
{
    // Replaces whatever picture the constructor's background argument set.
    setBackground(getCachedBitmap(kBackgroundPicture));
}

TarnBromVBar::~TarnBromVBar() = default;

void TarnBromVBar::idle() {}

void TarnBromVBar::markPresetsChanged() {}

void TarnBromVBar::closeBrowserWindow() {}

void TarnBromVBar::deleteBrowserWindow() {}
