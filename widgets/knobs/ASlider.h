// A slider: a handle picture that moves over a fixed travel, continuously or
// in steps. Any press starts a relative vertical drag (horizontal for a
// horizontal picture; fine with shift or the right button), the wheel steps
// it, a click can step it one position towards the pointer, and like a knob
// it shows a value popup while hovered or dragged, the MIDI-learn outline,
// and in learn mode hands a press to MIDI learn.
//
// The handle position counts pixels from the top of the travel: 0 is value
// 1, the travel is value 0. Every drag and wheel step is framed by the
// host's begin-edit and end-edit exactly once; a press that MIDI learn took
// began no edit and its release ends none.
// Threads: the UI thread only, the receptor slots included.
#pragma once

#include <cstdint>
#include <string>

#include "widgets/binding/AParameterReceptor.h"
#include "widgets/components/AAssignableComponent.h"
#include "widgets/knobs/EditGesture.h"
#include "widgets/knobs/HoverTimer.h"
#include "widgets/knobs/LearnOutline.h"

class AControlPopup;
class InstrumentInterface;
struct SliderImage;

class ASlider : public AAssignableComponent, public AParameterReceptor
{
public:
    // Pixels of drag for the whole range of a continuous slider; a stepped
    // one takes its height either way.
    static constexpr float kNormalTravel = 128.0f;
    static constexpr float kFineTravel = 2000.0f;
    // One wheel notch on a continuous slider; a stepped one moves one step.
    static constexpr float kWheelStep = 0.0625f;

    ASlider(SliderImage* image, InstrumentInterface* instrument, int parameter, bool assignable);
    // Hides and deletes the value popup.
    ~ASlider() override;

    virtual void refreshFromPlugin();
    virtual void showValuePopup();
    virtual void hideValuePopup();

    // Sends the value to the plug-in unless the parameter has it already.
    void setValue(float value);
    float getValue();
    // The handle position a value puts the handle at, 0..travel.
    int positionFor(float value) const;

    void setName(const std::string& text) { name = text; }
    const std::string& getName() const { return name; }
    int getParameter() const { return parameter; }
    int getHandlePosition() const { return handlePosition; }
    bool isDragging() const { return gesture.isOpen(); }
    bool isModulated() const { return modulated; }
    LearnState::Value getLearnState() const { return outline.getState(); }
    AControlPopup* getValuePopup() const { return valuePopup; }
    // The handle's rectangle with the slider's corner at (x, y).
    VSTGUI::CRect handleRect(int x, int y) const;

    // AComponent
    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    void idle() override;
    // The wait before the value popup.
    bool wantsTicks() override { return hover.isRunning(); }
    bool mouseMoved(int x, int y) override;
    bool mouseDragged(int x, int y, int buttons) override;
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseUp(int x, int y, int buttons) override;
    bool mouseExited() override;
    bool mouseWheel(int x, int y, float distance) override;
    // Losing the mouse (another control took it) ends an open gesture.
    void focusLost() override;

    // AParameterReceptor
    void parameterChanged(int index, float value) override;
    void learnStateChanged(float state) override;

private:
    // Ends a gesture whose release never came.
    void abandonGesture();
    // Moves the handle; marks the slider dirty on a change only.
    void showPosition(int position);
    // The value one click step from the current one, towards a release at
    // (x, y).
    float clickStep(int x, int y);

    float normalTravel;
    float fineTravel;
    SliderImage* image;
    InstrumentInterface* instrument;
    int parameter;
    int handlePosition = 0;
    float startValue = 0.0f;
    int pressCoordinate = 0;
    // The edit the current press began (open while dragging).
    EditGesture gesture;
    double travel;
    AControlPopup* valuePopup = nullptr;
    std::string name = "Unnamed slider";
    LearnOutline outline;
    bool modulated = false;
    bool parameterFlag;
    HoverTimer hover;
};
