/*
 * Paints shapes, text and single pixels into one ARGB juce::Image. Every coordinate is moved by
 * the offset into image coordinates and every write is limited to the canvas clip. Shapes go
 * through paintShape. In copy mode it sends ShapeRaster spans straight to the PixelCanvas. In XOR
 * mode it first gathers them in a CoverageMask, then applies each pixel once. Text is drawn with
 * juce::Graphics on the same image, limited to the canvas clip.
 */
#include "platform/vstgui/drawing/CDrawContext.h"

#include <algorithm>
#include <vector>

#include "platform/vstgui/drawing/PictureMemory.h"
#include "platform/vstgui/fonts/FontFaces.h"
#include "platform/vstgui/fonts/TextEncoding.h"

namespace VSTGUI {

namespace {

// The canvas treats each pixel as one 32-bit word, so any other format is converted first.
juce::Image argbImage(juce::Image target)
{
    if (target.isValid() && target.getFormat() != juce::Image::ARGB)
        return target.convertedToFormat(juce::Image::ARGB);
    return target;
}

juce::Justification justificationOf(CHoriTxtAlign align)
{
    // Any alignment other than left or right is centred.
    switch (align)
    {
    case kLeftText: return juce::Justification::centredLeft;
    case kRightText: return juce::Justification::centredRight;
    default: return juce::Justification::centred;
    }
}

juce::Rectangle<int> juceRect(const CRect& r) { return {r.left, r.top, r.width(), r.height()}; }

} // namespace

CDrawContext::CDrawContext(juce::Image target) : image(argbImage(std::move(target)))
{
    if (image.isValid())
    {
        const juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
        // lineStride is in bytes, and dividing by 4 gives the row stride in 32-bit pixels. An
        // invalid image leaves the canvas at its default, so clearing and drawing write nothing.
        canvas = PixelCanvas(
            reinterpret_cast<uint32_t*>(data.data), image.getWidth(), image.getHeight(), data.lineStride / 4);
    }
}

void CDrawContext::clearImage(const CColor& color)
{
    if (canvas.height() > 0)
        PictureMemory::populate(canvas.row(0),
                                static_cast<size_t>(canvas.rowStride()) * (canvas.height() - 1) * sizeof(uint32_t)
                                    + static_cast<size_t>(canvas.width()) * sizeof(uint32_t));
    // The alpha is forced to 0xff, which keeps the image opaque.
    const uint32_t pixel = 0xff000000u | color.rgb();
    for (int y = 0; y < canvas.height(); ++y)
        std::fill_n(canvas.row(y), canvas.width(), pixel);
}

void CDrawContext::setFont(CFontRef newFont, CCoord size, int32_t style)
{
    // A null font falls back to kNormalFont. A size of 0 or less and a negative style take the
    // font's own values.
    font = newFont != nullptr ? newFont : kNormalFont;
    fontSize = size > 0 ? size : font->getSize();
    fontStyle = style >= 0 ? style : font->getStyle();
}

void CDrawContext::setClipRect(const CRect& clip)
{
    CRect absolute = clip;
    // The clip is stored in image coordinates; getClipRect undoes the offset on the way out.
    absolute.offset(origin.h, origin.v);
    canvas.setClip(absolute);
}

CRect& CDrawContext::getClipRect(CRect& clip) const
{
    clip = canvas.getClip();
    clip.offset(-origin.h, -origin.v);
    return clip;
}

void CDrawContext::resetClipRect() { canvas.setClip(CRect(0, 0, canvas.width(), canvas.height())); }

ShapeRaster::Pen CDrawContext::pen() const { return ShapeRaster::Pen{lineWidth, lineStyle == kLineOnOffDash}; }

template <typename Fill, typename Outline>
void CDrawContext::paintShape(const CRect& reach, CDrawStyle style, Fill&& fill, Outline&& outline)
{
    canvas.setColours(fillColor.rgb(), frameColor.rgb());
    canvas.setMode(drawMode);
    const bool filled = style == kDrawFilled || style == kDrawFilledAndStroked;
    const bool stroked = style == kDrawStroked || style == kDrawFilledAndStroked;
    // In copy mode, an outline drawn after the fill simply overwrites the pixels they share.
    if (drawMode == kCopyMode)
    {
        if (filled)
            fill(canvas, SpanRole::fill);
        if (stroked)
            outline(canvas, SpanRole::frame);
        return;
    }
    // XOR: every pixel of the shape is flipped exactly once.
    CRect area = reach;
    area.bound(canvas.getClip());
    if (area.isEmpty())
        return;
    mask.begin(area);
    if (filled)
        fill(mask, SpanRole::fill);
    if (stroked)
        outline(mask, SpanRole::frame);
    mask.applyTo(canvas);
}

void CDrawContext::moveTo(const CPoint& point)
{
    penPosition = point + origin;
    // Each moveTo restarts the dash phase for the path that follows it.
    dashPhase = {};
}

void CDrawContext::lineTo(const CPoint& point)
{
    const CPoint from = penPosition;
    const CPoint to = point + origin;
    CRect corners(from.h, from.v, to.h, to.v);
    const ShapeRaster::Pen linePen = pen();
    paintShape(
        ShapeRaster::reach(corners, lineWidth),
        kDrawStroked,
        [](SpanSink&, SpanRole) {},
        [&](SpanSink& sink, SpanRole role) { ShapeRaster::line(sink, from, to, linePen, dashPhase, role); });
    penPosition = to;
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color)
{
    canvas.setMode(drawMode);
    const CPoint p = point + origin;
    // A span from p.h to p.h covers exactly one pixel.
    canvas.spanInColour(p.v, p.h, p.h, color.rgb());
}

void CDrawContext::drawRect(const CRect& corners, CDrawStyle style)
{
    CRect c = corners;
    c.offset(origin.h, origin.v);
    const ShapeRaster::Pen rectPen = pen();
    paintShape(
        ShapeRaster::reach(c, lineWidth),
        style,
        [&](SpanSink& sink, SpanRole role) { ShapeRaster::box(sink, c, role); },
        [&](SpanSink& sink, SpanRole role) { ShapeRaster::boxOutline(sink, c, rectPen, role); });
}

void CDrawContext::drawEllipse(const CRect& corners, CDrawStyle style)
{
    CRect c = corners;
    c.offset(origin.h, origin.v);
    const ShapeRaster::Pen ellipsePen = pen();
    paintShape(
        ShapeRaster::reach(c, lineWidth),
        style,
        [&](SpanSink& sink, SpanRole role) { ShapeRaster::ellipse(sink, c, role); },
        [&](SpanSink& sink, SpanRole role) { ShapeRaster::ellipseOutline(sink, c, ellipsePen, role); });
}

void CDrawContext::drawPolygon(const CPoint* points, int32_t count, CDrawStyle style)
{
    if (points == nullptr || count <= 0)
        return;
    std::vector<CPoint> moved(points, points + count);
    // The bounds start at the first moved point and then grow to cover all the points. The count
    // check above guarantees that point exists.
    CRect bounds(moved[0].h + origin.h, moved[0].v + origin.v, moved[0].h + origin.h, moved[0].v + origin.v);
    for (CPoint& p : moved)
    {
        p = p + origin;
        bounds.left = std::min(bounds.left, p.h);
        bounds.right = std::max(bounds.right, p.h);
        bounds.top = std::min(bounds.top, p.v);
        bounds.bottom = std::max(bounds.bottom, p.v);
    }
    const ShapeRaster::Pen polygonPen = pen();
    paintShape(
        ShapeRaster::reach(bounds, lineWidth),
        style,
        [&](SpanSink& sink, SpanRole role) { ShapeRaster::polygon(sink, moved.data(), count, role); },
        [&](SpanSink& sink, SpanRole role) {
            ShapeRaster::polygonOutline(sink, moved.data(), count, polygonPen, role);
        });
}

juce::Font CDrawContext::currentFont() const { return FontFaces::font(fontSize, fontStyle); }

void CDrawContext::drawString(const char* text, const CRect& rect, bool opaque, CHoriTxtAlign align)
{
    CRect box = rect;
    box.offset(origin.h, origin.v);
    if (opaque && !box.isEmpty())
    {
        // The opaque background is always copied, even in XOR mode. The span's end is inclusive,
        // so right - 1 keeps the half-open rectangle.
        canvas.setMode(kCopyMode);
        for (int y = box.top; y < box.bottom; ++y)
            canvas.spanInColour(y, box.left, box.right - 1, fillColor.rgb());
        canvas.setMode(drawMode);
    }
    CRect area = box;
    area.bound(canvas.getClip());
    if (area.isEmpty() || text == nullptr || text[0] == '\0' || !FontFaces::available())
        return;
    juce::Graphics g(image);
    // Layout uses the whole box, so alignment is relative to it. The clip region alone cuts the
    // text to the visible area.
    g.reduceClipRegion(juceRect(area));
    g.setColour(juce::Colour(fontColor.red, fontColor.green, fontColor.blue));
    g.setFont(currentFont());
    g.drawText(TextEncoding::decode(text), juceRect(box), justificationOf(align), false);
}

CCoord CDrawContext::getStringWidth(const char* text) const
{
    if (text == nullptr || text[0] == '\0' || !FontFaces::available())
        return 0;
    // Rounded to match widths measured elsewhere with the same font.
    return juce::roundToInt(currentFont().getStringWidthFloat(TextEncoding::decode(text)));
}

} // namespace VSTGUI
