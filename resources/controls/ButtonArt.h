// The toolkit buttons' pictures: arrows, the curve editor's seven drawing
// tools, undo and redo with their disabled forms, and the track button.
// Two frames each (normal, pressed or selected), keyed with magenta.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarn::art {

class ButtonArt
{
public:
    static juce::Image strip(int bitmap, int width, int frameHeight, int frames);
    // A disabled picture: one frame, greyed.
    static juce::Image disabled(int bitmap, int width, int height);

private:
    static void icon(juce::Graphics& g, int bitmap, juce::Rectangle<float> r, juce::Colour colour);
};

} // namespace tarn::art
