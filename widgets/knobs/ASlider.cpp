/*
 * Implements a slider: one parameter shown as a handle whose offset within image->travel follows
 * the value, with the top (vertical) or right (horizontal) end at 1. A press, drag, click or wheel
 * notch writes through setValue inside an EditGesture. setValue and parameterChanged both go
 * through positionFor and showPosition, which repaint only when the handle moves. The value popup
 * is built in the constructor with no second parameter. A slider with steps drags its whole range
 * over its own height in pixels, with or without a modifier.
 */
#include "widgets/knobs/ASlider.h"

#include <cmath>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "widgets/appearance/SliderImage.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/binding/InstrumentInterface.h"
#include "widgets/components/APanel.h"
#include "widgets/components/IComponentOperationListener.h"
#include "widgets/controls/ControlValue.h"
#include "widgets/knobs/AControlPopup.h"
#include "widgets/popups/PopupBeside.h"
#include "widgets/services/MillisecondClock.h"

using VSTGUI::CPoint;
using VSTGUI::CRect;

ASlider::ASlider(SliderImage* sliderImage, InstrumentInterface* instrumentInterface, int index, bool assignable)
    : AAssignableComponent(assignable),
      normalTravel(sliderImage->steps > 0 ? static_cast<float>(sliderImage->height) : kNormalTravel),
      fineTravel(sliderImage->steps > 0 ? static_cast<float>(sliderImage->height) : kFineTravel),
      image(sliderImage),
      instrument(instrumentInterface),
      parameter(index),
      gesture(instrumentInterface),
      travel(normalTravel),
      parameterFlag(instrumentInterface->getParameterFlag(index))
{
    setBounds(0, 0, image->width, image->height);
    handlePosition = positionFor(instrument->getParameter(parameter));
    if (GuiInterface* gui = instrument->getGuiInterface())
        gui->registerReceptor(parameter, this);
    // Built here and kept until destruction, so showValuePopup and refresh find it from the start.
    valuePopup = new AControlPopup(instrument, parameter, AControlPopup::kNoAlternate, nullptr, nullptr);
}

ASlider::~ASlider()
{
    PopupBeside::hide(valuePopup);
    delete valuePopup;
}

int ASlider::positionFor(float value) const
{
    const float v = ControlValue::clampUnit(value);
    const int steps = image->steps;
    // With steps, the value snaps to one of steps positions spread over the travel: 5 steps and
    // 0.5 give k = 2, share 2 / 4 = 0.5, and a travel of 100 puts the handle 50 px from the top.
    // One step always sits at the bottom.
    double share = v; // of the travel above the bottom
    if (steps > 0)
    {
        const int k = ControlValue::position(v, steps);
        share = steps > 1 ? static_cast<double>(k) / (steps - 1) : 0.0;
    }
    return static_cast<int>((1.0 - share) * image->travel);
}

float ASlider::getValue() { return instrument->getParameter(parameter); }

void ASlider::setValue(float value)
{
    // The parameter is written only when the value differs; the popup and the handle update either
    // way.
    if (instrument->getParameter(parameter) != value)
        instrument->setParameter(parameter, value);
    if (valuePopup != nullptr)
        valuePopup->refresh();
    showPosition(positionFor(value));
}

void ASlider::showPosition(int position)
{
    if (position == handlePosition)
        return;
    handlePosition = position;
    markDirty();
}

void ASlider::refreshFromPlugin()
{
    float value = 0.0f;
    bool nowModulated = false;
    instrument->getParameterValue(parameter, &value, &nowModulated);
    parameterChanged(parameter, value);
    if (nowModulated != modulated)
    {
        modulated = nowModulated;
        markDirty();
    }
}

void ASlider::showValuePopup()
{
    if (getParentPanel() == nullptr || valuePopup == nullptr)
        return;
    const char* id = instrument->getParameterId(parameter);
    // A parameter without an id shows no popup.
    if (id == nullptr || *id == '\0')
        return;
    PopupBeside::show(*this, *valuePopup);
}

void ASlider::hideValuePopup()
{
    hover.stop();
    PopupBeside::hide(valuePopup);
}

// Gestures ---------------------------------------------------------------

bool ASlider::mouseDown(int px, int py, int buttons)
{
    if (!enabled)
        return false;
    abandonGesture();
    moved = false;
    hover.stop();
    if (assignable && instrument->isLearning(px, py, buttons))
    {
        instrument->openLearnWindowBeside(this, parameter);
        instrument->startLearning(parameter);
        return true;
    }
    // The gesture opens before the travel and start value are taken from this press.
    gesture.begin(parameter);
    travel = (buttons & (VSTGUI::kShift | VSTGUI::kRButton)) != 0 ? fineTravel : normalTravel;
    // Only the coordinate along the slider's axis is kept for the drag.
    pressCoordinate = image->horizontal ? px : py;
    startValue = getValue();
    if (instrument->wantsClickPopup())
        showValuePopup();
    return true;
}

// Ends any open gesture; there is no second parameter to restore.
void ASlider::abandonGesture() { gesture.end(); }

void ASlider::focusLost()
{
    AAssignableComponent::focusLost();
    if (!gesture.isOpen())
        return;
    abandonGesture();
    hideValuePopup();
}

