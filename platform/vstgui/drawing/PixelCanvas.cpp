/*
 * Writes horizontal runs into an ARGB buffer, reaching each row through the stride, clipped to a
 * rectangle that setClip keeps inside the image. span turns a role into one of two stored colours
 * and hands it to spanInColour, which clips the run. It then either XORs the colour's low 24 bits
 * into each pixel or fills the run with alpha forced to 255.
 */
#include "platform/vstgui/drawing/PixelCanvas.h"

#include <algorithm>

namespace VSTGUI {

namespace {
constexpr uint32_t kCanvasOpaque = 0xff000000u;
}

PixelCanvas::PixelCanvas(uint32_t* data, int width, int height, int rowPixels)
    : pixels(data), imageWidth(width), imageHeight(height), stride(rowPixels), clip(0, 0, width, height)
{}

void PixelCanvas::setClip(const CRect& rect)
{
    clip = rect;
    clip.normalize();
    // Bounding the clip to the image keeps every later row(y) and p[x] inside the buffer.
    clip.bound(CRect(0, 0, imageWidth, imageHeight));
}

void PixelCanvas::setColours(uint32_t fillRgb, uint32_t frameRgb)
{
    // The alpha bits are dropped so that copy mode can add its own opaque alpha and XOR never
    // touches alpha.
    colours[0] = fillRgb & 0xffffffu;
    colours[1] = frameRgb & 0xffffffu;
}

void PixelCanvas::span(int y, int x0, int x1, SpanRole role)
{
    // The role's value is the index: fill is 0 and frame is 1.
    spanInColour(y, x0, x1, colours[static_cast<int>(role)]);
}

void PixelCanvas::spanInColour(int y, int x0, int x1, uint32_t rgb)
{
    if (y < clip.top || y >= clip.bottom)
        return;
    const int from = std::max(x0, clip.left);
    // clip.right is exclusive while the run's x1 is inclusive, hence the -1. With clip 0..10 and a
    // run 5..20, pixels 5..9 are written.
    const int to = std::min(x1, clip.right - 1);
    if (from > to)
        return;
    uint32_t* p = row(y);
    if (mode == kXorMode)
    {
        const uint32_t bits = rgb & 0xffffffu;
        for (int x = from; x <= to; ++x)
            p[x] ^= bits;
    }
    else
    {
        std::fill(p + from, p + to + 1, kCanvasOpaque | rgb);
    }
}

} // namespace VSTGUI
