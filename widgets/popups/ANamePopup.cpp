/*
 * Draws a tooltip: the popup face's box and one line of plain text in a fixed box, not on the
 * face's three-line grid.
 */
#include "widgets/popups/ANamePopup.h"

#include "widgets/popups/PopupFace.h"

namespace {

// The text's box within the popup (left, top, right inset, bottom).
constexpr int kTextLeft = 4;
constexpr int kTextTop = 3;
constexpr int kTextRightInset = 8;
constexpr int kTextBottom = 17;

} // namespace

ANamePopup::ANamePopup(const char* tooltip) : text(tooltip != nullptr ? tooltip : "")
{
    setBounds(0, 0, kWidth, kHeight);
}

void ANamePopup::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    PopupFace::drawBox(context, atX, atY, width, height);
    // The text box is measured from the draw origin. At (0, 0) with width 100 it spans x 4..92 and
    // y 3..17, an 88 x 14 area.
    PopupFace::drawText(
        context,
        VSTGUI::CRect(atX + kTextLeft, atY + kTextTop, atX + width - kTextRightInset, atY + kTextBottom),
        text.c_str());
}
