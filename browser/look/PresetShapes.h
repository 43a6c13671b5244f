// The six shapes of the instrument types, within 16 x 16 units: ellipse,
// square, triangle down, triangle up, diamond, bar. Type t uses shape
// t mod 6, so types 0 and 6, 1 and 7, ... share a shape and differ in
// colour. paintTypeShape draws one as a map button shows it.
// Threads: the shapes are built at library load and read-only afterwards;
// drawing on the thread that owns the graphics context.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tarn {

constexpr int kTypeShapeCount = 6;
// The side of the square the shapes are drawn in.
constexpr float kTypeShapeSide = 16.0f;

using TypeShapes = std::array<juce::Path, kTypeShapeCount>;

TypeShapes buildPresetShapes();

extern const TypeShapes kTypeShapes;

// The shape of instrument type `type`.
const juce::Path& typeShape(int type);

// How a shape is shown: its type, and whether it is under the mouse, held
// down or toggled on.
struct TypeShapeLook
{
    int type = 0;
    bool over = false;
    bool down = false;
    bool on = false;
};

// Draws the shape of look.type fitted into (0, 0, width, height): white
// under the mouse, else a radial gradient from the type's light colour in
// the middle to its base colour; an outline of min(width / 8, 2) in grey,
// red when on; 1.5 pixels smaller on each side while held down.
void paintTypeShape(juce::Graphics& g, float width, float height, const TypeShapeLook& look);

} // namespace tarn
