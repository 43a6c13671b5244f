/*
 * Runs a momentary button. A left press sets the value to its maximum and opens an edit, and the
 * matching release sets it to its minimum and closes the edit. The `pressed` flag ties the release
 * and any moves to that press, so a release without a press is left unhandled. draw picks the
 * film-strip frame from the value.
 */
#include "platform/vstgui/controls/CKickButton.h"

#include "platform/vstgui/bitmaps/CBitmap.h"

namespace VSTGUI {

CKickButton::CKickButton(const CRect& rect, CControlListener* buttonListener, int32_t buttonTag, CCoord imageHeight,
                         CBitmap* bitmap, const CPoint& sourceOffset)
    : CControl(rect, buttonListener, buttonTag, bitmap),
      heightOfOneImage(imageHeight > 0 ? imageHeight : rect.height()),
      offset(sourceOffset)
{}

CKickButton::CKickButton(const CRect& rect, CControlListener* buttonListener, int32_t buttonTag, CBitmap* bitmap,
                         const CPoint& sourceOffset)
    : CKickButton(rect, buttonListener, buttonTag, 0, bitmap, sourceOffset)
{}

void CKickButton::draw(CDrawContext* context)
{
    CBitmap* bitmap = getBackground();
    if (bitmap == nullptr)
        return;
    // A value above 0.5 shows frame 1: with offset (0, 10) and frames 20 tall, the pressed button
    // draws from (0, 30).
    const CCoord frame = getValue() > 0.5f ? 1 : 0;
    bitmap->drawTransparent(context, size, CPoint(offset.h, offset.v + frame * heightOfOneImage));
}

CMouseEventResult CKickButton::onMouseDown(const CPoint&, int32_t buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    pressed = true;
    beginEdit();
    setValue(getMax());
    valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(const CPoint&, int32_t)
{
    if (!pressed)
        return kMouseEventNotHandled;
    pressed = false;
    setValue(getMin());
    valueChanged();
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseMoved(const CPoint&, int32_t)
{
    return pressed ? kMouseEventHandled : kMouseEventNotHandled;
}

} // namespace VSTGUI
