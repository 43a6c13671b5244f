// A knob showing two parameters in one picture: a coarse one (the main
// parameter) and a fine one that moves the picture by at most 4 % of the
// range either way (oscillator tuning). A drag with shift or the right
// button edits the fine ring, otherwise the coarse one; the wheel edits the
// ring last edited or last changed. A double click resets both.
// Threads: the UI thread only, the receptor slots included.
#pragma once

#include <string>

#include "widgets/knobs/AKnob.h"

class AOscFreqPopup;

class ADoubleKnob : public AKnob
{
public:
    // The rings.
    static constexpr int kCoarseRing = 1;
    static constexpr int kFineRing = 2;
    // Longest title kept, in bytes.
    static constexpr int kTitleLength = 31;
    // The share of the range the fine parameter moves the picture either way.
    static constexpr double kFineReach = 0.04;

    ADoubleKnob(KnobImage* image, InstrumentInterface* instrument, int coarseParameter, int fineParameter,
                bool assignable);
    // Hides and deletes the oscillator popup.
    ~ADoubleKnob() override;

    // The frame from both parameters; always asks for a repaint.
    virtual void updateFrame();

    int getRing() const { return ring; }
    int getFineParameter() const { return fineParameter; }
    const std::string& getTitle() const { return title; }

    // AKnob
    void setValue(float value) override;
    float getValue() override;
    void showValuePopup() override;
    AWindow* getValuePopup() override;
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseUp(int x, int y, int buttons) override;
    void parameterChanged(int index, float value) override;

protected:
    int editedParameter() const override;
    void refreshValuePopup() override;

private:
    int parameterOfRing() const { return ring == kFineRing ? fineParameter : activeParameter; }

    int fineParameter;
    int ring = kCoarseRing;
    AOscFreqPopup* oscillatorPopup = nullptr;
    std::string title;
};
