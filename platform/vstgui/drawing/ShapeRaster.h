// Turns the drawing context's shapes into runs of whole pixels, without
// anti-aliasing. Corners given to rectangles, ellipses and lines are pixels
// of the shape (both ends included). The pen is a square of its width centred
// on each pixel of the path, so a line from a point to itself is a
// width x width dot; a dashed pen draws kDashOn pixels, skips kDashOff, both
// scaled by the width, counted along the path. Pure functions.
#pragma once

#include "platform/vstgui/base/CPoint.h"
#include "platform/vstgui/base/CRect.h"
#include "platform/vstgui/drawing/SpanSink.h"

namespace VSTGUI {

class ShapeRaster
{
public:
    static constexpr int kDashOn = 4;
    static constexpr int kDashOff = 4;

    struct Pen
    {
        int width = 1;
        bool dashed = false;
    };
    // Position in the dash pattern; joined segments share one.
    struct DashPhase
    {
        int step = 0;
    };

    static void line(SpanSink& sink, CPoint from, CPoint to, const Pen& pen, DashPhase& phase, SpanRole role);
    // Every pixel from (left, top) to (right, bottom), both included.
    static void box(SpanSink& sink, const CRect& corners, SpanRole role);
    // The outline of that box, drawn with the pen.
    static void boxOutline(SpanSink& sink, const CRect& corners, const Pen& pen, SpanRole role);
    // The ellipse inscribed in the box of those corners (both included).
    static void ellipse(SpanSink& sink, const CRect& corners, SpanRole role);
    // Its outline: the inside pixels next to an outside one, each drawn with
    // the pen (dashes are not applied to ellipses).
    static void ellipseOutline(SpanSink& sink, const CRect& corners, const Pen& pen, SpanRole role);
    // The closed polygon's inside (even-odd), its edges included.
    static void polygon(SpanSink& sink, const CPoint* points, int count, SpanRole role);
    // Its closed outline with the pen.
    static void polygonOutline(SpanSink& sink, const CPoint* points, int count, const Pen& pen, SpanRole role);
    // The box, in the image's coordinates, that a shape with these extreme
    // pixels can touch with a pen of `penWidth`.
    static CRect reach(const CRect& corners, int penWidth);
};

} // namespace VSTGUI
