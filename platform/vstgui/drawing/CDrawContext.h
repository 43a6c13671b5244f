// Draws into one juce::Image (ARGB, kept opaque), the only kind of surface of
// the layer: the frame's window shows such an image, offscreen buffers are
// such images, and tests probe their pixels.
//
// Rules that callers rely on:
// - Every coordinate is moved by the offset (containers set it for their
//   children) and every write is clipped to the clip rectangle and the image.
// - Pen, fill and font colours are drawn opaque; their alpha is ignored.
// - Rectangles, ellipses and polygons given by corner points include both
//   corners: drawRect(CRect(0, 0, 9, 9)) touches columns and rows 0 to 9.
//   Bitmaps, texts and copies take half-open rectangles (right and bottom
//   outside), as CRect does everywhere else.
// - Lines land on whole pixels, both ends included, no anti-aliasing; the pen
//   is a square of the line width, so a line from a point to itself is a
//   width x width dot.
// - setClipRect replaces the clip (it may grow again); getClipRect reads it.
//
// Threads: one context is used by one thread at a time; the editor's contexts
// live on the UI thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include "platform/vstgui/base/CColor.h"
#include "platform/vstgui/base/CRect.h"
#include "platform/vstgui/drawing/CoverageMask.h"
#include "platform/vstgui/drawing/PixelCanvas.h"
#include "platform/vstgui/drawing/ShapeRaster.h"
#include "platform/vstgui/fonts/CFontDesc.h"

namespace VSTGUI {

class CDrawContext
{
public:
    // Draws into `target`; an image of another format is converted to ARGB
    // first (the context then owns the converted copy, see getImage).
    explicit CDrawContext(juce::Image target);
    virtual ~CDrawContext() = default;
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    juce::Image& getImage() { return image; }
    CCoord getWidth() const { return canvas.width(); }
    CCoord getHeight() const { return canvas.height(); }
    // The raw pixels (0xAARRGGBB per pixel), for the layer's own copies.
    PixelCanvas& pixels() { return canvas; }
    // The clip in image coordinates (inside the image).
    const CRect& clipInImage() const { return canvas.getClip(); }
    void setClipInImage(const CRect& clip) { canvas.setClip(clip); }

    void setOffset(const CPoint& offset) { origin = offset; }
    const CPoint& getOffset() const { return origin; }

    void setFrameColor(const CColor& color) { frameColor = color; }
    const CColor& getFrameColor() const { return frameColor; }
    void setFillColor(const CColor& color) { fillColor = color; }
    const CColor& getFillColor() const { return fillColor; }
    void setFontColor(const CColor& color) { fontColor = color; }
    const CColor& getFontColor() const { return fontColor; }
    void setLineWidth(CCoord width) { lineWidth = width < 1 ? 1 : width; }
    CCoord getLineWidth() const { return lineWidth; }
    void setLineStyle(CLineStyle style) { lineStyle = style; }
    CLineStyle getLineStyle() const { return lineStyle; }
    void setDrawMode(CDrawMode mode) { drawMode = mode; }
    CDrawMode getDrawMode() const { return drawMode; }
    // `size` above 0 and `style` of 0 or more replace the font's own.
    void setFont(CFontRef font, CCoord size = 0, int32_t style = -1);
    CFontRef getFont() const { return font; }
    CCoord getFontSize() const { return fontSize; }
    int32_t getFontStyle() const { return fontStyle; }

    // Fills the whole image with `color` (opaque), whatever the offset and clip.
    void clearImage(const CColor& color);

    // In offset coordinates; replaces the clip, which may grow again up to the
    // whole image.
    void setClipRect(const CRect& clip);
    CRect& getClipRect(CRect& clip) const;
    void resetClipRect();

    void moveTo(const CPoint& point);
    void lineTo(const CPoint& point);
    // One pixel in `color` (the drawing mode applies, the pen width does not).
    void drawPoint(const CPoint& point, const CColor& color);
    void drawRect(const CRect& corners, CDrawStyle style = kDrawStroked);
    void fillRect(const CRect& corners) { drawRect(corners, kDrawFilled); }
    void drawEllipse(const CRect& corners, CDrawStyle style = kDrawStroked);
    void fillEllipse(const CRect& corners) { drawEllipse(corners, kDrawFilled); }
    // A closed polygon through the points.
    void drawPolygon(const CPoint* points, int32_t count, CDrawStyle style = kDrawStroked);

    // One line of text in the font colour, vertically centred in `rect`,
    // aligned across it and cut at its edges. `opaque` fills the rectangle
    // with the fill colour first. Texts are UTF-8; other bytes read as Latin-1.
    void drawString(const char* text, const CRect& rect, bool opaque = false, CHoriTxtAlign align = kCenterText);
    // Width in pixels of the text in the current font.
    CCoord getStringWidth(const char* text) const;

private:
    // Draws one shape that touches at most `reach`: its inside with `fill`,
    // its outline with `outline` (each called with a sink and a role).
    template <typename Fill, typename Outline>
    void paintShape(const CRect& reach, CDrawStyle style, Fill&& fill, Outline&& outline);
    ShapeRaster::Pen pen() const;
    juce::Font currentFont() const;

    juce::Image image;
    PixelCanvas canvas;
    CoverageMask mask;
    CPoint origin;
    CPoint penPosition; // in image coordinates
    ShapeRaster::DashPhase dashPhase;
    CColor frameColor = kBlackCColor;
    CColor fillColor = kWhiteCColor;
    CColor fontColor = kBlackCColor;
    CCoord lineWidth = 1;
    CLineStyle lineStyle = kLineSolid;
    CDrawMode drawMode = kCopyMode;
    CFontRef font = kNormalFont;
    CCoord fontSize = 12;
    int32_t fontStyle = kNormalFace;
};

} // namespace VSTGUI
