// A pixel position (h across, v down). Plain value; any thread.
#pragma once

#include "platform/vstgui/base/VstguiTypes.h"

namespace VSTGUI {

// A pixel position, h across and v down, as a plain value. offset() moves it in place and returns
// it for chaining. The operators compare, add and subtract both parts at once, as CRect does with
// corners and sizes.
struct CPoint
{
    CCoord h = 0;
    CCoord v = 0;

    constexpr CPoint() = default;
    constexpr CPoint(CCoord x, CCoord y) : h(x), v(y) {}

    CPoint& offset(CCoord dx, CCoord dy)
    {
        h += dx;
        v += dy;
        return *this;
    }
    constexpr bool operator==(const CPoint& other) const { return h == other.h && v == other.v; }
    constexpr bool operator!=(const CPoint& other) const { return !(*this == other); }
    constexpr CPoint operator+(const CPoint& other) const { return {h + other.h, v + other.v}; }
    constexpr CPoint operator-(const CPoint& other) const { return {h - other.h, v - other.v}; }
};

} // namespace VSTGUI
