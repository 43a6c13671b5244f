/*
 * Passes parameter and learn-state changes to the base interface and turns the changes that count
 * as edits into a preset-modified notice. Page changes go to the main panel and then to a page
 * listener, and the button images are built from the table rows through the bitmap cache. A single
 * count shared by every instance frees the resource tables when the last interface is destroyed.
 * forgetWidgets drops the receptors, listeners and panel, so the object can outlive the widgets it
 * served.
 */
#include "editor/TarnBromVGuiInterface.h"

#include <algorithm>
#include <iterator>

#include "editor/GuiResourceTables.h"
#include "editor/PageChangedListener.h"
#include "editor/TarnBromVPresetModifListener.h"
#include "editor/TarnBromVpanel.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PseudoParamId.h"
#include "uidata/ButtonImageRows.h"
#include "widgets/BitmapCache.h"

namespace {

namespace param = tarn::param;

// Changes that never count as an edit of the sound: performance controls,
// tempo links, section switches, the vocal pad's moving point and the motion
// recorder's transport.
constexpr int kNotAnEdit[] = {
    param::PITCH_WHEEL_CONTROL,
    param::ARP_SYNC,
    param::SYNC_DELAI,
    param::LFO_SYNC,
    param::ON_FORMANT_FILTER,
    param::ON_MOTION_RECORDER,
    param::FORMANT_PAD_REFRESH,
    param::curve(0, param::COURBE_RECORDER),
    param::curve(1, param::COURBE_RECORDER),
    param::curve(2, param::COURBE_RECORDER),
    param::curve(3, param::COURBE_RECORDER),
    param::curve(0, param::COURBE_RECORD_STATE),
    param::curve(1, param::COURBE_RECORD_STATE),
    param::curve(2, param::COURBE_RECORD_STATE),
    param::curve(3, param::COURBE_RECORD_STATE),
};

// Created and deleted with the editors, on the UI thread.
int liveInterfaces = 0;

} // namespace

TarnBromVGuiInterface::TarnBromVGuiInterface() { ++liveInterfaces; }

TarnBromVGuiInterface::~TarnBromVGuiInterface()
{
    // The tables go only with the last interface: with two editors open, deleting one leaves the
    // count at 1 and keeps them.
    if (--liveInterfaces == 0)
        freeGuiResourceTables();
}

int TarnBromVGuiInterface::getLiveCount() { return liveInterfaces; }

void TarnBromVGuiInterface::parameterChanged(int index, float value)
{
    GuiInterface::parameterChanged(index, value);
    // Runs after the base has handled the value; only indexes below kFirstPseudo and outside
    // kNotAnEdit reach the listener.
    notifyPresetModified(index);
}

void TarnBromVGuiInterface::learnStateChanged(int index, float state) { GuiInterface::learnStateChanged(index, state); }

bool TarnBromVGuiInterface::marksPresetModified(int parameter)
{
    if (parameter >= param::kFirstPseudo)
        return false;
    // A linear search over the fifteen entries; an index found there is not an edit.
    return std::find(std::begin(kNotAnEdit), std::end(kNotAnEdit), parameter) == std::end(kNotAnEdit);
}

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
    // Either target may be absent: without a panel only the listener hears of the page, and
    // getPage then answers 0.
    if (mainPanel != nullptr)
        mainPanel->setPage(page);
    if (pageChangedListener != nullptr)
        pageChangedListener->pageChanged(page);
}

int TarnBromVGuiInterface::getPage() { return mainPanel != nullptr ? mainPanel->getPage() : 0; }

void TarnBromVGuiInterface::forgetWidgets()
{
    // After this, no change reaches a listener and setPage reaches no panel until a panel
    // registers again.
    forgetAllReceptors();
    presetModifListener = nullptr;
    pageChangedListener = nullptr;
    mainPanel = nullptr;
}

void TarnBromVGuiInterface::buildButtonImages()
{
    for (const tarn::ButtonImageRow& row : tarn::kButtonImageRows)
    {
        // A zero disabled entry means the button has no disabled picture.
        VSTGUI::CBitmap* disabled = row.disabled != 0 ? getCachedBitmap(row.disabled) : nullptr;
        buttonImages.add(getCachedBitmap(row.frames), row.width, row.frameHeight, nullptr, disabled);
    }
}
