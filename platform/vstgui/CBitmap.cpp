/*
 * Draws a decoded picture into a draw context's pixel canvas by copying it row by row. The picture
 * is kept as a JUCE image, with a raw pointer and a stride into its pixels. Each draw method
 * passes a per-row operation to the shared blit, which clips the destination: a plain copy, a copy
 * that skips the transparent colour, or a rounded per-channel mix with what is already there.
 */
#include "platform/vstgui/CBitmap.h"

#include <cstring>

#include "platform/vstgui/BitmapResources.h"
#include "platform/vstgui/BlitArea.h"
#include "platform/vstgui/CDrawContext.h"

namespace VSTGUI {

namespace {

constexpr uint32_t kOpaque = 0xff000000u;
constexpr uint32_t kColourBits = 0x00ffffffu;

// Rounded x / 255 for x in 0..255 * 255.
inline uint32_t divide255(uint32_t x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

} // namespace

// Only the low 16 bits pick the picture (0x10005 loads picture 5), while resourceId keeps the full
// value.
CBitmap::CBitmap(int32_t id) : resourceId(id) { adopt(BitmapResources::decode(id & 0xffff)); }

CBitmap::CBitmap(const juce::Image& source)
{
    if (!source.isValid())
        return;
    juce::Image copy(juce::Image::ARGB, source.getWidth(), source.getHeight(), false, juce::SoftwareImageType());
    {
        const juce::Image::BitmapData from(source, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to(copy, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < copy.getHeight(); ++y)
        {
            auto* row = reinterpret_cast<uint32_t*>(to.getLinePointer(y));
            for (int x = 0; x < copy.getWidth(); ++x)
                row[x] = kOpaque | (from.getPixelColour(x, y).getARGB() & kColourBits);
        }
    }
    adopt(copy);
}

// An invalid image leaves pixels null and the size at 0 x 0, which makes every draw return at
// once.
void CBitmap::adopt(const juce::Image& decoded)
{
    if (!decoded.isValid())
        return;
    picture = decoded;
    const juce::Image::BitmapData data(picture, juce::Image::BitmapData::readOnly);
    // The pointer aims into the image's memory, which the picture member keeps alive.
    pixels = reinterpret_cast<const uint32_t*>(data.data);
    // lineStride is given in bytes; dividing by 4 turns it into pixels per row for indexing
    // uint32_t pixels.
    stride = data.lineStride / 4;
    width = picture.getWidth();
    height = picture.getHeight();
}

void CBitmap::setTransparentColor(const CColor& color)
{
    transparentColor = color;
    keyed = true;
}

template <typename RowCopy>
void CBitmap::blit(CDrawContext* context, const CRect& rect, const CPoint& offset, RowCopy&& copyRow) const
{
    if (context == nullptr || pixels == nullptr)
        return;
    const BlitArea area = BlitArea::compute(*context, rect, offset, width, height);
    if (area.isEmpty())
        return;
    PixelCanvas& canvas = context->pixels();
    const int count = area.target.width();
    for (int y = 0; y < area.target.height(); ++y)
    {
        // The intptr_t cast keeps the row offset from overflowing int on tall pictures.
        const uint32_t* from = pixels + static_cast<intptr_t>(area.source.v + y) * stride + area.source.h;
        copyRow(from, canvas.row(area.target.top + y) + area.target.left, count);
    }
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) const
{
    blit(context, rect, offset, [](const uint32_t* from, uint32_t* to, int count) {
        std::memcpy(to, from, static_cast<size_t>(count) * sizeof(uint32_t));
    });
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) const
{
    if (!keyed)
    {
        draw(context, rect, offset);
        return;
    }
    const uint32_t key = transparentColor.rgb();
    blit(context, rect, offset, [key](const uint32_t* from, uint32_t* to, int count) {
        for (int x = 0; x < count; ++x)
        {
            const uint32_t p = from[x];
            // Only the colour bits are compared, so a key pixel matches whatever its alpha.
            // Matching pixels leave the destination as it was.
            if ((p & kColourBits) != key)
                to[x] = p;
        }
    });
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, uint8_t alpha) const
{
    if (alpha == 255)
    {
        drawTransparent(context, rect, offset);
        return;
    }
    if (alpha == 0)
        return;
    const uint32_t a = alpha;
    const uint32_t rest = 255u - a;
    const bool skipKey = keyed;
    const uint32_t key = transparentColor.rgb();
    // The lambda captures by value so the row operation works from these copies of the alpha, the
    // key and the keyed flag.
    blit(context, rect, offset, [=](const uint32_t* from, uint32_t* to, int count) {
        for (int x = 0; x < count; ++x)
        {
            const uint32_t s = from[x];
            if (skipKey && (s & kColourBits) == key)
                continue;
            const uint32_t d = to[x];
            // Mixes each channel separately. For alpha 128, source red 255 and destination red 0:
            // 255 * 128 = 32640, and divide255 gives 128.
            const uint32_t r = divide255(((s >> 16) & 0xff) * a + ((d >> 16) & 0xff) * rest);
            const uint32_t g = divide255(((s >> 8) & 0xff) * a + ((d >> 8) & 0xff) * rest);
            const uint32_t b = divide255((s & 0xff) * a + (d & 0xff) * rest);
            // The result is always written fully opaque.
            to[x] = kOpaque | (r << 16) | (g << 8) | b;
        }
    });
}

} // namespace VSTGUI
