// Knob film strips: continuous knobs with a value arc, selector knobs with a
// lit mark and a legend per position, the two performance wheels, the motion
// recorder's small track knobs, and the keyed knob.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarn::art {

class KnobArt
{
public:
    // The strip for knob picture `bitmap` of frames w × h; `keyed` draws it
    // over magenta instead of the plate.
    static juce::Image strip(int bitmap, int width, int height, int frames, bool keyed, bool circular);

    // Legend of a selector position: text, or a small waveform drawn in `r`.
    static void drawWaveIcon(juce::Graphics& g, int shape, juce::Rectangle<float> r, juce::Colour colour);

private:
    static juce::Image continuousFrame(int w, int h, int frame, int frames, bool grip, juce::Colour arc);
    static juce::Image selectorFrame(int bitmap, int w, int h, int frame, int frames);
    static juce::Image wheelFrame(int w, int h, int frame, int frames, bool centreDetent);
    static juce::Image tinyFrame(int w, int h, int frame, int frames, juce::Colour colour);
};

} // namespace tarn::art
