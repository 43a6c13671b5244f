// Map buttons drawn once per type, size and state and then copied: a map of
// a few thousand presets repaints from a handful of small pictures. Each
// picture is paintTypeShape drawn over transparency, so a copy at a whole
// pixel position shows the same pixels as drawing the shape there (to the
// rounding of the blend).
// Threads: the message thread.
#pragma once

#include "browser/look/PresetShapes.h"

#include <cstdint>
#include <unordered_map>

namespace tarn {

class PresetShapeCache
{
public:
    // Pictures are kept up to this side; larger shapes are drawn directly.
    static constexpr int kMaxSide = 64;

    // The picture of `look` at width x height (both 1..kMaxSide), drawn at
    // the cache's scale: a picture of ceil(scale x width) by ceil(scale x
    // height) pixels.
    const juce::Image& get(const TypeShapeLook& look, int width, int height);
    static bool holds(int width, int height);
    void clear() { pictures.clear(); }
    std::size_t size() const { return pictures.size(); }

    // Shapes drawn smaller than their size (0 < scale <= 1), as a scaled
    // snapshot shows them; a new scale empties the cache.
    void setScale(float newScale);
    float getScale() const { return scale; }

private:
    std::unordered_map<uint64_t, juce::Image> pictures;
    float scale = 1.0f;
};

} // namespace tarn
