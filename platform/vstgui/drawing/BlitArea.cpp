/*
 * Works out which destination pixels a copy writes and which source pixel lands on the first of
 * them. It clips against the source's extent and against the destination clip.
 */
#include "platform/vstgui/drawing/BlitArea.h"

#include <algorithm>

#include "platform/vstgui/drawing/CDrawContext.h"

namespace VSTGUI {

BlitArea BlitArea::compute(const CDrawContext& destination, const CRect& destRect, const CPoint& sourceOffset,
                           CCoord sourceWidth, CCoord sourceHeight)
{
    CRect dest = destRect;
    dest.offset(destination.getOffset().h, destination.getOffset().v);
    CPoint from = sourceOffset;
    // A negative source offset shifts the destination instead. With a dest left of 18 and a
    // 10-pixel source, the right edge becomes 28.
    if (from.h < 0)
    {
        dest.left -= from.h;
        from.h = 0;
    }
    if (from.v < 0)
    {
        dest.top -= from.v;
        from.v = 0;
    }
    dest.right = std::min(dest.right, dest.left + (sourceWidth - from.h));
    dest.bottom = std::min(dest.bottom, dest.top + (sourceHeight - from.v));
    BlitArea area;
    if (dest.isEmpty())
        return area;
    area.target = dest;
    area.target.bound(destination.clipInImage());
    if (area.target.isEmpty())
    {
        area.target = CRect();
        return area;
    }
    // If the clip cut dest.left from 18 to 20, the source column moves from 0 to 2.
    area.source = CPoint(from.h + area.target.left - dest.left, from.v + area.target.top - dest.top);
    return area;
}

} // namespace VSTGUI
