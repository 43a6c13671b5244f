// A knob: one parameter shown as a frame of a film strip. It turns by a
// circular or linear drag, the wheel, a double click (back to the picture's
// default) or a click (one frame on, wrapping); it can glide back to a rest
// value after release (the pitch-bend wheel), shows a value popup while
// hovered or dragged and the MIDI-learn outline, and in learn mode hands a
// press to MIDI learn instead of editing.
//
// A second parameter, when given, is what a drag with shift or the right
// button edits (the matrix amounts' alternate parameter); without one, shift
// or the right button makes the linear drag fine (2000 pixels for the range).
//
// Every drag, wheel step and double-click reset is framed by the host's
// begin-edit and end-edit of the edited parameter, exactly once each; a
// press that MIDI learn took began no edit and its release ends none.
//
// The shown frame follows the main parameter only; a change that leaves the
// frame as it was marks nothing.
// Threads: the UI thread only, the receptor slots included.
#pragma once

#include <cstdint>
#include <string>

#include "widgets/binding/AParameterReceptor.h"
#include "widgets/components/AAssignableComponent.h"
#include "widgets/components/TickDemandFlag.h"
#include "widgets/knobs/EditGesture.h"
#include "widgets/knobs/HoverTimer.h"
#include "widgets/knobs/LearnOutline.h"

class AChoice;
class AControlPopup;
class AWindow;
class InstrumentInterface;
struct KnobImage;

class AKnob : public AAssignableComponent, public AParameterReceptor
{
public:
    // Pixels of vertical drag for the whole range.
    static constexpr float kNormalTravel = 128.0f;
    static constexpr float kFineTravel = 2000.0f;
    // One wheel notch moves this much: 16 notches cover the range.
    static constexpr float kWheelStep = 0.0625f;

    // `secondParameter` -1 for none. Registers the knob under both parameters.
    AKnob(KnobImage* image, InstrumentInterface* instrument, int mainParameter, int secondParameter, bool assignable);
    // Hides and deletes the value popup.
    ~AKnob() override;

    // A new picture: size from it, frame from the active parameter's value.
    virtual void setImage(KnobImage* image);
    // Sets the active parameter (the frame follows when it is the main one).
    virtual void setValue(float value);
    // The value of the parameter the knob edits now.
    virtual float getValue();
    // Shows another parameter as the main (and active) one.
    virtual void rebind(int parameter);
    // Reads the value and whether the plug-in modulates it.
    virtual void refreshFromPlugin();
    virtual void showValuePopup();
    virtual void hideValuePopup();

    // The two choices whose selected labels title the value popup (the
    // matrix's source and destination); not owned.
    void setPopupLabelSources(AChoice* source, AChoice* destination);
    // The value the pointer at (x, y) means in circular drag modes 0 and 1;
    // `previous` > -0.5 turns on the jump guard (and, in mode 1, the grab
    // offset). Linear mode and a point on the centre give the current value.
    float pointToValue(int x, int y, float previous);

    void setName(const std::string& text) { name = text; }
    const std::string& getName() const { return name; }
    void setGlideBack(bool state)
    {
        glideBack = state;
        noteTickDemand();
    }
    void setGlideTarget(float value) { glideTarget = value; }
    void setGlideTime(int ms) { glideTime = ms; }

    int getFrame() const { return frame; }
    int getMainParameter() const { return mainParameter; }
    int getSecondParameter() const { return secondParameter; }
    int getActiveParameter() const { return activeParameter; }
    int getDragMode() const { return dragMode; }
    bool isDragging() const { return gesture.isOpen(); }
    bool isGliding() const { return gliding; }
    bool isModulated() const { return modulated; }
    LearnState::Value getLearnState() const { return outline.getState(); }
    KnobImage* getImage() const { return image; }
    // Null until first shown (the double knob's: its oscillator popup).
    virtual AWindow* getValuePopup();

    // AComponent
    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    void idle() override;
    // A glide back, or the wait before the value popup.
    bool wantsTicks() override { return (glideBack && gliding) || hover.isRunning(); }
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

protected:
    // The frame a main value shows: clamp(int(frame count x value)), 0 for
    // a value below 0 or NaN.
    int frameFor(float value) const;
    // Makes `newFrame` the shown frame; marks the knob dirty on a change only.
    void showFrame(int newFrame);
    // In learn mode, a press on an assignable knob selects `target` for
    // learning; true when it did (the press then edits nothing).
    bool pressTakenByLearn(int x, int y, int buttons, int target);
    // Double click: true when the previous press was less than the picture's
    // double-click time ago; records this press.
    bool isDoubleClick();
    // The drag mode a press with `buttons` uses.
    int dragModeFor(int buttons) const;
    // Ends a gesture whose release never came (a second press, the mouse
    // taken by another control).
    void abandonGesture();
    // The parameter a wheel step or a drag now edits.
    virtual int editedParameter() const { return activeParameter; }
    // Marks the shown value popup for repainting.
    virtual void refreshValuePopup();

    bool glideBack;
    float glideTarget = 0.5f;
    int glideTime = 200;
    float normalTravel = kNormalTravel;
    float fineTravel = kFineTravel;
    bool mainParameterFlag;
    std::string name = "Unnamed knob";
    KnobImage* image;
    InstrumentInterface* instrument;
    int activeParameter;
    int mainParameter;
    int secondParameter;
    int frame = 0;
    float startValue = 0.0f;
    float grabOffset = 0.0f;
    int pressY = 0;
    // The edit the current press began (open while dragging).
    EditGesture gesture;
    double travel = kNormalTravel;
    TickDemandFlag gliding;
    int64_t glideStartTime = 0;
    float glideStartValue = 0.0f;
    AControlPopup* valuePopup = nullptr;
    LearnOutline outline;
    int dragMode = 2;
    bool modulated = false;
    int64_t lastClickTime = 0;
    bool clickedBefore = false;
    HoverTimer hover;
    AChoice* labelSource = nullptr;
    AChoice* labelDestination = nullptr;
};
