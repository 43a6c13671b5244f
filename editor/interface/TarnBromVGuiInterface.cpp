/*
 * Adds four things to the GUI interface. It keeps a process-wide count of live instances and
 * applies the preset-modified rule after each value change. It switches pages through the main
 * panel and tells the page listener. It builds the button pictures from their rows. Listener and
 * panel pointers are not owned, and forgetWidgets clears them.
 */
#include "editor/interface/TarnBromVGuiInterface.h"

#include "editor/interface/GuiResourceTables.h"
#include "editor/interface/IMainPanel.h"
#include "editor/interface/PageChangedListener.h"
#include "editor/interface/TarnBromVPresetModifListener.h"
#include "plugin/params/SoundEditRule.h"
#include "uidata/rows/ButtonImageRows.h"
#include "widgets/services/BitmapCache.h"

namespace {

// Created and deleted with the editors, on the UI thread.
int liveInterfaces = 0;

} // namespace

// The count is a plain int, so creation and deletion must stay on one thread.
TarnBromVGuiInterface::TarnBromVGuiInterface() { ++liveInterfaces; }

TarnBromVGuiInterface::~TarnBromVGuiInterface()
{
    // The last interface to go frees the shared resource tables.
    if (--liveInterfaces == 0)
        freeGuiResourceTables();
}

int TarnBromVGuiInterface::getLiveCount() { return liveInterfaces; }

void TarnBromVGuiInterface::parameterChanged(int index, float value)
{
    GuiInterface::parameterChanged(index, value);
    // Every routed value change may then mark the preset modified.
    notifyPresetModified(index);
}

void TarnBromVGuiInterface::learnStateChanged(int index, float state) { GuiInterface::learnStateChanged(index, state); }

bool TarnBromVGuiInterface::marksPresetModified(int parameter) { return tarn::SoundEditRule::countsAsEdit(parameter); }

void TarnBromVGuiInterface::notifyPresetModified(int parameter)
{
    if (presetModifListener != nullptr && marksPresetModified(parameter))
        presetModifListener->presetModified();
}

void TarnBromVGuiInterface::notifyPresetUnmodified()
{
    if (presetModifListener != nullptr)
        presetModifListener->presetUnmodified();
}

void TarnBromVGuiInterface::setPage(int page)
{
    // The page listener is told even when there is no main panel.
    if (mainPanel != nullptr)
        mainPanel->setPage(page);
    if (pageChangedListener != nullptr)
        pageChangedListener->pageChanged(page);
}

int TarnBromVGuiInterface::getPage() { return mainPanel != nullptr ? mainPanel->getPage() : 0; }

void TarnBromVGuiInterface::forgetWidgets()
{
    forgetAllReceptors();
    presetModifListener = nullptr;
    pageChangedListener = nullptr;
    mainPanel = nullptr;
}

void TarnBromVGuiInterface::buildButtonImages()
{
    for (const tarn::ButtonImageRow& row : tarn::kButtonImageRows)
    {
        // A row whose disabled picture is 0 gets none.
        VSTGUI::CBitmap* disabled = row.disabled != 0 ? getCachedBitmap(row.disabled) : nullptr;
        buttonImages.add(getCachedBitmap(row.frames), row.width, row.frameHeight, nullptr, disabled);
    }
}
