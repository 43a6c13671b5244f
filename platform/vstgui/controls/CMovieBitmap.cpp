/*
 * Maps the control's value onto one frame of its film strip and draws that frame keyed. Mouse
 * input is switched off at construction.
 */
#include "platform/vstgui/controls/CMovieBitmap.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/bitmaps/CBitmap.h"

namespace VSTGUI {

CMovieBitmap::CMovieBitmap(const CRect& rect, CControlListener* movieListener, int32_t movieTag, int32_t frames,
                           CCoord imageHeight, CBitmap* bitmap, const CPoint& sourceOffset)
    : CControl(rect, movieListener, movieTag, bitmap),
      subPixmaps(std::max(1, frames)),
      heightOfOneImage(imageHeight > 0 ? imageHeight : rect.height()),
      offset(sourceOffset)
{
    setMouseEnabled(false);
}

int32_t CMovieBitmap::getShownFrame() const
{
    const float range = getMax() - getMin();
    // The value's place in [min, max] (0 for an empty range or a non-finite result) is clamped and
    // rounded to the nearest frame: with 5 frames and a value of 0.6 in 0..1, 0.6 x 4 = 2.4 gives
    // frame 2.
    float position = range > 0.0f ? (getValue() - getMin()) / range : 0.0f;
    if (!std::isfinite(position))
        position = 0.0f;
    position = std::clamp(position, 0.0f, 1.0f);
    return static_cast<int32_t>(std::lround(position * static_cast<float>(subPixmaps - 1)));
}

void CMovieBitmap::draw(CDrawContext* context)
{
    CBitmap* bitmap = getBackground();
    if (bitmap == nullptr)
        return;
    bitmap->drawTransparent(context, size, CPoint(offset.h, offset.v + getShownFrame() * heightOfOneImage));
}

} // namespace VSTGUI
