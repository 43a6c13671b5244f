// Shows a parameter as one frame of a film strip and changes it by a click:
// to the next position (toggles, waveform and range selectors) or to the
// position under the pointer. Position p of value v is int(count * v), at
// most count - 1; a reversed strip counts its frames from the end. A click
// sends no begin-edit or end-edit.
//
// A switch built without an instrument or image draws nothing and ignores
// presses. Threads: the UI thread only, receptor calls included.
#pragma once

#include "widgets/binding/AParameterReceptor.h"
#include "widgets/components/AAssignableComponent.h"

class InstrumentInterface;
struct SwitchImage;

class ASwitch : public AAssignableComponent, public AParameterReceptor
{
public:
    // Sized by the image's width and frame height; with an instrument, hears
    // `parameter` from its GUI interface.
    ASwitch(SwitchImage* image, InstrumentInterface* instrument, int parameter, bool assignable);

    // Takes the parameter's value from the plug-in again.
    virtual void refreshFromPlugin();
    // Writes the parameter and asks for a repaint.
    void setValue(float value);
    // The parameter's value; 0 without an instrument.
    float getValue();
    // Shows another parameter (the old one's receptor entry goes).
    void rebind(int parameter);
    // Another picture; the size stays.
    void setImage(SwitchImage* image);

    // AComponent
    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    bool mouseDown(int x, int y, int buttons) override;

    // AParameterReceptor: a value showing another frame than the one drawn
    // repaints; the learn state is not shown.
    void parameterChanged(int index, float value) override;
    void learnStateChanged(float state) override;

    int getParameter() const { return parameter; }
    SwitchImage* getImage() const { return image; }
    InstrumentInterface* getInstrument() const { return instrument; }

protected:
    // Whether the switch can show and edit its parameter.
    bool isBound() const { return image != nullptr && instrument != nullptr; }
    // The learn-mode press: true when learning took the press.
    bool takeLearnPress(int x, int y, int buttons);
    // Strip frame index of position `position` (the reversed strip counted
    // from the end).
    int frameOfPosition(int position) const;
    // The parent's background, the overlay's frame `overlayFrame` dimmed, then
    // the strip's frame `frame`.
    void drawFrames(VSTGUI::CDrawContext* context, int x, int y, int overlayFrame, int frame);

    static constexpr int kNotDrawn = -1;

    SwitchImage* image;
    InstrumentInterface* instrument;
    int parameter;
    // The value's frame at the last draw.
    int drawnFrame = kNotDrawn;
};
