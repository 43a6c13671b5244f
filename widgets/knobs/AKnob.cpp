/*
 * Implements the knob. Presses, drags, the wheel and double clicks all write through setValue
 * inside an EditGesture, which brackets each edit of a parameter. activeParameter is the target of
 * those edits: a press switches it to the second parameter on shift or the right button, and a
 * release or an abandoned gesture sets it back to the main one. The frame follows only
 * main-parameter values, both from the receptor's parameterChanged and from setValue. idle runs
 * the glide back after release and the hover delay before the value popup, the two cases
 * wantsTicks asks ticks for.
 */
#include "widgets/knobs/AKnob.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "widgets/appearance/KnobImage.h"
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

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

// Gesture arithmetic runs in double precision; the result is a value 0..1.
float clampUnit(double value) { return ControlValue::clampUnit(static_cast<float>(value)); }

bool fineOrSecond(int buttons) { return (buttons & (VSTGUI::kShift | VSTGUI::kRButton)) != 0; }

} // namespace

// mainParameterFlag is read once here; rebind leaves it and the second parameter's registration
// unchanged.
AKnob::AKnob(KnobImage* knobImage, InstrumentInterface* instrumentInterface, int main, int second, bool assignable)
    : AAssignableComponent(assignable),
      glideBack(knobImage->glideBack),
      mainParameterFlag(instrumentInterface->getParameterFlag(main)),
      image(knobImage),
      instrument(instrumentInterface),
      activeParameter(main),
      mainParameter(main),
      secondParameter(second),
      gesture(instrumentInterface)
{
    setBounds(0, 0, image->width, image->frameHeight);
    frame = frameFor(instrument->getParameter(main));
    if (GuiInterface* gui = instrument->getGuiInterface())
    {
        gui->registerReceptor(main, this);
        // A negative second parameter means none and is not registered.
        if (second >= 0)
            gui->registerReceptor(second, this);
    }
}

AKnob::~AKnob()
{
    PopupBeside::hide(valuePopup);
    delete valuePopup;
}

void AKnob::setImage(KnobImage* knobImage)
{
    image = knobImage;
    setBounds(x, y, image->width, image->frameHeight);
    // Replays the active value through parameterChanged, which moves the frame only when the
    // active parameter is the main one.
    parameterChanged(activeParameter, instrument->getParameter(activeParameter));
}

void AKnob::setValue(float value)
{
    instrument->setParameter(activeParameter, value);
    // While the second parameter is edited, the frame keeps showing the main value.
    if (activeParameter != secondParameter)
        showFrame(frameFor(value));
}

float AKnob::getValue() { return instrument->getParameter(activeParameter); }

void AKnob::rebind(int parameter)
{
    // Registration moves from the old main parameter to the new one; both the active and the main
    // parameter become the new one.
    GuiInterface* gui = instrument->getGuiInterface();
    if (gui != nullptr)
        gui->unregisterReceptor(mainParameter, this);
    mainParameter = parameter;
    activeParameter = parameter;
    if (gui != nullptr)
        gui->registerReceptor(parameter, this);
}

void AKnob::refreshFromPlugin()
{
    float value = 0.0f;
    bool nowModulated = false;
    instrument->getParameterValue(activeParameter, &value, &nowModulated);
    parameterChanged(activeParameter, value);
    // Only a change in the modulation state marks the knob; the value's own repaint goes through
    // showFrame.
    if (nowModulated != modulated)
    {
        modulated = nowModulated;
        markDirty();
    }
}

AWindow* AKnob::getValuePopup() { return valuePopup; }

void AKnob::showValuePopup()
{
    if (getParentPanel() == nullptr)
        return;
    // Created on first show with the label sources set at that moment; a later
    // setPopupLabelSources does not reach a popup that already exists.
    if (valuePopup == nullptr)
        valuePopup = new AControlPopup(instrument, mainParameter, secondParameter, labelSource, labelDestination);
    PopupBeside::show(*this, *valuePopup);
}

void AKnob::hideValuePopup()
{
    hover.stop();
    // Goes through getValuePopup so an override, such as the double knob's oscillator popup, is
    // the one hidden.
    PopupBeside::hide(getValuePopup());
}

void AKnob::refreshValuePopup()
{
    if (valuePopup != nullptr)
        valuePopup->refresh();
}

void AKnob::setPopupLabelSources(AChoice* source, AChoice* destination)
{
    labelSource = source;
    labelDestination = destination;
}

