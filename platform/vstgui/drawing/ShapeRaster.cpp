/*
 * Turns lines, boxes, ellipses and polygons into horizontal spans handed to a SpanSink, which does
 * the writing. Lines follow Bresenham's all-octant stepping and stamp a square pen dot at each
 * step. Each step advances a DashPhase that joined segments share, so a multi-segment outline
 * keeps one dash pattern. Box outlines go through polygonOutline, ellipses use an exact integer
 * inside test for each row, and ellipse outlines come from the rows' extents. reach returns the
 * box that penDot's placement can touch.
 */
#include "platform/vstgui/drawing/ShapeRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace VSTGUI {

namespace {

// Offset from a path pixel to its pen square's first row and column.
int penLead(int width) { return (width - 1) / 2; }

void penDot(SpanSink& sink, int x, int y, int width, SpanRole role)
{
    // With width 3 the lead is 1, so the square covers x-1..x+1. With width 4 the lead is also 1,
    // so the extra column and row fall to the right and below: x-1..x+2.
    const int x0 = x - penLead(width);
    const int y0 = y - penLead(width);
    for (int row = y0; row < y0 + width; ++row)
        sink.span(row, x0, x0 + width - 1, role);
}

// Inscribed-ellipse test in doubled coordinates: a pixel is inside when its
// centre lies within the ellipse through the outer edges of the box's pixels.
struct EllipseRows
{
    int64_t cx2, cy2, a2, b2; // doubled centre, full width and height in pixels

    // Doubling keeps the centre whole. A box 0..3 gives cx2 3 and a2 4, so pixels 0..3 have dx -3,
    // -1, 1, 3, all within the doubled semi-axis 4, while pixel -1 gives dx -5 and is outside.
    explicit EllipseRows(const CRect& c)
        : cx2(int64_t{c.left} + c.right),
          cy2(int64_t{c.top} + c.bottom),
          a2(int64_t{c.right} - c.left + 1),
          b2(int64_t{c.bottom} - c.top + 1)
    {}

    bool inside(int64_t x, int64_t y) const
    {
        const int64_t dx = 2 * x - cx2;
        const int64_t dy = 2 * y - cy2;
        // This is (dx/a2)^2 + (dy/b2)^2 <= 1, multiplied out so that there is no division or
        // rounding.
        return dx * dx * b2 * b2 + dy * dy * a2 * a2 <= a2 * a2 * b2 * b2;
    }
    // The inside run of row y as [x0, x1]; false when the row is outside.
    bool row(int y, int& x0, int& x1) const
    {
        const int64_t dy = 2 * int64_t{y} - cy2;
        // Rows beyond the vertical semi-axis have no pixels at all.
        if (dy * dy > b2 * b2)
            return false;
        // Half the run in doubled coordinates; the square root only guesses,
        // the exact test decides the ends.
        const double half =
            static_cast<double>(a2) * std::sqrt(1.0 - static_cast<double>(dy * dy) / static_cast<double>(b2 * b2));
        int64_t left = static_cast<int64_t>(std::floor((static_cast<double>(cx2) - half) / 2.0));
        int64_t right = static_cast<int64_t>(std::ceil((static_cast<double>(cx2) + half) / 2.0));
        // floor and ceil only start the guess. These four loops widen the run while the next pixel
        // out is inside and narrow it while an end is outside, so floating-point error cannot add
        // or lose a pixel.
        while (inside(left - 1, y))
            --left;
        while (inside(right + 1, y))
            ++right;
        while (left <= right && !inside(left, y))
            ++left;
        while (right >= left && !inside(right, y))
            --right;
        // A row within the vertical range can still have no pixel centre inside, for example near
        // the tip of a narrow ellipse.
        if (left > right)
            return false;
        x0 = static_cast<int>(left);
        x1 = static_cast<int>(right);
        return true;
    }
};

} // namespace

