/*
 * Builds the editor's root panel and plays its page fold. The constructor makes all three child
 * panels but adds only the control panel of the stored page. setPage takes both control panels
 * out, arms the fold and stores the new page at once. idle moves transitionIndex toward
 * kClosedIndex or kOpenIndex, and finishTransition stops the fold there, frees the fold pictures'
 * pixels and adds the matching panel. drawBackground paints the page background and, during a
 * fold, the picture at transitionIndex.
 */
#include "editor/panels/TarnBromVpanel.h"

#include "editor/interface/TarnBromVGuiInterface.h"
#include "editor/interface/TarnBromVInterface.h"
#include "editor/panels/EditorSkin.h"
#include "editor/panels/TarnBromVClosedControlPanel.h"
#include "editor/panels/TarnBromVKeyboardPanel.h"
#include "editor/panels/TarnBromVOpenControlPanel.h"
#include "platform/vstgui/bitmaps/CBitmap.h"
#include "uidata/layout/KeyboardPanelLayout.h"
#include "uidata/pictures/SkinPictures.h"
#include "widgets/services/BitmapCache.h"
#include "widgets/services/MillisecondClock.h"

namespace {
// The backgrounds cover the whole window: the top bar's rows come first.
constexpr int kTopBarRows = 31;
constexpr int kMainPanelClosedPage = 0;
} // namespace

TarnBromVpanel::TarnBromVpanel(AFrame*, TarnBromVInterface* instrumentInterface, TarnBromVGuiInterface* guiInterface)
    : APanel(instrumentInterface, guiInterface), tarnInterface(instrumentInterface), tarnGui(guiInterface)
{
    if (tarnGui != nullptr)
        tarnGui->setMainPanel(this);
    skin = EditorSkin::read();
    loadPictures();

    openPanel = std::make_unique<TarnBromVOpenControlPanel>(instrumentInterface, guiInterface);
    openPanel->setBounds(0, 0, kWidth, kControlPanelHeight);
    closedPanel = std::make_unique<TarnBromVClosedControlPanel>(instrumentInterface, guiInterface);
    closedPanel->setBounds(0, 0, kWidth, kControlPanelHeight);

    // The panel starts at rest at the end that matches the stored page, so no fold plays when the
    // editor opens; any page other than 0 counts as open.
    if (getPage() != kMainPanelClosedPage)
    {
        currentBackground = openBackground;
        add(openPanel.get());
        transitionIndex = kOpenIndex;
    }
    else
    {
        currentBackground = closedBackground;
        add(closedPanel.get());
        transitionIndex = kClosedIndex;
    }

    keyboardPanel = std::make_unique<TarnBromVKeyboardPanel>(instrumentInterface, guiInterface);
    keyboardPanel->setBounds(0, tarn::kKeyboardPanelY, kWidth, kKeyboardPanelHeight);
    add(keyboardPanel.get());
}

TarnBromVpanel::~TarnBromVpanel()
{
    // Children leave the container before they are deleted, so the container never keeps a pointer
    // to a freed panel.
    remove(closedPanel.get());
    remove(openPanel.get());
    remove(keyboardPanel.get());
    closedPanel.reset();
    openPanel.reset();
    keyboardPanel.reset();
    if (tarnGui != nullptr)
        tarnGui->setMainPanel(nullptr);
}

void TarnBromVpanel::loadPictures()
{
    // Each skin's pictures sit at the base ids plus the skin number; the fold pictures are
    // kFrameCount consecutive ids starting at kFirstTransitionFrame.
    for (int i = 0; i < kFrameCount; ++i)
        transitionFrames[static_cast<size_t>(i)] = getCachedBitmap(skin + tarn::kFirstTransitionFrame + i);
    openBackground = getCachedBitmap(skin + tarn::kOpenBackground);
    closedBackground = getCachedBitmap(skin + tarn::kClosedBackground);
}

int TarnBromVpanel::getPage()
{
    return tarnInterface != nullptr ? tarnInterface->getPanelState() : kMainPanelClosedPage;
}

