// The value popup of the oscillator tuning knob, which edits two
// parameters: a title line, the coarse tune and the fine tune (the fine one
// is edited with the right button, which the last line says). 256 x 43.
// Every draw reads the current value texts.
// Threads: the UI thread only.
#pragma once

#include <string>

#include "widgets/components/AWindow.h"

class AOscFreqPopup : public AWindow
{
public:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 43;

    // Copies the title (null reads as ""); `instrument` may be null (no value
    // texts).
    AOscFreqPopup(const char* title, InstrumentInterface* instrument, int coarseParameter, int fineParameter);

    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    // Asks for a repaint with the current texts.
    void refresh() { markDirty(); }

    const std::string& getTitle() const { return title; }

private:
    std::string title;
    int coarseParameter;
    int fineParameter;
};