void ShapeRaster::line(SpanSink& sink, CPoint from, CPoint to, const Pen& pen, DashPhase& phase, SpanRole role)
{
    // A width below 1 is drawn as 1, and the dash lengths scale with the width: width 2 draws 8
    // steps and skips 8.
    const int width = std::max(1, pen.width);
    const int on = kDashOn * width;
    const int period = (kDashOn + kDashOff) * width;
    int x = from.h;
    int y = from.v;
    const int dx = std::abs(to.h - x);
    // dy is kept negative, as Bresenham's all-octant form needs, so err = dx + dy balances the two
    // axes.
    const int dy = -std::abs(to.v - y);
    const int sx = x < to.h ? 1 : -1;
    const int sy = y < to.v ? 1 : -1;
    int err = dx + dy;
    for (;;)
    {
        // phase.step counts path pixels across calls. With width 1, steps 0..3 draw, 4..7 skip and
        // 8 draws again.
        if (!pen.dashed || phase.step % period < on)
            penDot(sink, x, y, width, role);
        // The step advances on skipped pixels too, which is what gives the gaps their length.
        ++phase.step;
        if (x == to.h && y == to.v)
            break;
        const int e2 = 2 * err;
        // Both tests can pass on one step, which moves diagonally.
        if (e2 >= dy)
        {
            err += dy;
            x += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y += sy;
        }
    }
}

void ShapeRaster::box(SpanSink& sink, const CRect& corners, SpanRole role)
{
    CRect c = corners;
    c.normalize();
    // The loop is inclusive, so the bottom row is drawn too.
    for (int y = c.top; y <= c.bottom; ++y)
        sink.span(y, c.left, c.right, role);
}

void ShapeRaster::boxOutline(SpanSink& sink, const CRect& corners, const Pen& pen, SpanRole role)
{
    CRect c = corners;
    c.normalize();
    const CPoint points[4] = {{c.left, c.top}, {c.right, c.top}, {c.right, c.bottom}, {c.left, c.bottom}};
    polygonOutline(sink, points, 4, pen, role);
}

void ShapeRaster::ellipse(SpanSink& sink, const CRect& corners, SpanRole role)
{
    CRect c = corners;
    c.normalize();
    const EllipseRows rows(c);
    for (int y = c.top; y <= c.bottom; ++y)
    {
        int x0 = 0;
        int x1 = 0;
        if (rows.row(y, x0, x1))
            sink.span(y, x0, x1, role);
    }
}

void ShapeRaster::ellipseOutline(SpanSink& sink, const CRect& corners, const Pen& pen, SpanRole role)
{
    CRect c = corners;
    c.normalize();
    const EllipseRows rows(c);
    const int height = c.bottom - c.top + 1;
    // One empty row is padded above and below, so i - 1 and i + 1 are valid at the edges. Row y is
    // at index y - c.top + 1.
    std::vector<int> first(static_cast<size_t>(height) + 2, 1);
    std::vector<int> last(static_cast<size_t>(height) + 2, 0); // first > last: empty row
    for (int y = c.top; y <= c.bottom; ++y)
    {
        int x0 = 0;
        int x1 = 0;
        if (rows.row(y, x0, x1))
        {
            first[static_cast<size_t>(y - c.top + 1)] = x0;
            last[static_cast<size_t>(y - c.top + 1)] = x1;
        }
    }
    const int width = std::max(1, pen.width);
    for (int i = 1; i <= height; ++i)
    {
        const int a = first[static_cast<size_t>(i)];
        const int b = last[static_cast<size_t>(i)];
        if (a > b)
            continue;
        const int y = c.top + i - 1;
        // Pixels with all four neighbours inside are interior.
        const bool aboveEmpty = first[static_cast<size_t>(i - 1)] > last[static_cast<size_t>(i - 1)];
        const bool belowEmpty = first[static_cast<size_t>(i + 1)] > last[static_cast<size_t>(i + 1)];
        int innerFrom = a + 1;
        int innerTo = b - 1;
        // A row next to an empty row is the top or bottom of the ellipse, so all of its pixels are
        // outline.
        if (aboveEmpty || belowEmpty)
        {
            innerFrom = b + 1; // the whole row is outline
        }
        else
        {
            // a + 1 and b - 1 handle the left and right neighbours, and the rows above and below
            // narrow the interior further. A row 2..10 with rows 3..9 above and 2..10 below keeps
            // 3..9 as interior.
            innerFrom = std::max({innerFrom, first[static_cast<size_t>(i - 1)], first[static_cast<size_t>(i + 1)]});
            innerTo = std::min({innerTo, last[static_cast<size_t>(i - 1)], last[static_cast<size_t>(i + 1)]});
        }
        for (int x = a; x <= b; ++x)
        {
            if (x >= innerFrom && x <= innerTo)
            {
                // This skips the interior in one jump, and the loop's ++x resumes at innerTo + 1.
                x = innerTo;
                continue;
            }
            // A width-1 pen is one pixel, so the span is sent directly without penDot.
            if (width == 1)
                sink.span(y, x, x, role);
            else
                penDot(sink, x, y, width, role);
        }
    }
}

