/*
 * Looks up the two per-type colour tables. It hands out an entry as raw bytes, as a JUCE colour
 * with the shared alpha, or as floats for the background renderer. Each lookup first passes the
 * type through PresetMapRecord::knownType before it indexes a table.
 */
#include "soundmap/InstrumentTypeColours.h"

namespace tarn {

namespace {

using Rgb = InstrumentTypeColours::Rgb;

// Indexed by instrument type.
constexpr Rgb kTypeBaseColours[InstrumentTypeColours::kTypeCount] = {
    // clang-format off
    { 50, 50, 50 },   { 9, 88, 9 },    { 23, 23, 106 },  { 122, 21, 21 },
    { 25, 126, 126 }, { 46, 122, 84 }, { 45, 84, 122 },  { 144, 144, 46 },
    { 156, 95, 34 },  { 120, 160, 80 }, { 72, 66, 132 }, { 143, 54, 121 },
    // clang-format on
};

// Same type order as the base table; rgb picks this table only for the light shade.
constexpr Rgb kTypeLightColours[InstrumentTypeColours::kTypeCount] = {
    {50, 50, 50},
    {0, 255, 0},
    {0, 0, 255},
    {255, 0, 0},
    {0, 255, 255},
    {0, 255, 128},
    {0, 128, 255},
    {255, 255, 0},
    {255, 128, 0},
    {128, 255, 0},
    {25, 0, 255},
    {25, 0, 128},
};

} // namespace

InstrumentTypeColours::Rgb InstrumentTypeColours::rgb(Shade shade, int type)
{
    const int t = PresetMapRecord::knownType(type);
    return shade == light ? kTypeLightColours[t] : kTypeBaseColours[t];
}

juce::Colour InstrumentTypeColours::colour(Shade shade, int type)
{
    const Rgb c = rgb(shade, type);
    return juce::Colour(c.r, c.g, c.b, kAlpha);
}

std::array<float, 3> InstrumentTypeColours::baseAsFloats(int type)
{
    const Rgb c = rgb(base, type);
    // Dividing by 255 maps each byte onto 0..1, so 50 becomes about 0.196.
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
}

} // namespace tarn
