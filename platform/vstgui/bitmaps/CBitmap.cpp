/*
 * A picture the layer draws straight into a PixelCanvas. It is built either from a resource id or
 * once from a JUCE image. Resource pictures allocate one width x height buffer of opaque ARGB
 * words. They decode a band only when a draw or getPixel first touches its rows, with a per-band
 * flag published by a release store and read with an acquire load. All decoding runs under the
 * decoding mutex. releasePixels drops the buffer and clears the flags, so the next draw decodes
 * again. Each draw method clips through BlitArea in blit and supplies only the per-row copy: a
 * plain copy, a copy that skips the key colour, or a blend.
 */
#include "platform/vstgui/bitmaps/CBitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/vstgui/bitmaps/BitmapResources.h"
#include "platform/vstgui/drawing/BlitArea.h"
#include "platform/vstgui/drawing/CDrawContext.h"

namespace VSTGUI {

namespace {

constexpr uint32_t kBitmapOpaque = 0xff000000u;
// The 0x00RRGGBB part of a pixel, the same layout as CColor::rgb, so key tests can ignore alpha.
constexpr uint32_t kColourBits = 0x00ffffffu;

// Rounded x / 255 for x in 0..255 * 255.
inline uint32_t divide255(uint32_t x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

} // namespace

// Only the low 16 bits pick the resource. Nothing is allocated here: an invalid layout leaves
// bandCount 0, and then every draw does nothing.
CBitmap::CBitmap(int32_t id) : resourceId(id)
{
    const BitmapResources::Layout layout = BitmapResources::layout(id & 0xffff);
    if (!layout.isValid())
        return;
    width = layout.width;
    height = layout.height;
    bandRows = layout.bandRows;
    bandCount = layout.bandCount();
    bandReady = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(bandCount));
}

// The pixels are copied at once with alpha forced to 255, and the single band is marked ready.
// madeInCode keeps releasePixels away, since these pixels cannot be decoded again.
CBitmap::CBitmap(const juce::Image& source) : madeInCode(true)
{
    if (!source.isValid()
        || !memory.allocate(static_cast<size_t>(source.getWidth()) * static_cast<size_t>(source.getHeight())))
        return;
    width = source.getWidth();
    height = source.getHeight();
    bandRows = height;
    bandCount = 1;
    bandReady = std::make_unique<std::atomic<bool>[]>(1);
    const juce::Image::BitmapData from(source, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
    {
        uint32_t* row = memory.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x)
            row[x] = kBitmapOpaque | (from.getPixelColour(x, y).getARGB() & kColourBits);
    }
    bandReady[0] = true;
}

// Rows top to bottom-1 lie in bands top/bandRows to (bottom-1)/bandRows; with 128-row bands, rows
// 100 to 299 need bands 0 to 2. Decoding starts at the first band that is not ready. The whole
// buffer's base is returned, and callers index it by row.
const uint32_t* CBitmap::rowsFor(int top, int bottom) const
{
    if (bandCount == 0 || top >= bottom)
        return nullptr;
    const int first = top / bandRows;
    const int last = (bottom - 1) / bandRows;
    for (int band = first; band <= last; ++band)
    {
        if (!bandReady[static_cast<size_t>(band)].load(std::memory_order_acquire))
        {
            decodeBands(band, last);
            break;
        }
    }
    return memory.data();
}

void CBitmap::decodeBands(int first, int last) const
{
    // Under the lock each flag is checked again, so two threads wanting the same band decode it
    // once.
    std::lock_guard<std::mutex> guard(decoding);
    // The buffer is allocated at the first decode. If allocation fails, no band is marked ready.
    if (!memory.isAllocated() && !memory.allocate(static_cast<size_t>(width) * static_cast<size_t>(height)))
        return;
    for (int band = first; band <= last; ++band)
    {
        std::atomic<bool>& ready = bandReady[static_cast<size_t>(band)];
        if (ready.load(std::memory_order_relaxed))
            continue;
        // The build checked every band; a band that still fails (no memory)
        // stays as the zeros it was, and is not tried at every draw.
        const size_t first = static_cast<size_t>(band) * static_cast<size_t>(bandRows) * static_cast<size_t>(width);
        memory.prepare(first, static_cast<size_t>(std::min(bandRows, height - band * bandRows)) * width);
        // The result is ignored: the band is marked ready anyway, as the comment above says.
        BitmapResources::decodeBand(resourceId & 0xffff, band, memory.data() + first, width);
        ready.store(true, std::memory_order_release);
    }
}

// Pictures built from images are skipped. For resource pictures, the flags are cleared under the
// same lock as decoding, so no decode is half done.
void CBitmap::releasePixels()
{
    if (madeInCode)
        return;
    std::lock_guard<std::mutex> guard(decoding);
    memory.release();
    for (int band = 0; band < bandCount; ++band)
        bandReady[static_cast<size_t>(band)].store(false, std::memory_order_relaxed);
}

// Adds up the rows of the ready bands. With height 300, 128-row bands and bands 0 and 2 ready,
// that is 128 + 44 = 172.
int32_t CBitmap::getDecodedRows() const
{
    int32_t rows = 0;
    for (int band = 0; band < bandCount; ++band)
        if (bandReady[static_cast<size_t>(band)].load(std::memory_order_acquire))
            rows += std::min(bandRows, height - band * bandRows);
    return rows;
}

// Outside the picture the answer is 0. Inside, it decodes the band holding row y if that band is
// not ready yet.
uint32_t CBitmap::getPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const uint32_t* pixels = rowsFor(y, y + 1);
    return pixels != nullptr ? pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] : 0;
}

