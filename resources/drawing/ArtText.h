// Text of the artwork: DejaVu Sans and DejaVu Sans Bold loaded from their
// files (the faces the editor draws its own texts in), laid out as outlines
// so every run of the generator fills exactly the same pixels.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace tarn::art {

enum class TextStyle
{
    Label,    // control names: bold, 7 px capitals, slightly narrowed
    Caption,  // group captions and position marks: bold, 7 px capitals, narrowed
    Title,    // section titles: bold, 8 px capitals, letter-spaced
    Plain,    // regular face, 7 px capitals
    Wordmark, // the instrument's name
};

class ArtText
{
public:
    // Loads the two faces from `folder`; false with `error` set when a file is
    // missing or unreadable.
    static bool load(const std::string& folder, std::string& error);

    // A face of the style at the cap height it asks for (or `capHeight` when > 0).
    static juce::Font font(TextStyle style, float capHeight = 0.0f);
    // Height of a capital letter in pixels, measured from the outline.
    static float capHeight(const juce::Font& font);
    static float width(const juce::String& text, const juce::Font& font);
    static float tracking(TextStyle style);

    // The outline of `text` with its baseline at y and its left edge at x.
    static juce::Path outline(const juce::String& text, const juce::Font& font, float x, float baseline,
                              float tracking = 0.0f);
    // The outline placed in `box`: capitals centred vertically on a whole-pixel
    // baseline, horizontally by `justification`.
    static juce::Path place(const juce::String& text, const juce::Font& font, juce::Rectangle<float> box,
                            juce::Justification justification, float tracking = 0.0f);
};

} // namespace tarn::art
