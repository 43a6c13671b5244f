/*
 * Keeps one ARGB picture per look, size and scale, drawn by paintTypeShape on first request and
 * then returned by reference, which stays valid until clear or a new scale empties the map.
 */
#include "browser/look/PresetShapeCache.h"

#include <algorithm>
#include <cmath>

namespace tarn {

bool PresetShapeCache::holds(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

const juce::Image& PresetShapeCache::get(const TypeShapeLook& look, int width, int height)
{
    // Type fills the top 32 bits, width starts at bit 16, height at bit 4, and the over, down and
    // on flags take bits 0 to 2; sides up to kMaxSide need 7 bits, so the fields never overlap.
    // Type 2, 16 x 16, over gives 0x0000000200100101.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(look.type)) << 32)
                         | (static_cast<uint64_t>(width) << 16) | (static_cast<uint64_t>(height) << 4)
                         | (look.over ? 1u : 0u) | (look.down ? 2u : 0u) | (look.on ? 4u : 0u);
    auto found = pictures.find(key);
    if (found != pictures.end())
        return found->second;
    // At least one pixel: scale 0.25 and side 17 give ceil(4.25) = 5.
    const auto scaled = [this](int side) { return std::max(1, static_cast<int>(std::ceil(scale * side))); };
    juce::Image picture(juce::Image::ARGB, scaled(width), scaled(height), true, juce::SoftwareImageType());
    {
        juce::Graphics g(picture);
        // The shape is drawn in unscaled units and the transform shrinks it into the smaller
        // picture.
        if (scale != 1.0f)
            g.addTransform(juce::AffineTransform::scale(scale));
        paintTypeShape(g, static_cast<float>(width), static_cast<float>(height), look);
    }
    return pictures.emplace(key, picture).first->second;
}

void PresetShapeCache::setScale(float newScale)
{
    // The same scale keeps the pictures already drawn.
    if (newScale == scale)
        return;
    scale = newScale;
    pictures.clear();
}

} // namespace tarn
