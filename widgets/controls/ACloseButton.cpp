/*
 * Draws a close box: it fills and frames the component's square, then strokes both diagonals from
 * corner to corner.
 */
#include "widgets/controls/ACloseButton.h"

using VSTGUI::CPoint;

ACloseButton::ACloseButton() : AButton(nullptr, nullptr) { setBounds(0, 0, kSize, kSize); }

void ACloseButton::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    if (!drawn || !visible)
        return;
    // Right and bottom edges are inclusive, one pixel inside, so a 12-pixel box spans atX to atX +
    // 11.
    const int right = atX + width - 1;
    const int bottom = atY + height - 1;
    context->setFillColor(VSTGUI::kWhiteCColor);
    context->setFrameColor(VSTGUI::kBlackCColor);
    context->setLineWidth(1);
    context->setLineStyle(VSTGUI::kLineSolid);
    const VSTGUI::CRect corners(atX, atY, right, bottom);
    context->fillRect(corners);
    context->drawRect(corners);
    context->moveTo(CPoint(atX, atY));
    context->lineTo(CPoint(right, bottom));
    context->moveTo(CPoint(right, atY));
    context->lineTo(CPoint(atX, bottom));
}
