// The skins' surfaces: anodised metal, brushed metal and leather, drawn from a
// position hash so every run gives the same pixels.
#pragma once

#include "resources/drawing/Palette.h"

#include <juce_graphics/juce_graphics.h>

namespace tarn::art {

// Fills `area` of `image` with the skin's surface.
void fillSurface(juce::Image& image, juce::Rectangle<int> area, const Skin& skin);
// A screw head at `centre`, its slot turned by `turn` radians.
void screw(juce::Graphics& g, juce::Point<float> centre, float turn);
// Deterministic noise in 0..1 for integer coordinates.
float hashNoise(int x, int y, int seed);

} // namespace tarn::art
