/*
 * Fills text outlines into images and checks each print on the spot. It measures the font's cap
 * height and the lowest contrast ratio between the text colour and each pixel under the text's
 * extent, or against a named background colour. Any print below either threshold adds a line to a
 * shared failure list. The failure list and the print count share one mutex, so pictures can be
 * printed from several threads and read back later through failures() and printed(). Contrast
 * follows the WCAG relative-luminance formula.
 */
#include "resources/drawing/Lettering.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tarn::art {

namespace {
std::mutex auditLock;
std::vector<std::string> failureLines;
int printedCount = 0;

// Converts an 8-bit sRGB channel to linear light: 0 gives 0 and 255 gives 1.0.
double channel(juce::uint8 v)
{
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
} // namespace

double Lettering::luminance(juce::Colour c)
{
    // The weights add up to 1, so luminance runs from 0 for black to 1 for white.
    return 0.2126 * channel(c.getRed()) + 0.7152 * channel(c.getGreen()) + 0.0722 * channel(c.getBlue());
}

double Lettering::contrast(juce::Colour a, juce::Colour b)
{
    const double la = luminance(a), lb = luminance(b);
    // The ratio does not depend on argument order. It runs from 1 for equal colours to 21 for
    // black against white: 1.05 / 0.05.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

juce::Font Lettering::fontOf(const Words& words)
{
    juce::Font font = ArtText::font(words.style, words.capHeight);
    // This replaces the horizontal scale that ArtText::font() set for the style.
    if (words.narrow > 0.0f)
        font.setHorizontalScale(words.narrow);
    return font;
}

juce::Path Lettering::outline(const Words& words)
{
    const juce::Font font = fontOf(words);
    // Built through fontOf() so that callers get exactly the path that print() fills.
    return ArtText::place(words.text, font, words.box, words.justification, ArtText::tracking(words.style));
}

void Lettering::print(juce::Image& image, const Words& words, const std::string& picture,
                      std::optional<juce::Colour> background)
{
    const juce::Font font = fontOf(words);
    const juce::Path path = outline(words);
    const float cap = ArtText::capHeight(font);

    // Worst contrast against anything under the text's extent.
    double worst = 1e9;
    // If the text's extent lies entirely outside the image, no pixel is read and `worst` stays at
    // 1e9, so the contrast check passes.
    juce::Colour worstColour;
    juce::Point<int> worstAt;
    if (background)
    {
        worst = contrast(words.colour, *background);
        worstColour = *background;
    }
    else
    {
        // The extent is rounded outward, so pixels the text only partly covers are checked too.
        const auto area = path.getBounds().getSmallestIntegerContainer().getIntersection(image.getBounds());
        // The pixels are read before the fill below, otherwise the text would be compared with
        // itself. This BitmapData ends with its block, before Graphics opens the image.
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                // Contrast ignores alpha, so a transparent pixel counts as black. That is why
                // pictures drawn over transparency pass `background` instead.
                const juce::Colour under = pixels.getPixelColour(x, y);
                const double c = contrast(words.colour, under);
                if (c < worst)
                {
                    worst = c;
                    worstColour = under;
                    worstAt = {x, y};
                }
            }
    }

    {
        // Scoped so the Graphics is finished before the audit runs.
        juce::Graphics g(image);
        g.setColour(words.colour);
        g.fillPath(path);
    }

    std::lock_guard<std::mutex> hold(auditLock);
    ++printedCount;
    // The text is printed even when it fails. The 1e-3 margin lets a measured 6.9995 px pass. The
    // cap height is taken from "H", not from the text itself.
    if (cap + 1e-3f < kMinimumCapHeight || worst < kMinimumContrast)
    {
        failureLines.push_back(picture + ": \"" + words.text.toStdString() + "\" capitals " + std::to_string(cap)
                               + " px, contrast " + std::to_string(worst) + ":1 against #"
                               + worstColour.toDisplayString(false).toStdString() + " at " + std::to_string(worstAt.x)
                               + "," + std::to_string(worstAt.y));
    }
}

void Lettering::report(const std::string& line)
{
    std::lock_guard<std::mutex> hold(auditLock);
    // Lines added here are not counted by printed().
    failureLines.push_back(line);
}

std::vector<std::string> Lettering::failures()
{
    std::lock_guard<std::mutex> hold(auditLock);
    // Returns a copy, so the caller can read it without holding the lock.
    return failureLines;
}

int Lettering::printed()
{
    std::lock_guard<std::mutex> hold(auditLock);
    return printedCount;
}

} // namespace tarn::art