// The key is used by drawTransparent and drawAlphaBlend, never by draw.
void CBitmap::setTransparentColor(const CColor& color)
{
    transparentColor = color;
    keyed = true;
}

// BlitArea clips the source and target. Only the source rows the target covers are decoded, and
// source rows are width pixels apart.
template <typename RowCopy>
void CBitmap::blit(CDrawContext* context, const CRect& rect, const CPoint& offset, RowCopy&& copyRow) const
{
    if (context == nullptr || bandCount == 0)
        return;
    const BlitArea area = BlitArea::compute(*context, rect, offset, width, height);
    if (area.isEmpty())
        return;
    const uint32_t* pixels = rowsFor(area.source.v, area.source.v + area.target.height());
    if (pixels == nullptr)
        return;
    const intptr_t stride = width;
    PixelCanvas& canvas = context->pixels();
    const int count = area.target.width();
    for (int y = 0; y < area.target.height(); ++y)
    {
        const uint32_t* from = pixels + static_cast<intptr_t>(area.source.v + y) * stride + area.source.h;
        copyRow(from, canvas.row(area.target.top + y) + area.target.left, count);
    }
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) const
{
    // Whole words are copied, so the picture's pixels replace the destination's, alpha included.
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
    // The compare ignores alpha. Where a pixel has the key colour, the destination stays as it
    // was.
    const uint32_t key = transparentColor.rgb();
    blit(context, rect, offset, [key](const uint32_t* from, uint32_t* to, int count) {
        for (int x = 0; x < count; ++x)
        {
            const uint32_t p = from[x];
            if ((p & kColourBits) != key)
                to[x] = p;
        }
    });
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, uint8_t alpha) const
{
    // 255 is handled exactly like drawTransparent, and 0 draws nothing, so no blending is done at
    // either end.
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
    blit(context, rect, offset, [=](const uint32_t* from, uint32_t* to, int count) {
        for (int x = 0; x < count; ++x)
        {
            const uint32_t s = from[x];
            if (skipKey && (s & kColourBits) == key)
                continue;
            const uint32_t d = to[x];
            // Each channel is s*a + d*(255-a), divided by 255 and rounded. With a = 128, s = 255
            // and d = 0, 32640 becomes 128. The result is always opaque.
            const uint32_t r = divide255(((s >> 16) & 0xff) * a + ((d >> 16) & 0xff) * rest);
            const uint32_t g = divide255(((s >> 8) & 0xff) * a + ((d >> 8) & 0xff) * rest);
            const uint32_t b = divide255((s & 0xff) * a + (d & 0xff) * rest);
            to[x] = kBitmapOpaque | (r << 16) | (g << 8) | b;
        }
    });
}

} // namespace VSTGUI
