/*
 * Holds a display control's text style. Each setter marks the control dirty so it redraws, and the
 * two draw helpers apply the style: drawBackground paints a picture or a colour, and drawText
 * draws one line of text.
 */
#include "platform/vstgui/controls/CParamDisplay.h"

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/drawing/CDrawContext.h"

namespace VSTGUI {

CParamDisplay::CParamDisplay(const CRect& rect, CControlListener* displayListener, int32_t displayTag, CBitmap* bitmap)
    : CControl(rect, displayListener, displayTag, bitmap)
{}

void CParamDisplay::setFont(CFontRef newFont)
{
    // A null font falls back to kNormalFont, so drawText has a font to set.
    font = newFont != nullptr ? newFont : kNormalFont;
    setDirty(true);
}

void CParamDisplay::setFontColor(const CColor& color)
{
    fontColor = color;
    setDirty(true);
}

void CParamDisplay::setBackColor(const CColor& color)
{
    backColor = color;
    setDirty(true);
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align)
{
    horiAlign = align;
    setDirty(true);
}

void CParamDisplay::draw(CDrawContext* context) { drawBackground(context); }

void CParamDisplay::drawBackground(CDrawContext* context)
{
    if (CBitmap* bitmap = getBackground())
    {
        bitmap->draw(context, size);
    }
    else if (!getTransparency())
    {
        context->setFillColor(backColor);
        // The filled rectangle is one pixel short of the control's on the right and bottom.
        context->fillRect(CRect(size.left, size.top, size.right - 1, size.bottom - 1));
    }
}

void CParamDisplay::drawText(CDrawContext* context, const char* text, const CRect& where)
{
    // Null or empty text draws nothing and leaves the context's font and colour untouched.
    if (text == nullptr || text[0] == '\0')
        return;
    context->setFont(font);
    context->setFontColor(fontColor);
    context->drawString(text, where, false, horiAlign);
}

} // namespace VSTGUI
