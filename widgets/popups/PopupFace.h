// The look shared by the toolkit's popups (value popups and tooltips): a
// sand-coloured box with a black frame and up to three lines of black text
// in the small font, the first line bold.
// Threads: the UI thread only.
#pragma once

#include "platform/vstgui/drawing/CDrawContext.h"

class PopupFace
{
public:
    // Text size of every popup line, in pixels.
    static constexpr int kFontSize = 12;
    // The lines' space inside the box: from x + kTextLeft to x + width - kTextRightInset.
    static constexpr int kTextLeft = 4;
    static constexpr int kTextRightInset = 8;
    // Line k (0, 1, 2) runs from y + kFirstLineTop + k * kLineHeight, one line high.
    static constexpr int kFirstLineTop = 2;
    static constexpr int kLineHeight = 13;

    // Fills the box (x, y, width, height) and frames it.
    static void drawBox(VSTGUI::CDrawContext* context, int x, int y, int width, int height);
    // Line `line` (0-2) of a box of `width` at (x, y), left-aligned; line 0 is
    // bold. A null text draws nothing.
    static void drawLine(VSTGUI::CDrawContext* context, int x, int y, int width, int line, const char* text);
    // Plain text left-aligned in `rect` (half-open), in the popups' font.
    static void drawText(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const char* text);
};
