/*
 * Gathers the spans of one shape over a rectangle, one byte per pixel. A frame mark (2) outranks a
 * fill mark (1), so a pixel touched by both counts as frame. applyTo then sends each run of equal
 * marks to the canvas exactly once. XOR drawing therefore flips each pixel of a shape only once,
 * however many spans covered it.
 */
#include "platform/vstgui/drawing/CoverageMask.h"

#include <algorithm>

namespace VSTGUI {

void CoverageMask::begin(const CRect& bounds)
{
    area = bounds;
    // An empty rectangle becomes a zero rectangle, so the cell buffer is empty and later spans and
    // applyTo do nothing.
    if (area.isEmpty())
        area = CRect();
    cells.assign(static_cast<size_t>(area.width()) * static_cast<size_t>(area.height()), 0);
}

void CoverageMask::span(int y, int x0, int x1, SpanRole role)
{
    if (y < area.top || y >= area.bottom)
        return;
    // Span ends are inclusive and are cut to the area, whose right edge is exclusive.
    const int from = std::max(x0, area.left);
    const int to = std::min(x1, area.right - 1);
    if (from > to)
        return;
    const uint8_t mark = role == SpanRole::frame ? 2 : 1;
    uint8_t* rowCells = cells.data() + static_cast<size_t>(y - area.top) * static_cast<size_t>(area.width());
    for (int x = from; x <= to; ++x)
        rowCells[x - area.left] = std::max(rowCells[x - area.left], mark);
}

void CoverageMask::applyTo(PixelCanvas& canvas) const
{
    const int w = area.width();
    for (int y = area.top; y < area.bottom; ++y)
    {
        const uint8_t* rowCells = cells.data() + static_cast<size_t>(y - area.top) * static_cast<size_t>(w);
        int x = 0;
        while (x < w)
        {
            const uint8_t mark = rowCells[x];
            int end = x;
            // For example, a row of marks 0 1 1 2 0 yields a fill span over columns 1 to 2 and a
            // frame span at column 3.
            while (end + 1 < w && rowCells[end + 1] == mark)
                ++end;
            if (mark != 0)
                canvas.span(y, area.left + x, area.left + end, mark == 2 ? SpanRole::frame : SpanRole::fill);
            x = end + 1;
        }
    }
}

} // namespace VSTGUI
