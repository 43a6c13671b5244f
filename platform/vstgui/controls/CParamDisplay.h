// A control that shows a line of text: the base of the text field and the
// option menu. It draws its background picture, or fills its background
// colour unless transparent, then its text in its font and font colour,
// aligned across its rectangle. Threads: the UI thread only.
#pragma once

#include "platform/vstgui/base/CColor.h"
#include "platform/vstgui/fonts/CFontDesc.h"
#include "platform/vstgui/views/CControl.h"

namespace VSTGUI {

class CParamDisplay : public CControl
{
public:
    CParamDisplay(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
                  CBitmap* background = nullptr);

    void setFont(CFontRef newFont);
    CFontRef getFont() const { return font; }
    void setFontColor(const CColor& color);
    const CColor& getFontColor() const { return fontColor; }
    void setBackColor(const CColor& color);
    const CColor& getBackColor() const { return backColor; }
    void setHoriAlign(CHoriTxtAlign align);
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }

    void draw(CDrawContext* context) override;

protected:
    // The background (picture, colour or nothing) under the whole control.
    void drawBackground(CDrawContext* context);
    // One line of text in the control's font and colour.
    void drawText(CDrawContext* context, const char* text, const CRect& where);

private:
    CFontRef font = kNormalFont;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CHoriTxtAlign horiAlign = kCenterText;
};

} // namespace VSTGUI
