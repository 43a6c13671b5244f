// Reads pixels of test images as 0xRRGGBB and finds where something was
// drawn. Rectangles are half-open (x0, y0) to (x1, y1).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace tarn::test {

struct PixelBox
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // empty when x1 <= x0
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const PixelBox& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

class ImageProbe
{
public:
    // An opaque ARGB image of one colour.
    static juce::Image filled(int width, int height, uint32_t rgb);
    static uint32_t rgbAt(const juce::Image& image, int x, int y);
    // How many pixels of the box have this colour.
    static int count(const juce::Image& image, const PixelBox& box, uint32_t rgb);
    // True when no channel of the two colours differs by more than
    // `tolerance` (blends round differently along JUCE's drawing paths).
    static bool near(uint32_t a, uint32_t b, int tolerance);
    // How many pixels of the box are near this colour.
    static int countNear(const juce::Image& image, const PixelBox& box, uint32_t rgb, int tolerance);
    // The smallest box holding every pixel of `box` that differs from `background`.
    static PixelBox inkBounds(const juce::Image& image, const PixelBox& box, uint32_t background);
    static PixelBox whole(const juce::Image& image) { return {0, 0, image.getWidth(), image.getHeight()}; }
    // Two images of one size: how many pixels differ in colour, and the
    // largest difference of any colour channel.
    static int countDiffering(const juce::Image& a, const juce::Image& b);
    static int largestDifference(const juce::Image& a, const juce::Image& b);
};

} // namespace tarn::test
