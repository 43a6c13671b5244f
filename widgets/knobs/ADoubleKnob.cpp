/*
 * Builds the double knob on AKnob: the coarse parameter goes to the base as its main parameter
 * with no second one, and the fine parameter is registered here too, so changes to either reach
 * parameterChanged. The ring field decides which of the two setValue, getValue and the wheel act
 * on. A press sets the ring from shift or the right button, and an outside change sets it while no
 * drag is open. The frame always comes from both values through updateFrame, and the value popup
 * is an oscillator popup built once here.
 */
#include "widgets/knobs/ADoubleKnob.h"

#include <algorithm>
#include <cmath>

#include "widgets/appearance/KnobImage.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/binding/InstrumentInterface.h"
#include "widgets/popups/AOscFreqPopup.h"
#include "widgets/popups/PopupBeside.h"
#include "widgets/services/MillisecondClock.h"

ADoubleKnob::ADoubleKnob(KnobImage* knobImage, InstrumentInterface* instrumentInterface, int coarse, int fine,
                         bool assignable)
    : AKnob(knobImage, instrumentInterface, coarse, -1, assignable), fineParameter(fine)
{
    if (GuiInterface* gui = instrument->getGuiInterface())
        gui->registerReceptor(fine, this);
    const char* id = instrument->getParameterId(coarse);
    // A null id gives an empty title; substr keeps at most kTitleLength bytes.
    title = std::string(id != nullptr ? id : "").substr(0, kTitleLength);
    // Built at construction, unlike AKnob's lazily made popup, so getValuePopup returns it from
    // the start.
    oscillatorPopup = new AOscFreqPopup(title.c_str(), instrument, coarse, fine);
}

ADoubleKnob::~ADoubleKnob()
{
    PopupBeside::hide(oscillatorPopup);
    delete oscillatorPopup;
}

int ADoubleKnob::editedParameter() const { return parameterOfRing(); }

float ADoubleKnob::getValue() { return instrument->getParameter(parameterOfRing()); }

void ADoubleKnob::setValue(float value)
{
    // A stepped picture truncates the value down to a step: frameCount 5 gives 4 steps, and 0.6
    // becomes int(2.4) = 2, so 0.5.
    const int steps = image->frameCount - 1;
    if (image->stepped && steps > 0)
        value = static_cast<float>(static_cast<int>(static_cast<float>(steps) * value)) / static_cast<float>(steps);
    instrument->setParameter(ring == kFineRing ? fineParameter : mainParameter, value);
    // The popup and the combined frame are refreshed after each write, whichever ring was written.
    refreshValuePopup();
    updateFrame();
}

void ADoubleKnob::updateFrame()
{
    const double coarse = instrument->getParameter(mainParameter);
    const double fine = instrument->getParameter(fineParameter);
    const int last = image->frameCount - 1;
    // std::round takes halves away from zero.
    const double position = std::round(last * (coarse + (fine - 0.5) * 2.0 * kFineReach));
    // Compared before the conversion: NaN and far values must not reach int.
    frame = position > 0.0 ? (position < last ? static_cast<int>(position) : last) : 0;
    markDirty();
}

void ADoubleKnob::parameterChanged(int index, float)
{
    updateFrame();
    // A change from elsewhere picks the ring the wheel edits next; a drag
    // keeps the ring its press chose, whose edit it began.
    if (gesture.isOpen())
        return;
    if (index == mainParameter)
        ring = kCoarseRing;
    else if (index == fineParameter)
        ring = kFineRing;
}

void ADoubleKnob::refreshValuePopup()
{
    if (oscillatorPopup != nullptr)
        oscillatorPopup->refresh();
}

AWindow* ADoubleKnob::getValuePopup() { return oscillatorPopup; }

void ADoubleKnob::showValuePopup()
{
    if (getParentPanel() == nullptr)
        return;
    PopupBeside::show(*this, *oscillatorPopup);
}

bool ADoubleKnob::mouseDown(int px, int py, int buttons)
{
    if (!enabled)
        return false;
    abandonGesture();
    moved = false;
    hover.stop();
    // The same modifiers choose the learn target and the ring the drag edits.
    const bool fineRing = (buttons & (VSTGUI::kShift | VSTGUI::kRButton)) != 0;
    if (pressTakenByLearn(px, py, buttons, fineRing ? fineParameter : mainParameter))
        return true;

    if (image->doubleClickTime > 0 && isDoubleClick())
    {
        // Both parameters reset inside one gesture, switching the ring so setValue writes each in
        // turn; the press then goes on to begin a drag below.
        gesture.single({mainParameter, fineParameter}, [&] {
            ring = kCoarseRing;
            setValue(image->defaultValue);
            ring = kFineRing;
            setValue(image->defaultValue);
        });
    }

    dragMode = dragModeFor(buttons);
    travel = normalTravel;
    ring = fineRing ? kFineRing : kCoarseRing;
    gesture.begin(parameterOfRing());
    gliding = false;
    if (dragMode == InstrumentInterface::kKnobCircular)
        setValue(pointToValue(px, py, getValue()));
    else
        grabOffset = pointToValue(px, py, -1.0f) - getValue();
    pressY = py;
    startValue = getValue();
    if (instrument->wantsClickPopup())
        showValuePopup();
    updateFrame();
    return true;
}

bool ADoubleKnob::mouseUp(int, int, int)
{
    // A release with no open gesture leaves the popup as it is; unlike AKnob::mouseUp, no click
    // step, listener call or glide follows.
    if (!gesture.end())
        return true;
    hideValuePopup();
    return true;
}
