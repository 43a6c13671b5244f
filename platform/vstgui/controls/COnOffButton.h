// A toggle: each left click flips its value between 0 and 1 and tells the
// listener (framed as an edit). It shows frame 0 of its two-frame film strip
// off and frame 1 on, each as tall as its rectangle.
// Threads: the UI thread only.
#pragma once

#include "platform/vstgui/views/CControl.h"

namespace VSTGUI {

class COnOffButton : public CControl
{
public:
    COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, int32_t style = 0);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;

    int32_t getStyle() const { return style; }

private:
    int32_t style;
};

} // namespace VSTGUI
