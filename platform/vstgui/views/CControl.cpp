/*
 * Builds a control, clamps its value and forwards edits to the listener. setDirty(false) records
 * the drawn value, so isDirty reports a later value change even when nothing marked the view
 * dirty.
 */
#include "platform/vstgui/views/CControl.h"

#include <algorithm>

namespace VSTGUI {

CControl::CControl(const CRect& rect, CControlListener* controlListener, int32_t controlTag, CBitmap* bitmap)
    : CView(rect), listener(controlListener), tag(controlTag)
{
    if (bitmap != nullptr)
        setBackground(bitmap);
}

void CControl::bounceValue()
{
    // With min 0, max 1 and value 1.3, bounced is 1.0, a change is counted and the value becomes
    // 1.0.
    const float bounced = std::max(minimum, std::min(maximum, value));
    if (bounced != value)
        noteChange();
    value = bounced;
}

void CControl::valueChanged()
{
    if (listener != nullptr)
        listener->valueChanged(this);
}

void CControl::beginEdit()
{
    if (listener != nullptr)
        listener->controlBeginEdit(this);
}

void CControl::endEdit()
{
    if (listener != nullptr)
        listener->controlEndEdit(this);
}

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    if (!state)
        drawnValue = value;
}

bool CControl::isDirty() const { return CView::isDirty() || value != drawnValue; }

} // namespace VSTGUI