bool ASlider::mouseDragged(int px, int py, int)
{
    if (!enabled || !gesture.isOpen())
        return false;
    modulated = false;
    // Moving up or right gives a negative distance and raises the value: with a height of 100, 25
    // px up from 0.5 gives 0.75.
    const int distance = image->horizontal ? pressCoordinate - px : py - pressCoordinate;
    setValue(ControlValue::clampUnit(static_cast<float>(startValue - distance / travel)));
    moved = true;
    return true;
}

float ASlider::clickStep(int px, int py)
{
    const int steps = image->steps;
    int direction = 1;
    // Only a slider with more than two steps steps towards the pointer; others always step up.
    if (steps > 2)
    {
        // Towards the pointer: down (left) of the handle lowers the value.
        const bool beforeHandle = image->horizontal ? px < image->travel - handlePosition : py > handlePosition;
        if (beforeHandle)
            direction = -1;
    }
    // A continuous slider steps as far as one wheel notch.
    const float step = steps > 0 ? 1.0f / static_cast<float>(steps) : kWheelStep;
    float value = getValue() + static_cast<float>(direction) * step;
    // Stepping wraps: 4 steps from 0.75 reaches 1.0 and becomes 0, and a step down below 0 becomes
    // 1.
    if (value >= 1.0f)
        value = 0.0f;
    else if (value < 0.0f)
        value = 1.0f;
    return ControlValue::clampUnit(value);
}

bool ASlider::mouseUp(int px, int py, int)
{
    // A press that was refused or taken by MIDI learn began no edit.
    if (!gesture.isOpen())
        return true;
    // A click only steps when there was no drag.
    if (!moved && image->clickSteps)
        setValue(clickStep(px, py));
    gesture.end();
    hideValuePopup();
    if (operationListener != nullptr)
        operationListener->componentOperation(id, parameter);
    return true;
}

bool ASlider::mouseWheel(int, int, float distance)
{
    // A disabled slider ignores the wheel as it ignores the press.
    if (!enabled || !std::isfinite(distance))
        return false;
    const int steps = image->steps;
    // A stepped slider moves one step per notch: 8 steps and distance -1 subtract 0.125.
    const double step = steps > 0 ? 1.0 / steps : kWheelStep;
    // Within a drag the gesture's own begin and end frame the change.
    gesture.single({parameter},
                   [&] { setValue(ControlValue::clampUnit(static_cast<float>(getValue() + distance * step))); });
    return true;
}

bool ASlider::mouseMoved(int px, int py)
{
    if (enabled && !hover.isRunning() && instrument->wantsHoverPopup(px, py, 0))
        hover.start(millisecondClock());
    return true;
}

bool ASlider::mouseExited()
{
    hideValuePopup();
    return true;
}

void ASlider::idle()
{
    if (hover.isRunning() && hover.hasExpired(millisecondClock())) // no clock read while nothing hovers
    {
        showValuePopup();
        hover.stop();
    }
}

// Receptor and drawing -----------------------------------------------------

void ASlider::parameterChanged(int, float value)
{
    // The index is ignored because only the slider's one parameter is registered.
    if (valuePopup != nullptr)
        valuePopup->refresh();
    showPosition(positionFor(value));
}

void ASlider::learnStateChanged(float state) { outline.change(state, *this); }

CRect ASlider::handleRect(int atX, int atY) const
{
    if (image->horizontal)
    {
        // Horizontally, the handle's left edge moves and handleRight and handleBottom give its
        // size: travel 100, handlePosition 30 puts it at atX + 70.
        const int left = atX + image->travel - handlePosition;
        return CRect(left, atY, left + image->handleRight, atY + image->handleBottom);
    }
    // Vertically, the handle's left and right stay fixed while its top and bottom offsets ride on
    // handlePosition.
    return CRect(atX + image->handleLeft,
                 atY + handlePosition + image->handleTop,
                 atX + image->handleRight,
                 atY + handlePosition + image->handleBottom);
}

void ASlider::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    if (!visible)
        return;
    const CRect whole(atX, atY, atX + width, atY + height);
    APanel* panel = getParentPanel();
    // The track comes from the slider's own background picture at backgroundX when it has one,
    // else from the parent panel.
    if (image->background != nullptr)
        image->background->draw(context, whole, CPoint(image->backgroundX, 0));
    else if (panel != nullptr)
        panel->drawBackground(context, whole, CPoint(x, y), 255);

    const CRect handle = handleRect(atX, atY);
    // Where the handle lies in the parent's picture.
    const CPoint underHandle(x + handle.left - atX, y + handle.top - atY);
    if (image->ghost != nullptr && panel != nullptr)
    {
        // With a ghost, the panel background is redrawn under the handle and the ghost is drawn
        // over it. A modulated handle is drawn next and then faded by a half-alpha background
        // pass. An unmodulated handle is drawn after that pass, on top.
        panel->drawBackground(context, handle, underHandle, 255);
        image->ghost->drawTransparent(context, handle);
        if (modulated && image->handle != nullptr)
            image->handle->drawTransparent(context, handle);
        panel->drawBackground(context, handle, underHandle, 128);
    }
    if (!modulated && image->handle != nullptr)
        image->handle->drawTransparent(context, handle);
    // The learn outline is drawn last, over the track and the handle.
    outline.draw(context, atX, atY, width, height);
}
