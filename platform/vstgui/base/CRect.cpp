/*
 * Rectangle arithmetic on left/top/right/bottom edges. Every mutator returns the rectangle, so
 * calls chain. None of them normalizes, except normalize itself, so a maintainer must keep edge
 * order where it matters.
 */
#include "platform/vstgui/base/CRect.h"

#include <algorithm>
#include <utility>

namespace VSTGUI {

CRect::CRect(const CPoint& topLeft, const CPoint& size)
    : left(topLeft.h), top(topLeft.v), right(topLeft.h + size.h), bottom(topLeft.v + size.v)
{}

CRect& CRect::setWidth(CCoord w)
{
    right = left + w;
    return *this;
}

CRect& CRect::setHeight(CCoord h)
{
    bottom = top + h;
    return *this;
}

CRect& CRect::offset(CCoord dx, CCoord dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
}

// Shifts by the distance from the current corner, so width and height stay as they were.
CRect& CRect::moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }

CRect& CRect::inset(CCoord dx, CCoord dy)
{
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
}

CRect& CRect::normalize()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    return *this;
}

// Right and bottom are clamped to at least the new left and top. For example, (0,0,10,10) bound to
// (20,20,30,30) gives (20,20,20,20): empty, at the other rectangle's corner.
CRect& CRect::bound(const CRect& other)
{
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::max(left, std::min(right, other.right));
    bottom = std::max(top, std::min(bottom, other.bottom));
    return *this;
}

CRect& CRect::unite(const CRect& other)
{
    // Checking emptiness first keeps a zero-size rectangle at some far corner from stretching the
    // union out to it.
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return *this = other;
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    return *this;
}

bool CRect::pointInside(const CPoint& where) const
{
    return where.h >= left && where.h < right && where.v >= top && where.v < bottom;
}

bool CRect::rectOverlap(const CRect& other) const
{
    // Uses >= and <=, so (0,0,10,10) and (10,0,20,10) overlap although they share no pixel.
    return right >= other.left && left <= other.right && bottom >= other.top && top <= other.bottom;
}

} // namespace VSTGUI
