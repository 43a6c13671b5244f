/*
 * Sizes and paints the tooltip box. show measures the text in the small normal font, adds padding
 * on both sides and a fixed height, then shifts the box to stay inside the given bounds; draw
 * fills and outlines that rectangle and centres the text in it.
 */
#include "platform/vstgui/frame/CTooltipView.h"

#include <algorithm>

#include "platform/vstgui/drawing/CDrawContext.h"
#include "platform/vstgui/fonts/CFontDesc.h"
#include "platform/vstgui/fonts/FontFaces.h"
#include "platform/vstgui/fonts/TextEncoding.h"

namespace VSTGUI {

namespace {
constexpr CColor kBoxColour{255, 255, 225, 255};
constexpr CColor kTextColour{0, 0, 0, 255};
constexpr CCoord kPadding = 4;
constexpr CCoord kBoxHeight = 18;
} // namespace

// Mouse input is disabled, and the empty rectangle stays until show sizes the box.
CTooltipView::CTooltipView() : CView(CRect()) { setMouseEnabled(false); }

void CTooltipView::show(const std::string& newText, const CPoint& where, const CRect& bounds)
{
    text = newText;
    // Without available font faces the text width counts as 0, so the box is just the padding, 8
    // wide.
    const CCoord textWidth = FontFaces::available()
                                 ? juce::roundToInt(FontFaces::font(kNormalFontSmall->getSize(), kNormalFace)
                                                        .getStringWidthFloat(TextEncoding::decode(text.c_str())))
                                 : 0;
    const CCoord width = textWidth + 2 * kPadding;
    CRect box(where.h, where.v, where.h + width, where.v + kBoxHeight);
    // Right and bottom are checked first, then left and top, so a box wider than the bounds ends
    // aligned to the left edge. A 100-wide box at x 250 in bounds 0-300 moves left by 50, to
    // 200-300.
    if (box.right > bounds.right)
        box.offset(bounds.right - box.right, 0);
    if (box.bottom > bounds.bottom)
        box.offset(0, bounds.bottom - box.bottom);
    if (box.left < bounds.left)
        box.offset(bounds.left - box.left, 0);
    if (box.top < bounds.top)
        box.offset(0, bounds.top - box.top);
    setViewSize(box);
    setMouseableArea(box);
}

void CTooltipView::draw(CDrawContext* context)
{
    context->setFillColor(kBoxColour);
    context->setFrameColor(kTextColour);
    context->setLineWidth(1);
    // The outline rectangle stops one pixel short of right and bottom, so the border stays within
    // the view's size.
    context->drawRect(CRect(size.left, size.top, size.right - 1, size.bottom - 1), kDrawFilledAndStroked);
    context->setFont(kNormalFontSmall);
    context->setFontColor(kTextColour);
    context->drawString(text.c_str(), size, false, kCenterText);
}

} // namespace VSTGUI