void TarnBromVpanel::setPage(int page)
{
    // The comparison is with the plug-in's page, which is stored at once below, so asking for the
    // target page again during a fold does nothing.
    if (page == getPage())
        return;
    if (page == kMainPanelClosedPage)
        openPanel->closeCurveEditor();
    remove(openPanel.get());
    remove(closedPanel.get());
    // kNotStarted makes the next idle only read the clock, so time spent before the first idle
    // does not count as steps.
    transitionTime = kNotStarted;
    transitionDirection = page != kMainPanelClosedPage ? 1 : -1;
    // wantsTicks turns true once the direction is set, and the idle has to hear of it.
    noteTickDemand();
    if (tarnInterface != nullptr)
        tarnInterface->setPanelState(page);
}

void TarnBromVpanel::showKeyDown(int note)
{
    if (keyboardPanel != nullptr)
        keyboardPanel->showKeyDown(note);
}

void TarnBromVpanel::showKeyUp(int note)
{
    if (keyboardPanel != nullptr)
        keyboardPanel->showKeyUp(note);
}

void TarnBromVpanel::reloadSkin()
{
    skin = EditorSkin::read();
    loadPictures();
    updateBackground();
    markDirty();
}

void TarnBromVpanel::updateBackground()
{
    currentBackground = getPage() != kMainPanelClosedPage ? openBackground : closedBackground;
}

void TarnBromVpanel::idle()
{
    if (transitionDirection != 0)
    {
        const int64_t now = millisecondClock();
        if (transitionTime == kNotStarted)
        {
            // The first tick only starts the clock.
            transitionTime = now;
            return;
        }
        // Whole steps since the last step, rounded at half a step: 140 ms gives (140 + 50) / 100 =
        // 1, 40 ms gives 0, and 260 ms gives 3.
        const int64_t steps = (now - transitionTime + kHalfStepMs) / kStepMs;
        const int64_t next = transitionIndex + steps * transitionDirection;
        if (next != transitionIndex)
        {
            // The clock restarts only when a step is taken, so idles shorter than half a step add
            // up until one is reached.
            transitionTime = now;
            // Clamped to the ends: opening from index 9, three steps give 12, which finishes at
            // kOpenIndex (11).
            if (next <= kClosedIndex)
                finishTransition(kClosedIndex);
            else if (next >= kOpenIndex)
                finishTransition(kOpenIndex);
            else
                transitionIndex = static_cast<int>(next);
            markDirty();
        }
    }
    APanel::idle();
}

void TarnBromVpanel::finishTransition(int index)
{
    transitionIndex = index;
    transitionDirection = 0;
    noteTickDemand();
    // Shown only while the page turns: their pixels go until the next turn.
    for (VSTGUI::CBitmap* frame : transitionFrames)
        if (frame != nullptr)
            frame->releasePixels();
    // setPage leaves the background alone; it switches here, when the fold ends.
    updateBackground();
    if (index == kClosedIndex)
        add(closedPanel.get());
    else
        add(openPanel.get());
}

void TarnBromVpanel::drawBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect,
                                    const VSTGUI::CPoint& offset, int alpha)
{
    // The bitmap covers the window from its top edge, so the source point is moved kTopBarRows
    // down to line up with this panel, which starts below the top bar.
    if (currentBackground != nullptr)
        currentBackground->drawAlphaBlend(
            context, rect, VSTGUI::CPoint(x + offset.h, y + offset.v + kTopBarRows), static_cast<uint8_t>(alpha));
    // Fold pictures are drawn only while a fold runs and the index lies between the ends; index 1
    // draws transitionFrames[0] and index 10 draws transitionFrames[9].
    if (transitionDirection == 0 || transitionIndex < 1 || transitionIndex > kFrameCount)
        return;
    VSTGUI::CBitmap* frame = transitionFrames[static_cast<size_t>(transitionIndex - 1)];
    if (frame == nullptr)
        return;
    const VSTGUI::CRect area(
        0, tarn::kTransitionTop, tarn::kTransitionWidth, tarn::kTransitionTop + tarn::kTransitionHeight);
    frame->drawAlphaBlend(context, area, VSTGUI::CPoint(0, 0), static_cast<uint8_t>(alpha));
}