float AKnob::pointToValue(int px, int py, float previous)
{
    const double dx = px - image->centreX;
    const double dy = py - image->centreY;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (dragMode == InstrumentInterface::kKnobLinear || r == 0.0)
        return getValue();
    // acos of dy/r is the angle from straight down, 0 to pi; the clamp keeps rounding just past 1
    // or -1 inside acos's domain.
    const double a = std::acos(std::clamp(dy / r, -1.0, 1.0));
    double theta = dx / r > 0.0 ? a : kTwoPi - a;
    while (theta < 0.0)
        theta += kTwoPi;
    // Clockwise from straight down.
    const double l = kTwoPi - theta;
    double v;
    if (dragMode == InstrumentInterface::kKnobCircular)
    {
        const double start = image->startAngle;
        const double end = image->endAngle;
        // The pointer's angle is clamped to the picture's sweep and scaled to it: start 0.8, end
        // 5.5, pointing up (pi) gives (3.14 - 0.8) / 4.7, about 0.5. An end not above start gives
        // 0.
        v = end > start ? (std::clamp(l, start, end) - start) / (end - start) : 0.0;
    }
    else
    {
        // Relative mode maps a full turn to the range, then subtracts the grab offset and wraps
        // once: offset 0.2 and a raw 0.1 give -0.1, which becomes 0.9.
        v = std::clamp(l, 0.0, kTwoPi) / kTwoPi;
        // The press calls with -1 to get the raw position the grab offset is measured from.
        if (previous > -0.5f)
        {
            v -= grabOffset;
            if (v < 0.0)
                v += 1.0;
            else if (v > 1.0)
                v -= 1.0;
        }
    }
    // Never jump across the dead zone between the range's ends.
    if (previous > -0.5f && !image->stepped)
    {
        // Previous 0.95 and a pointer meaning 0.1 keep 0.95; stepped pictures skip this guard.
        if (previous > 0.9f && v < 0.3)
            v = previous;
        if (previous < 0.1f && v > 0.7)
            v = previous;
    }
    return clampUnit(v);
}

// Gestures ---------------------------------------------------------------

bool AKnob::pressTakenByLearn(int px, int py, int buttons, int target)
{
    if (!assignable || !instrument->isLearning(px, py, buttons))
        return false;
    instrument->openLearnWindowBeside(this, target);
    instrument->startLearning(target);
    return true;
}

bool AKnob::isDoubleClick()
{
    const int64_t now = millisecondClock();
    // The first press never counts. Each press records its time, so with 300 ms, presses at 1000
    // and 1200 count, and a third at 1400 counts again.
    const bool doubleClick = clickedBefore && now - lastClickTime < image->doubleClickTime;
    lastClickTime = now;
    clickedBefore = true;
    return doubleClick;
}

int AKnob::dragModeFor(int buttons) const
{
    int mode = instrument->getKnobMode();
    // Alt turns linear into circular and any other mode into linear; a picture that is not
    // circular always drags linearly.
    if ((buttons & VSTGUI::kAlt) != 0)
        mode = mode == InstrumentInterface::kKnobLinear ? InstrumentInterface::kKnobCircular
                                                        : InstrumentInterface::kKnobLinear;
    if (!image->circular)
        mode = InstrumentInterface::kKnobLinear;
    return mode;
}

void AKnob::abandonGesture()
{
    // Only an open gesture is ended and sends the active parameter back to main.
    if (!gesture.end())
        return;
    activeParameter = mainParameter;
}

void AKnob::focusLost()
{
    AAssignableComponent::focusLost();
    if (!gesture.isOpen())
        return;
    abandonGesture();
    hideValuePopup();
}

bool AKnob::mouseDown(int px, int py, int buttons)
{
    if (!enabled)
        return false;
    // A press while a gesture is still open ends that gesture first, so each begin keeps exactly
    // one end.
    abandonGesture();
    moved = false;
    hover.stop();
    const bool shifted = fineOrSecond(buttons);
    // Learning targets the second parameter only with the main parameter's flag set, shift (not
    // the right button) held and a second parameter present, while the drag below also takes the
    // right button and needs no flag.
    const bool secondTarget = mainParameterFlag && (buttons & VSTGUI::kShift) != 0 && secondParameter >= 0;
    if (pressTakenByLearn(px, py, buttons, secondTarget ? secondParameter : mainParameter))
        return true;

    if (image->doubleClickTime > 0)
    {
        if (isDoubleClick())
            gesture.single({activeParameter}, [&] { setValue(image->defaultValue); });
        moved = true; // a knob that resets on a double click never click-steps
    }

    dragMode = dragModeFor(buttons);
    travel = normalTravel;
    // With a second parameter the modifiers switch the target at normal travel; without one they
    // only slow the drag to fineTravel.
    if (secondParameter >= 0 && shifted)
    {
        activeParameter = secondParameter;
    }
    else
    {
        activeParameter = mainParameter;
        if (shifted)
            travel = fineTravel;
    }
    // Read after the target is chosen, so the linear drag starts from the edited parameter's
    // value.
    startValue = getValue();

    gesture.begin(activeParameter);
    gliding = false;
    pressY = py;

    // Circular mode jumps to the pointer at once; relative mode records the offset between pointer
    // and value; linear mode changes nothing until a drag.
    if (dragMode == InstrumentInterface::kKnobCircular)
        setValue(pointToValue(px, py, getValue()));
    else if (dragMode == InstrumentInterface::kKnobRelativeCircular)
        grabOffset = pointToValue(px, py, -1.0f) - getValue();
    if (instrument->wantsClickPopup())
        showValuePopup();
    return true;
}

