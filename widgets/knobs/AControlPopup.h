// The value popup of a knob or slider: its parameter's name and value text,
// and, for a widget that edits a second parameter with the right button,
// that parameter's name and value on a third line. A matrix amount knob
// names itself by the labels of the two choices that pick its source and
// destination instead. 192 x 30, or 192 x 43 with the second parameter.
// Every draw reads the current texts; the owning widget calls refresh when
// a value changes, and places, shows, hides and deletes the popup.
// Threads: the UI thread only.
#pragma once

#include "widgets/components/AWindow.h"

class AChoice;

class AControlPopup : public AWindow
{
public:
    static constexpr int kWidth = 192;
    static constexpr int kHeight = 30;
    static constexpr int kHeightWithAlternate = 43;
    // No second parameter.
    static constexpr int kNoAlternate = -1;
    // Longest text kept of the second parameter's name and value, in bytes.
    static constexpr int kAlternateTextLength = 255;

    // `instrument` may be null (no texts). The label sources are not owned;
    // they are used only when both are given.
    AControlPopup(InstrumentInterface* instrument, int parameter, int alternateParameter, AChoice* labelSource1,
                  AChoice* labelSource2);

    void draw(VSTGUI::CDrawContext* context, int x, int y) override;
    // Asks for a repaint with the current texts.
    void refresh() { markDirty(); }

    int getParameter() const { return parameter; }
    int getAlternateParameter() const { return alternateParameter; }

private:
    void drawSingle(VSTGUI::CDrawContext* context, int x, int y);
    void drawWithAlternate(VSTGUI::CDrawContext* context, int x, int y);

    int parameter;
    int alternateParameter;
    AChoice* labelSource1;
    AChoice* labelSource2;
};
