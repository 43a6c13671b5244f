// The colours of the twelve instrument types: a darker base colour (the map
// background's glow, the rim of a map button) and a brighter light colour
// (the centre of a map button), each with alpha 0.7. A type outside 0..11,
// which only a damaged or foreign cache holds, is drawn as type 0.
// Threads: any; constant data.
#pragma once

#include "soundmap/PresetMapRecord.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace tarn {

class InstrumentTypeColours
{
public:
    static constexpr int kTypeCount = PresetMapRecord::kInstrumentTypeCount;
    static constexpr float kAlpha = 0.7f;

    enum Shade
    {
        base,
        light,
    };

    // 8-bit components of one table entry.
    struct Rgb
    {
        uint8_t r, g, b;
    };

    static Rgb rgb(Shade shade, int type);
    // With alpha 0.7.
    static juce::Colour colour(Shade shade, int type);
    // The base colour as three floats 0..1 (component / 255), no alpha.
    static std::array<float, 3> baseAsFloats(int type);
};

} // namespace tarn
