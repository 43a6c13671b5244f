// The keys of the on-screen keyboard: ivory white keys of three frames (up,
// down, down beside a pressed left neighbour) and the ebony black key of two,
// keyed with magenta around their shapes.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarn::art {

class KeyboardArt
{
public:
    static juce::Image whiteKey(int width, int height, int frames);
    static juce::Image blackKey(int width, int height, int frames);
};

} // namespace tarn::art
