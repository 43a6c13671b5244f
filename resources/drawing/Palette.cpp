/*
 * Maps a skin offset to one of three fixed colour sets.
 */
#include "resources/drawing/Palette.h"

namespace tarn::art {

const Skin& Skin::forOffset(int offset)
{
    // A function-local static, built once on first use, so the returned reference stays valid for
    // the whole program.
    static const Skin skins[3] = {
        {0,
         "Graphite",
         juce::Colour(0xff2c2d32),
         juce::Colour(0xff4e5058),
         juce::Colour(0xff1b1c20),
         juce::Colour(0xfff0ac48),
         juce::Colour(0xffd08a2c),
         0},
        {100,
         "Glacier",
         juce::Colour(0xff4f5861),
         juce::Colour(0xff76818c),
         juce::Colour(0xff182c46),
         juce::Colour(0xff9fd2f5),
         juce::Colour(0xff5fb4e0),
         1},
        {200,
         "Ember",
         juce::Colour(0xff221f1f),
         juce::Colour(0xff3a3434),
         juce::Colour(0xff5c1e18),
         juce::Colour(0xfff5dfbf),
         juce::Colour(0xffe0583a),
         2},
    };
    // Offsets below 100, negatives included, give the first skin; 100 to 199 give the second; 200
    // and above give the third. For example, 150 gives Glacier.
    return skins[offset >= 200 ? 2 : offset >= 100 ? 1 : 0];
}

} // namespace tarn::art
