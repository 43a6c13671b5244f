// A rectangle of pixels: left and top inside, right and bottom one past the
// last column and row. Empty when right <= left or bottom <= top. Plain value;
// any thread.
#pragma once

#include "platform/vstgui/base/CPoint.h"

namespace VSTGUI {

struct CRect
{
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
    // The rectangle of `size` at `topLeft`.
    CRect(const CPoint& topLeft, const CPoint& size);

    constexpr CCoord width() const { return right - left; }
    constexpr CCoord height() const { return bottom - top; }
    constexpr CCoord getWidth() const { return width(); }
    constexpr CCoord getHeight() const { return height(); }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr CPoint getTopLeft() const { return {left, top}; }

    CRect& setWidth(CCoord w);
    CRect& setHeight(CCoord h);
    CRect& offset(CCoord dx, CCoord dy);
    // Keeps the size, puts the top-left corner at (x, y).
    CRect& moveTo(CCoord x, CCoord y);
    // Moves every edge inwards by (dx, dy).
    CRect& inset(CCoord dx, CCoord dy);
    // Swaps edges so that left <= right and top <= bottom.
    CRect& normalize();
    // The part shared with `other`; empty (zero size at the clamped corner) when
    // nothing is shared.
    CRect& bound(const CRect& other);
    // The smallest rectangle holding both; an empty operand is ignored.
    CRect& unite(const CRect& other);

    // Left and top edges inside, right and bottom outside.
    bool pointInside(const CPoint& where) const;
    // True when the two touch or share pixels: a shared edge counts.
    bool rectOverlap(const CRect& other) const;

    constexpr bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const CRect& o) const { return !(*this == o); }
};

} // namespace VSTGUI
