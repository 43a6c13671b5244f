#include "browser/morph/MorphArrow.h"

namespace tarn {

namespace {
constexpr float kHeadWidth = 8.0f;
constexpr float kHeadLength = 10.0f;
// Where the plain line starts, as a fraction of the segment: just before the
// midpoint so that it joins the arrow's head without a gap.
constexpr float kLineStart = 0.49f;
} // namespace

void drawMorphArrow(juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness)
{
    g.drawArrow(juce::Line<float>(x1, y1, (x1 + x2) / 2.0f, (y1 + y2) / 2.0f), thickness, kHeadWidth, kHeadLength);
    g.drawLine(x1 + kLineStart * (x2 - x1), y1 + kLineStart * (y2 - y1), x2, y2, thickness);
}

} // namespace tarn
