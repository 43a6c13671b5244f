#pragma once

// A picture for the drawing benchmarks, with texture so that no copy can
// take a short cut; `keyed` scatters magenta key pixels over it.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace bench {

inline juce::Image texturedPicture(int width, int height, bool keyed)
{
    juce::Image image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const bool key = keyed && ((x * 7 + y * 3) % 11 < 3);
            image.setPixelAt(x,
                             y,
                             key ? juce::Colour(0xffff00ffu)
                                 : juce::Colour::fromRGB(
                                     static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y)));
        }
    return image;
}

} // namespace bench
