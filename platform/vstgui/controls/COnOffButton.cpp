/*
 * Runs a toggle: a left press flips the value between min and max inside one begin/end edit. draw
 * shows frame 0 or 1 of a strip whose frames are as tall as the rectangle.
 */
#include "platform/vstgui/controls/COnOffButton.h"

#include "platform/vstgui/bitmaps/CBitmap.h"

namespace VSTGUI {

COnOffButton::COnOffButton(const CRect& rect, CControlListener* buttonListener, int32_t buttonTag, CBitmap* bitmap,
                           int32_t buttonStyle)
    : CControl(rect, buttonListener, buttonTag, bitmap), style(buttonStyle)
{}

void COnOffButton::draw(CDrawContext* context)
{
    CBitmap* bitmap = getBackground();
    if (bitmap == nullptr)
        return;
    const CCoord frame = getValue() > 0.5f ? 1 : 0;
    bitmap->drawTransparent(context, size, CPoint(0, frame * size.height()));
}

CMouseEventResult COnOffButton::onMouseDown(const CPoint&, int32_t buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    beginEdit();
    setValue(getValue() > 0.5f ? getMin() : getMax());
    valueChanged();
    endEdit();
    // The whole toggle happens at the press, so no move or release events are asked for.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

} // namespace VSTGUI
