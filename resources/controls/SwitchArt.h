// Switch, lamp and pad strips: slide toggles, push buttons with an LED,
// legend buttons, lamps, the vowel pad with its points, the motion
// recorder's per-track strips and the slider handle. All keyed with magenta.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarn::art {

class SwitchArt
{
public:
    // The strip for switch picture `bitmap`; `reversed` stores the last
    // position first.
    static juce::Image strip(int bitmap, int width, int height, int frames, bool reversed);
    // The slider handle: the cap in the handle rectangle's size at the top left.
    static juce::Image sliderHandle(int width, int height, int capWidth, int capHeight);
    // True for the buttons that print their control's name on themselves.
    static bool carriesLegend(int bitmap);
    // The vowel pad, drawn opaque by its widget.
    static juce::Image vowelPad(int width, int height, int frames);

private:
    static juce::Image frame(int bitmap, int w, int h, int position, int positions);
};

} // namespace tarn::art
