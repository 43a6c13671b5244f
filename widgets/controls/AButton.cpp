/*
 * Draws a picture button from a film strip, turns presses into listener calls, and runs a hover
 * timer for a tooltip popup. A move over an enabled button starts the timer, idle shows the
 * tooltip once the wait has passed, and mouseExited hides it. Hiding a tooltip stamps the root
 * panel's tooltip time and showing one clears it, which links the buttons of one tree.
 */
#include "widgets/controls/AButton.h"

#include <algorithm>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "widgets/appearance/ButtonImage.h"
#include "widgets/binding/InstrumentInterface.h"
#include "widgets/components/APanel.h"
#include "widgets/controls/AButtonListener.h"
#include "widgets/popups/ANamePopup.h"
#include "widgets/services/MillisecondClock.h"

using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

// The overlay shows at half strength: the background is drawn over it again
// at this alpha.
constexpr int kButtonOverlayDim = 128;

// Source row of `offset` kept inside a picture of `pictureHeight`.
int insideStrip(int offset, int frameHeight, int pictureHeight)
{
    // Clamps to [0, pictureHeight - frameHeight]: offset 120, frame 40 and picture 100 give 60; a
    // negative offset, or a picture shorter than one frame, gives 0.
    return std::max(0, std::min(offset, pictureHeight - frameHeight));
}

} // namespace

AButton::AButton(ButtonImage* picture, InstrumentInterface* hoverSource) : image(picture), instrument(hoverSource)
{
    if (image != nullptr)
        setBounds(0, 0, image->width, image->frameHeight);
}

// Deletes without stamping the hide time, so a destroyed button does not speed up a later tooltip.
AButton::~AButton() { deleteTooltip(); }

void AButton::setState(int newState)
{
    if (state == newState)
        return;
    state = newState;
    markDirty();
}

void AButton::setSubState(int newSubState)
{
    subState = newSubState;
    markDirty();
}

void AButton::setTooltip(const char* text) { tooltip = text != nullptr ? text : ""; }

// Drawing ----------------------------------------------------------------------

void AButton::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    if (!visible || image == nullptr)
        return;
    const CRect rect(atX, atY, atX + width, atY + height);
    APanel* panel = getParentPanel();
    if (image->overlay != nullptr && panel != nullptr)
    {
        // The parent's background under the button at full strength, then the overlay frame, then
        // the background again at alpha 128 leave the overlay at about half strength under the
        // button frame.
        panel->drawBackground(context, rect, CPoint(x, y), 255);
        image->overlay->drawTransparent(
            context,
            rect,
            CPoint(0, insideStrip(image->frameHeight * state, image->frameHeight, image->overlay->getHeight())));
        panel->drawBackground(context, rect, CPoint(x, y), kButtonOverlayDim);
    }
    // A disabled button without a disabled picture still draws its state frame.
    if (image->disabled != nullptr && !enabled)
    {
        image->disabled->drawTransparent(context, rect, CPoint(0, 0));
    }
    else if (image->frames != nullptr)
    {
        const int offset = image->frameOffset(state, subState);
        image->frames->drawTransparent(
            context, rect, CPoint(0, insideStrip(offset, image->frameHeight, image->frames->getHeight())));
    }
}

// Mouse ------------------------------------------------------------------------

bool AButton::mouseDown(int, int, int buttons)
{
    if (!enabled)
        return false;
    if (momentary && state != 1)
    {
        state = 1;
        markDirty();
    }
    if (listener != nullptr)
        listener->buttonPressed(this, buttons);
    return true;
}

bool AButton::mouseUp(int, int, int)
{
    // The listener hears the release while a momentary button still shows state 1.
    if (listener != nullptr)
        listener->buttonReleased(this);
    if (momentary && state != 0)
    {
        state = 0;
        markDirty();
    }
    return true;
}

bool AButton::mouseExited()
{
    hideTooltip();
    return true;
}

bool AButton::mouseMoved(int px, int py)
{
    // A disabled button leaves the move unhandled and starts no timer.
    if (!enabled)
        return false;
    if (hovering)
        return true;
    if (instrument == nullptr || !instrument->wantsHoverPopup(px, py, 0))
        return true;
    hovering = true;
    hoverStart = millisecondClock();
    // Another button of the same tree hid its tooltip less than 50 ms ago, so this one shows at
    // once.
    if (APanel* panel = getParentPanel();
        panel != nullptr && panel->getRootPanel()->tooltipHiddenWithin(hoverStart, kQuickFollowMs))
        showTooltip();
    return true;
}

// Tooltip ----------------------------------------------------------------------

void AButton::idle()
{
    if (hovering && millisecondClock() - hoverStart > kHoverDelayMs)
        showTooltip();
}

void AButton::showTooltip()
{
    // Cleared first, so idle stops retrying even when no tooltip follows.
    hovering = false;
    APanel* panel = getParentPanel();
    if (panel == nullptr)
        return;
    // Cleared even for an empty tooltip, so the next button waits again.
    panel->getRootPanel()->noteTooltipShown();
    if (tooltip.empty())
        return;
    if (tooltipPopup != nullptr && panel->getPopup() == tooltipPopup)
        return; // already up
    if (tooltipPopup == nullptr)
        tooltipPopup = new ANamePopup(tooltip.c_str());
    // A button at window x 750 (not below 701) puts the popup's right edge at its own left edge;
    // below 701 the popup starts at its right edge.
    const int px = getAbsoluteX(true) < kTooltipFlipX ? x + width : x - tooltipPopup->getWidth();
    const int py = getAbsoluteY(true) < kTooltipFlipY ? y + height : y - tooltipPopup->getHeight();
    tooltipPopup->setPosition(px, py);
    if (panel->showPopup(tooltipPopup))
    {
        tooltipPanel = panel;
    }
    else
    {
        // Refused while a non-transient popup is up; deleted so the next show builds a fresh one.
        delete tooltipPopup;
        tooltipPopup = nullptr;
    }
}

void AButton::hideTooltip()
{
    hovering = false;
    if (tooltipPopup == nullptr)
        return;
    if (tooltipPanel != nullptr)
        tooltipPanel->getRootPanel()->noteTooltipHidden(millisecondClock());
    deleteTooltip();
}

void AButton::deleteTooltip()
{
    if (tooltipPopup == nullptr)
        return;
    if (tooltipPanel != nullptr)
        tooltipPanel->hidePopup(tooltipPopup);
    delete tooltipPopup;
    tooltipPopup = nullptr;
    tooltipPanel = nullptr;
}