bool AKnob::mouseDragged(int px, int py, int)
{
    if (!enabled || !gesture.isOpen())
        return false;
    // A drag clears the modulated look, so draw shows the plain strip until refreshFromPlugin
    // reads the state again.
    modulated = false;
    float value;
    if (dragMode == InstrumentInterface::kKnobLinear)
        value = clampUnit(static_cast<double>(startValue) - static_cast<double>(py - pressY) / travel);
    else
        value = pointToValue(px, py, getValue());
    setValue(value);
    moved = true;
    return true;
}

bool AKnob::mouseUp(int, int, int)
{
    // A press that was refused or taken by MIDI learn began no edit.
    if (!gesture.isOpen())
        return true;
    if (!moved && image->clickSteps)
    {
        // A click without drag advances one frame and wraps: with 8 frames, 0.875 + 0.125 reaches
        // 1.0 and becomes 0.
        float value = getValue() + 1.0f / static_cast<float>(image->frameCount);
        if (value >= 1.0f)
            value = 0.0f;
        setValue(clampUnit(value));
    }
    if (operationListener != nullptr)
        operationListener->componentOperation(id, activeParameter);
    hideValuePopup();
    gesture.end();
    // The glide starts from the value left by the drag; idle moves it to glideTarget over
    // glideTime milliseconds.
    if (glideBack)
    {
        gliding = true;
        glideStartTime = millisecondClock();
        glideStartValue = getValue();
    }
    activeParameter = mainParameter;
    return true;
}

bool AKnob::mouseWheel(int, int, float distance)
{
    // A disabled knob (a matrix amount whose slot is empty) ignores the wheel
    // as it ignores the press: it would edit a parameter the user cannot see.
    if (!enabled || !std::isfinite(distance))
        return false;
    // Within a drag the gesture's own begin and end frame the change.
    gesture.single({editedParameter()}, [&] {
        // A notch moves kWheelStep: distance 2 adds 0.125, clamped to 0..1.
        setValue(clampUnit(static_cast<double>(getValue()) + static_cast<double>(distance) * kWheelStep));
    });
    return true;
}

bool AKnob::mouseMoved(int px, int py)
{
    if (!enabled)
        return false;
    if (!hover.isRunning() && instrument->wantsHoverPopup(px, py, 0))
        hover.start(millisecondClock());
    return true;
}

bool AKnob::mouseExited()
{
    hideValuePopup();
    return true;
}

void AKnob::idle()
{
    if (glideBack && gliding)
    {
        const int64_t elapsed = millisecondClock() - glideStartTime;
        double value;
        // The value moves linearly: start 0.9, target 0.5, 50 of 200 ms elapsed gives 0.8. A
        // glideTime of 0 or less jumps straight to the target and ends the glide.
        if (elapsed > glideTime || glideTime <= 0)
        {
            gliding = false;
            value = glideTarget;
        }
        else
        {
            value = glideStartValue
                    + (static_cast<double>(glideTarget) - glideStartValue) * static_cast<double>(elapsed) / glideTime;
        }
        setValue(clampUnit(value));
    }
    if (hover.isRunning() && hover.hasExpired(millisecondClock())) // no clock read while nothing hovers
    {
        showValuePopup();
        hover.stop();
    }
}

// Value and picture ------------------------------------------------------

int AKnob::frameFor(float value) const { return ControlValue::position(value, image->frameCount); }

void AKnob::showFrame(int newFrame)
{
    if (newFrame == frame)
        return;
    frame = newFrame;
    markDirty();
}

void AKnob::parameterChanged(int index, float value)
{
    // The popup refreshes for either parameter, but only the main one moves the frame.
    refreshValuePopup();
    if (index == mainParameter)
        showFrame(frameFor(value));
}

void AKnob::learnStateChanged(float state) { outline.change(state, *this); }

void AKnob::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    if (!visible)
        return;
    // A reversed strip counts frames from its end: of 64 frames, frame 0 draws strip frame 63.
    const int f = image->reversed ? image->frameCount - frame - 1 : frame;
    const CRect rect(atX, atY, atX + width, atY + height);
    const CPoint source(0, f * image->frameHeight);
    APanel* panel = getParentPanel();
    if (panel != nullptr)
        panel->drawBackground(context, rect, CPoint(x, y), 255);
    auto drawStrip = [&] {
        if (image->strip == nullptr)
            return;
        if (image->transparent)
            image->strip->drawTransparent(context, rect, source);
        else
            image->strip->draw(context, rect, source);
    };
    if (image->overlay != nullptr)
    {
        // With an overlay, a modulated strip is drawn under a half-alpha pass of the panel
        // background, so it shows faded; otherwise the strip is drawn after, on top of that veil.
        image->overlay->drawTransparent(context, rect, source);
        if (modulated)
            drawStrip();
        if (panel != nullptr)
            panel->drawBackground(context, rect, CPoint(x, y), 128);
    }
    if (!modulated)
        drawStrip();
    // The learn outline is drawn last, over the knob.
    outline.draw(context, atX, atY, width, height);
}