void ShapeRaster::polygon(SpanSink& sink, const CPoint* points, int count, SpanRole role)
{
    // A null or empty list draws nothing.
    if (points == nullptr || count <= 0)
        return;
    int top = points[0].v;
    int bottom = points[0].v;
    for (int i = 1; i < count; ++i)
    {
        top = std::min(top, points[i].v);
        bottom = std::max(bottom, points[i].v);
    }
    std::vector<double> crossings;
    for (int y = top; y <= bottom; ++y)
    {
        crossings.clear();
        for (int i = 0; i < count; ++i)
        {
            const CPoint& p = points[i];
            const CPoint& q = points[(i + 1) % count];
            if (p.v == q.v)
                continue;
            const int low = std::min(p.v, q.v);
            const int high = std::max(p.v, q.v);
            // The half-open range counts a vertex shared by two edges once, and horizontal edges
            // are skipped. The edge pass below still draws the pixels of those rows.
            if (y < low || y >= high)
                continue; // half-open: a shared vertex counts once
            // This is the x at which the edge crosses row y.
            crossings.push_back(p.h + static_cast<double>(y - p.v) * (q.h - p.h) / (q.v - p.v));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2)
        {
            // ceil and floor keep only the pixels between the crossings: crossings 2.3 and 5.7
            // give pixels 3..5.
            const int x0 = static_cast<int>(std::ceil(crossings[k]));
            const int x1 = static_cast<int>(std::floor(crossings[k + 1]));
            if (x0 <= x1)
                sink.span(y, x0, x1, role);
        }
    }
    // The edges belong to the shape, as a box's corners do.
    ShapeRaster::DashPhase phase;
    // The edges are drawn with a solid 1-pixel pen so that pixels the scanline pass leaves out are
    // included. These runs overlap the filled ones.
    for (int i = 0; i < count; ++i)
        line(sink, points[i], points[(i + 1) % count], Pen{}, phase, role);
}

void ShapeRaster::polygonOutline(SpanSink& sink, const CPoint* points, int count, const Pen& pen, SpanRole role)
{
    if (points == nullptr || count <= 0)
        return;
    DashPhase phase;
    if (count == 1)
    {
        line(sink, points[0], points[0], pen, phase, role);
        return;
    }
    // One phase runs across all edges, so dashes continue around corners, and the last edge joins
    // back to the first point. Each vertex is visited twice (as an end and as a start), and both
    // visits count a step.
    for (int i = 0; i < count; ++i)
        line(sink, points[i], points[(i + 1) % count], pen, phase, role);
}

CRect ShapeRaster::reach(const CRect& corners, int penWidth)
{
    CRect c = corners;
    c.normalize();
    const int width = std::max(1, penWidth);
    const int lead = penLead(width);
    // This follows penDot: the left edge moves out by the lead, and the right edge is exclusive.
    // Corners 0..10 with width 3 give -1..12, which covers the dots' pixels -1..11.
    return CRect(c.left - lead, c.top - lead, c.right - lead + width, c.bottom - lead + width);
}

} // namespace VSTGUI
