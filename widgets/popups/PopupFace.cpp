/*
 * Draws the popups' shared look: a filled, framed box and left-aligned black text in the small
 * font. Text goes either on a fixed three-line grid or into a rectangle the caller gives.
 */
#include "widgets/popups/PopupFace.h"

using VSTGUI::CRect;

namespace {

constexpr VSTGUI::CColor kFill = VSTGUI::MakeCColor(224, 208, 160);

// Each call sets font and colour itself, so text never inherits state that other drawing left in
// the context. A null text returns before the context is touched.
void drawInFace(VSTGUI::CDrawContext* context, const CRect& rect, const char* text, int32_t face)
{
    if (text == nullptr)
        return;
    context->setFont(VSTGUI::kNormalFontSmall, PopupFace::kFontSize, face);
    context->setFontColor(VSTGUI::kBlackCColor);
    context->drawString(text, rect, false, VSTGUI::kLeftText);
}

} // namespace

void PopupFace::drawBox(VSTGUI::CDrawContext* context, int x, int y, int width, int height)
{
    // The right and bottom edges sit at x + width - 1 and y + height - 1. A 100 x 20 box at (0, 0)
    // therefore spans 0..99 by 0..19.
    const CRect corners(x, y, x + width - 1, y + height - 1);
    context->setFillColor(kFill);
    context->setFrameColor(VSTGUI::kBlackCColor);
    context->setLineWidth(1);
    context->setLineStyle(VSTGUI::kLineSolid);
    context->fillRect(corners);
    context->drawRect(corners);
}

void PopupFace::drawLine(VSTGUI::CDrawContext* context, int x, int y, int width, int line, const char* text)
{
    const int top = y + kFirstLineTop + line * kLineHeight;
    drawInFace(context,
               CRect(x + kTextLeft, top, x + width - kTextRightInset, top + kLineHeight),
               text,
               line == 0 ? VSTGUI::kBoldFace : VSTGUI::kNormalFace);
}

void PopupFace::drawText(VSTGUI::CDrawContext* context, const CRect& rect, const char* text)
{
    drawInFace(context, rect, text, VSTGUI::kNormalFace);
}
