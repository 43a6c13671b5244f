// The looks of the browser's picture buttons: a normal and a pressed picture
// (the two frames of one strip compiled into the program), scaled with the
// button and keeping their proportions. Hovering draws the normal picture
// slightly faded under a blue-grey overlay, unless the button keeps its look.
// The tool button has one picture with alpha, tinted red while pressed.
// A missing picture leaves the button blank.
// Threads: the message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarn {

class BrowserButtonLook
{
public:
    static constexpr float kHoverOpacity = 0.8428f;
    static juce::Colour hoverOverlay() { return juce::Colour(0x6C49DBABu); }
    static juce::Colour toolPressedOverlay() { return juce::Colour(0x8FDF3E25u); }

    enum class Hover
    {
        highlight,
        unchanged
    };

    // Normal and pressed pictures from the two frames of `pictureId`.
    static void apply(juce::ImageButton& button, int pictureId, Hover hover = Hover::highlight);
    // One picture with alpha for every state, the pressed one tinted.
    static void applyTool(juce::ImageButton& button, int pictureId);

    // Frame `index` of a picture of the browser's table (invalid when the
    // picture or the frame is missing).
    static juce::Image frame(int pictureId, int index);
};

} // namespace tarn
