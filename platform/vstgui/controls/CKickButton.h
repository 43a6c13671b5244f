// A push button: its value is 1 while the left button holds it down and 0
// again at the release; the listener hears both, the press framed as an edit
// (begin at the press, end at the release). It shows frame 0 of its film
// strip released and frame 1 pressed, each `heightOfOneImage` tall.
// Threads: the UI thread only.
#pragma once

#include "platform/vstgui/views/CControl.h"

namespace VSTGUI {

class CKickButton : public CControl
{
public:
    // A height of 0 takes the rectangle's height.
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint(0, 0));
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;

    CCoord getHeightOfOneImage() const { return heightOfOneImage; }

private:
    CCoord heightOfOneImage;
    CPoint offset;
    bool pressed = false;
};

} // namespace VSTGUI
