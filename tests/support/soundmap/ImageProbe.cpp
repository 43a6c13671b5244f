/*
 * Test helpers that read a JUCE image's pixels as 0xRRGGBB with the alpha byte masked off, then
 * count, compare or bound them. The box-scanning methods clip each PixelBox to the image in their
 * loop bounds, so a box reaching past an edge only scans the part inside the image. near compares
 * two colours channel by channel and underlies countNear. countDiffering and largestDifference
 * share one pixel-pair walker that reads both images through read-only bitmap data.
 */
#include "tests/support/soundmap/ImageProbe.h"

#include <algorithm>
#include <cstdlib>

namespace tarn::test {

juce::Image ImageProbe::filled(int width, int height, uint32_t rgb)
{
    // The trailing false skips clearing at creation, since the clear below overwrites every pixel
    // anyway.
    juce::Image image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    // OR-ing in 0xff000000 makes the colour opaque: rgb 0x336699 becomes 0xff336699.
    image.clear(image.getBounds(), juce::Colour(0xff000000u | rgb));
    return image;
}

uint32_t ImageProbe::rgbAt(const juce::Image& image, int x, int y)
{
    // Masking drops alpha, so a half-transparent pixel compares by its colour channels alone.
    return image.getPixelAt(x, y).getARGB() & 0xffffffu;
}

int ImageProbe::count(const juce::Image& image, const PixelBox& box, uint32_t rgb)
{
    int n = 0;
    // The bounds clip the box to the image: a box with x0 = -5 and x1 = 10 on an 8-wide image
    // scans x 0..7, and a box wholly outside scans nothing and gives 0.
    for (int y = std::max(0, box.y0); y < std::min(image.getHeight(), box.y1); ++y)
        for (int x = std::max(0, box.x0); x < std::min(image.getWidth(), box.x1); ++x)
            if (rgbAt(image, x, y) == rgb)
                ++n;
    return n;
}

bool ImageProbe::near(uint32_t a, uint32_t b, int tolerance)
{
    // Blue, green and red bytes in turn; alpha is never compared. For example, 0x102030 and
    // 0x12202d differ by 3, 0 and 2, so they are near with tolerance 3 but not with 2.
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xffu) - static_cast<int>((b >> shift) & 0xffu)) > tolerance)
            return false;
    return true;
}

int ImageProbe::countNear(const juce::Image& image, const PixelBox& box, uint32_t rgb, int tolerance)
{
    int n = 0;
    for (int y = std::max(0, box.y0); y < std::min(image.getHeight(), box.y1); ++y)
        for (int x = std::max(0, box.x0); x < std::min(image.getWidth(), box.x1); ++x)
            if (near(rgbAt(image, x, y), rgb, tolerance))
                ++n;
    return n;
}

PixelBox ImageProbe::inkBounds(const juce::Image& image, const PixelBox& box, uint32_t background)
{
    // Starts inverted, with the low corner at the box's high end and the high corner at its low
    // end, so the first inked pixel sets every side through min and max.
    PixelBox ink{box.x1, box.y1, box.x0, box.y0};
    for (int y = std::max(0, box.y0); y < std::min(image.getHeight(), box.y1); ++y)
        for (int x = std::max(0, box.x0); x < std::min(image.getWidth(), box.x1); ++x)
            if (rgbAt(image, x, y) != background)
            {
                ink.x0 = std::min(ink.x0, x);
                ink.y0 = std::min(ink.y0, y);
                // The +1 keeps the result half-open: one inked pixel at (4, 7) gives (4, 7) to (5,
                // 8).
                ink.x1 = std::max(ink.x1, x + 1);
                ink.y1 = std::max(ink.y1, y + 1);
            }
    // With no pixel differing from background, the inverted box stays empty and the answer is the
    // all-zero PixelBox.
    return ink.empty() ? PixelBox{} : ink;
}

namespace {

// Calls `visit(p, q)` with the 0xRRGGBB colours of each pixel of two images
// of one size.
template <typename Visit>
void forEachPixelPair(const juce::Image& a, const juce::Image& b, Visit&& visit)
{
    // The loops below take both sizes from a alone, so b must match it; only debug builds check
    // this.
    jassert(a.getBounds() == b.getBounds());
    // Read access is set up once for each image and held for the whole walk.
    const juce::Image::BitmapData pa(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb(b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            visit(pa.getPixelColour(x, y).getARGB() & 0xffffffu, pb.getPixelColour(x, y).getARGB() & 0xffffffu);
}

} // namespace

int ImageProbe::countDiffering(const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    // A pixel counts once however many of its channels differ.
    forEachPixelPair(a, b, [&](uint32_t p, uint32_t q) { n += p != q ? 1 : 0; });
    return n;
}

int ImageProbe::largestDifference(const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    forEachPixelPair(a, b, [&](uint32_t p, uint32_t q) {
        // This is the largest difference over every pixel and channel: pixels 0x000000 and
        // 0x0a0305 give 10.
        for (int shift : {0, 8, 16})
            largest = std::max(
                largest, std::abs(static_cast<int>((p >> shift) & 0xffu) - static_cast<int>((q >> shift) & 0xffu)));
    });
    return largest;
}

} // namespace tarn::test
