// Map buttons drawn once per type, size and state and then copied: a map of
// a few thousand presets repaints from a handful of small pictures. Each
// picture is paintTypeShape drawn over transparency, so a copy at a whole
// pixel position shows the same pixels as drawing the shape there (to the
// rounding of the blend).
// Threads: the message thread.
#pragma once

#include "browser/PresetShapes.h"

#include <cstdint>
#include <unordered_map>

namespace tarn {

class PresetShapeCache
{
public:
    // Pictures are kept up to this side; larger shapes are drawn directly.
    static constexpr int kMaxSide = 64;

    // The picture of `look` at width x height (both 1..kMaxSide).
    const juce::Image& get(const TypeShapeLook& look, int width, int height);
    static bool holds(int width, int height);
    void clear() { pictures.clear(); }
    std::size_t size() const { return pictures.size(); }

private:
    std::unordered_map<uint64_t, juce::Image> pictures;
};

} // namespace tarn
