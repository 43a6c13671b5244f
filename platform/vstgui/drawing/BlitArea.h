// Where a copy of a source picture lands: the destination rectangle (in the
// context's offset coordinates) is moved into image coordinates, cut to the
// part of the source that exists and to the destination's clip. Empty when
// nothing is copied. Pure.
#pragma once

#include "platform/vstgui/base/CRect.h"

namespace VSTGUI {

class CDrawContext;

struct BlitArea
{
    CRect target;  // in the destination image, never empty unless nothing is copied
    CPoint source; // source pixel that lands on target's top-left corner

    static BlitArea compute(const CDrawContext& destination, const CRect& destRect, const CPoint& sourceOffset,
                            CCoord sourceWidth, CCoord sourceHeight);
    bool isEmpty() const { return target.isEmpty(); }
};

} // namespace VSTGUI
