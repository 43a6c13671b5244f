/*
 * Builds the six type paths once, in a 16-unit square, and draws one fitted to a button's size,
 * with its fill, outline colour and held inset chosen from a TypeShapeLook.
 */
#include "browser/look/PresetShapes.h"

#include "soundmap/InstrumentTypeColours.h"

#include <algorithm>

namespace tarn {

TypeShapes buildPresetShapes()
{
    const float s = kTypeShapeSide;
    TypeShapes shapes;
    shapes[0].addEllipse(0.0f, 0.0f, s, s);
    shapes[1].addRectangle(0.0f, 0.0f, s, s);
    shapes[2].addTriangle(0.0f, 0.0f, s, 0.0f, s * 0.5f, s);
    shapes[3].addTriangle(0.0f, s, s, s, s * 0.5f, 0.0f);
    shapes[4].addQuadrilateral(s * 0.5f, 0.0f, s, s * 0.5f, s * 0.5f, s, 0.0f, s * 0.5f);
    // The bar runs from y 5 to 16: 16 wide and 11 high, a shape the centred fit keeps.
    shapes[5].addRectangle(0.0f, 5.0f, s, 11.0f);
    return shapes;
}

const TypeShapes kTypeShapes = buildPresetShapes();

const juce::Path& typeShape(int type)
{
    // The second modulo brings negative types into range: -1 gives ((-1 % 6) + 6) % 6 = 5.
    const int index = ((type % kTypeShapeCount) + kTypeShapeCount) % kTypeShapeCount;
    return kTypeShapes[static_cast<std::size_t>(index)];
}

namespace {

constexpr float kMaxOutline = 2.0f;
// The outline is an eighth of the width on small shapes.
constexpr float kOutlinePerWidth = 0.125f;
// A held shape shrinks by this much on each side.
constexpr float kHeldInset = 1.5f;
const juce::Colour kOutline(76, 76, 76);

} // namespace

void paintTypeShape(juce::Graphics& g, float width, float height, const TypeShapeLook& look)
{
    using Colours = InstrumentTypeColours;
    // The radial gradient is light at the middle and reaches the base colour at 1.1 times the
    // size. Shapes less than a pixel wide get the flat base colour instead.
    if (look.over)
        g.setColour(juce::Colours::white);
    else if (width >= 1.0f)
        g.setGradientFill(juce::ColourGradient(Colours::colour(Colours::light, look.type),
                                               width * 0.5f,
                                               height * 0.5f,
                                               Colours::colour(Colours::base, look.type),
                                               width * 1.1f,
                                               height * 1.1f,
                                               true));
    else
        g.setColour(Colours::colour(Colours::base, look.type));

    // An eighth of the width, at most 2: width 16 gives 2, width 8 gives 1.
    const float outline = std::min(width * kOutlinePerWidth, kMaxOutline);
    // Half the outline keeps the stroke, which is centred on the path, inside the bounds. At width
    // 16, not held, the inset is 1 and the fit is 13 wide, from 1 to 14, so the stroke reaches
    // from 0 to 15.
    const float inset = 0.5f * outline + (look.down ? kHeldInset : 0.0f);
    const juce::Path& shape = typeShape(look.type);
    const juce::AffineTransform fit = shape.getTransformToScaleToFit(
        inset, inset, width - inset - outline, height - inset - outline, true, juce::Justification::centred);
    g.fillPath(shape, fit);
    // A zero width, and so a zero outline, skips the stroke.
    if (outline > 0.0f)
    {
        g.setColour(look.on ? juce::Colours::red : kOutline);
        g.strokePath(
            shape, juce::PathStrokeType(outline, juce::PathStrokeType::beveled, juce::PathStrokeType::butt), fit);
    }
}

} // namespace tarn
