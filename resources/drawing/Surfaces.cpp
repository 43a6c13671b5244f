/*
 * Paints the skins' surface textures pixel by pixel and draws screw heads. fillSurface picks one
 * of three textures from skin.texture and derives a shade t in 0..1 for each pixel from hashNoise.
 * It then blends the skin's frame colour toward frameLight by t, so the same inputs always give
 * the same pixels. screw draws through a Graphics context and keeps no state.
 */
#include "resources/drawing/Surfaces.h"

#include <cmath>

namespace tarn::art {

float hashNoise(int x, int y, int seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeping the low 16 bits and dividing by 65535 makes the result run from 0 to 1, both ends
    // included.
    return float(h & 0xffffu) / 65535.0f;
}

void fillSurface(juce::Image& image, juce::Rectangle<int> area, const Skin& skin)
{
    // Clipping to the image keeps every pixel written through BitmapData inside the bitmap, so
    // callers may pass areas that run past its edges.
    area = area.getIntersection(image.getBounds());
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readWrite);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // Brushed metal streaks run along whole rows.
        const float rowStreak = hashNoise(0, y, 7);
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            float t = 0.0f;
            switch (skin.texture)
            {
            case 0:
            { // anodised: a fine bead-blast stipple under a broad diagonal sheen, quantised
                const float sheen = 0.5f + 0.5f * std::sin((x + 0.6f * y) * 0.0045f + 0.8f);
                const float grain = hashNoise(x, y, 5);
                // A sheen of 0.5 gives floor(3) / 6 * 0.3 = 0.15. Stipple pixels with grain above
                // 0.7 add 0.1, so t tops out at 0.4.
                t = std::floor(sheen * 6.0f) / 6.0f * 0.3f + (grain > 0.7f ? 0.1f : 0.0f);
                break;
            }
            case 1: // brushed: each row its own shade
                // A rowStreak of 0.5 gives floor(2.5) / 5 * 0.45 = 0.18, and every pixel of that
                // row takes it.
                t = std::floor(rowStreak * 5.0f) / 5.0f * 0.45f;
                break;
            default:
            { // leather: a coarse pebble grain
                // Integer division by 3 spreads each noise value over a 3 by 3 block of pixels,
                // which makes the pebbles coarser than the other grains.
                const float n = hashNoise(x / 3, y / 3, 11);
                t = n > 0.8f ? 0.5f : n < 0.15f ? 0.0f : 0.22f;
                break;
            }
            }
            pixels.setPixelColour(x, y, skin.frame.interpolatedWith(skin.frameLight, t));
        }
    }
}

void screw(juce::Graphics& g, juce::Point<float> centre, float turn)
{
    const auto head = juce::Rectangle<float>(7.0f, 7.0f).withCentre(centre);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // The shadow is the head's shape moved down and right, so only its lower right edge shows once
    // the head is filled over it.
    g.fillEllipse(head.translated(0.7f, 0.9f));
    juce::ColourGradient metal(juce::Colour(0xffb9b7b0),
                               head.getX(),
                               head.getY(),
                               juce::Colour(0xff5b5a57),
                               head.getRight(),
                               head.getBottom(),
                               false);
    g.setGradientFill(metal);
    g.fillEllipse(head);
    g.setColour(juce::Colour(0xff2a2a2a));
    // The slot is a 5.2 pixel line through the centre at angle turn. PanelArt passes turns that
    // vary with x, so neighbouring screws differ.
    const juce::Point<float> d(std::cos(turn) * 2.6f, std::sin(turn) * 2.6f);
    g.drawLine({centre - d, centre + d}, 1.2f);
}

} // namespace tarn::art
