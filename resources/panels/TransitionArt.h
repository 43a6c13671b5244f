// The fold animation between the pages: the lid lifts away as the upper
// sections come out of its shadow, while the front crossfades. Frame 0 is the
// closed page, the last frame the open one, each exactly.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarn::art {

class TransitionArt
{
public:
    // Frame `index` of `count`, from the two full-window backgrounds.
    static juce::Image frame(const juce::Image& closed, const juce::Image& open, int index, int count);
};

} // namespace tarn::art
