// The arrow of a morph gesture: an arrow from the start to the midpoint of
// the segment (head 8 wide, 10 long), then a plain line on to the end, so
// the head sits in the middle.
// Threads: the message thread (it draws).
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarn {

void drawMorphArrow(juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness);

} // namespace tarn
