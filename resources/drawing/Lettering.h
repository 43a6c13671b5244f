// Every word the artwork prints goes through here: the text is filled as an
// outline and checked on the spot. Capitals must stand at least 7 pixels tall
// and the colour must stand out from what lies under it by a contrast ratio
// of at least 4.5:1; a label that fails is recorded and fails the build.
#pragma once

#include "resources/drawing/ArtText.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>
#include <vector>

namespace tarn::art {

struct Words
{
    juce::String text;
    TextStyle style = TextStyle::Label;
    juce::Rectangle<float> box;
    juce::Justification justification = juce::Justification::centred;
    juce::Colour colour;
    float capHeight = 0.0f; // > 0: overrides the style's size
    float narrow = 0.0f;    // > 0: overrides the style's horizontal scale
};

class Lettering
{
public:
    static constexpr float kMinimumCapHeight = 7.0f;
    static constexpr double kMinimumContrast = 4.5;

    // Prints into `image` (no transform). The background is read from the
    // image under the text unless `background` names it (pictures drawn over
    // transparency). `picture` names the picture in failure reports.
    static void print(juce::Image& image, const Words& words, const std::string& picture,
                      std::optional<juce::Colour> background = std::nullopt);
    // The outline print() fills, for callers that need its extent first.
    static juce::Path outline(const Words& words);
    static juce::Font fontOf(const Words& words);

    static double contrast(juce::Colour a, juce::Colour b);
    static double luminance(juce::Colour c);

    // Records a failure that is not about ink (a label with no room, say).
    static void report(const std::string& line);
    // Failures so far, one line each; thread-safe.
    static std::vector<std::string> failures();
    static int printed();
};

} // namespace tarn::art
