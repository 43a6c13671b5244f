/*
 * Draws the main panel's background, choosing the picture from the skin offset in the preferences
 * plus the background for the page the instrument interface keeps. The constructor registers the
 * panel as the GUI interface's main panel; the destructor unregisters it only if it is still the
 * one registered, so a newer panel is not cleared.
 */
#include "editor/TarnBromVpanel.h"

#include "editor/SkinPictures.h"
#include "editor/TarnBromVGuiInterface.h"
#include "editor/TarnBromVInterface.h"
#include "platform/vstgui/CBitmap.h"
#include "presets/prefs/jucePreferencesManagerImplementation.h"
#include "widgets/BitmapCache.h"

TarnBromVpanel::TarnBromVpanel(AFrame*, TarnBromVInterface* instrumentInterface, TarnBromVGuiInterface* guiInterface)
    : APanel(instrumentInterface, guiInterface), instrument(instrumentInterface), gui(guiInterface)
{
    if (gui != nullptr)
        gui->setMainPanel(this);
    readSkin();
}

TarnBromVpanel::~TarnBromVpanel()
{
    if (gui != nullptr && gui->getMainPanel() == this)
        gui->setMainPanel(nullptr);
}

void TarnBromVpanel::setPage(int page)
{
    // Any other page is ignored and the stored page stays as it was.
    if (page != 0 && page != 1)
        return;
    if (instrument != nullptr)
        instrument->setPanelState(page);
    markDirty();
}

int TarnBromVpanel::getPage() { return instrument != nullptr ? instrument->getPanelState() : 0; }

void TarnBromVpanel::showKeyDown(int) { markDirty(); }

void TarnBromVpanel::showKeyUp(int) { markDirty(); }

void TarnBromVpanel::reloadSkin()
{
    readSkin();
    markDirty();
}

void TarnBromVpanel::readSkin()
{
    // A missing preference reads as "0", and a non-numeric one also gives 0 through getIntValue.
    skin = jucePreferencesManagerImplementation::getInstance()
               .getValueWithDefault(jucePreferencesManagerImplementation::kSkinKey, "0")
               .getIntValue();
}

VSTGUI::CBitmap* TarnBromVpanel::background() const
{
    const int page = instrument != nullptr ? instrument->getPanelState() : 0;
    // For example, skin 100 on page 1 picks bitmap 100 + kOpenBackground.
    return getCachedBitmap(skin + (page == 1 ? tarn::kOpenBackground : tarn::kClosedBackground));
}

void TarnBromVpanel::drawBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect,
                                    const VSTGUI::CPoint& offset, int alpha)
{
    // The source point is moved down by kTopBarHeight because the pictures also cover the bar's 31
    // rows above the panel.
    background()->drawAlphaBlend(context,
                                 rect,
                                 VSTGUI::CPoint(getX() + offset.h, getY() + offset.v + kTopBarHeight),
                                 static_cast<uint8_t>(alpha));
}
