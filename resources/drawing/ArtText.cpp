/*
 * Loads two typefaces from font files and measures, for each, how tall a capital stands per unit
 * of font height, so that font() can return a font whose capitals come out at a requested pixel
 * height. load() must succeed before font() is used, because font() divides by the measured
 * ratios, which start at zero. Text becomes glyph outlines, not rendered strings; outline() can
 * spread the glyphs apart, and place() puts an outline in a box on a whole-pixel baseline and x
 * offset. One recursive mutex guards all glyph work, because place() takes it and then calls
 * capHeight() and outline(), which take it again.
 */
#include "resources/drawing/ArtText.h"

#include <cmath>
#include <mutex>

namespace tarn::art {

namespace {
// Both faces are null until load() sets them; font() picks between them by style.
juce::Typeface::Ptr regularFace;
juce::Typeface::Ptr boldFace;
// JUCE's typefaces cache glyph outlines without a lock of their own.
std::recursive_mutex textLock;
// Zero until load() measures them.
float regularCapRatio = 0.0f;
float boldCapRatio = 0.0f;

juce::Typeface::Ptr loadFace(const juce::File& file, std::string& error)
{
    juce::MemoryBlock data;
    // A file that exists but is empty is reported the same way as a missing or unreadable one.
    if (!file.existsAsFile() || !file.loadFileAsData(data) || data.getSize() == 0)
    {
        error = "cannot read the font file " + file.getFullPathName().toStdString()
                + " (install the Debian package fonts-dejavu-core: scripts/setup.sh)";
        return nullptr;
    }
    // A null face leaves `error` set and is returned as it is, so the caller only has to test for
    // null.
    auto face = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    if (face == nullptr)
        error = "not a usable font: " + file.getFullPathName().toStdString();
    return face;
}

// Cap height per unit of JUCE font height.
float measureCapRatio(const juce::Typeface::Ptr& face)
{
    // Measuring at height 100 keeps the ratio precise. For example, a ratio of 0.73 means that 7
    // px capitals need a font height of about 9.6.
    juce::Font probe(face);
    probe.setHeight(100.0f);
    return ArtText::capHeight(probe) / 100.0f;
}
} // namespace

bool ArtText::load(const std::string& folder, std::string& error)
{
    const juce::File dir(folder);
    // The bold face is only tried if the regular one loads, so `error` always names the first file
    // that failed.
    regularFace = loadFace(dir.getChildFile("DejaVuSans.ttf"), error);
    if (regularFace == nullptr)
        return false;
    boldFace = loadFace(dir.getChildFile("DejaVuSans-Bold.ttf"), error);
    if (boldFace == nullptr)
        return false;
    regularCapRatio = measureCapRatio(regularFace);
    boldCapRatio = measureCapRatio(boldFace);
    return true;
}

juce::Font ArtText::font(TextStyle style, float capHeight)
{
    std::lock_guard<std::recursive_mutex> hold(textLock);
    // Every style except Plain uses the bold face, and that includes Wordmark.
    const bool bold = style != TextStyle::Plain;
    float cap = 7.0f;
    float narrow = 1.0f;
    switch (style)
    {
    case TextStyle::Label:
        cap = 7.0f;
        narrow = 0.86f;
        break;
    case TextStyle::Caption:
        cap = 7.0f;
        narrow = 0.8f;
        break;
    case TextStyle::Title:
        cap = 8.0f;
        narrow = 1.0f;
        break;
    case TextStyle::Plain:
        cap = 7.0f;
        narrow = 0.92f;
        break;
    case TextStyle::Wordmark:
        cap = 24.0f;
        narrow = 1.0f;
        break;
    }
    // Zero or a negative value keeps the style's own size.
    if (capHeight > 0.0f)
        cap = capHeight;
    juce::Font f(bold ? boldFace : regularFace);
    // A hair above the exact size so rounding never brings the capitals under it.
    f.setHeight((cap + 0.02f) / (bold ? boldCapRatio : regularCapRatio));
    // The horizontal scale narrows widths only, so a Label drawn at 0.86 still keeps its 7 px
    // capitals.
    f.setHorizontalScale(narrow);
    return f;
}

float ArtText::capHeight(const juce::Font& font)
{
    std::lock_guard<std::recursive_mutex> hold(textLock);
    juce::Path p;
    juce::GlyphArrangement glyphs;
    // "H" has a flat top and a flat bottom, so the height of its outline's bounds is the cap
    // height.
    glyphs.addLineOfText(font, "H", 0.0f, 0.0f);
    glyphs.createPath(p);
    return p.getBounds().getHeight();
}

float ArtText::tracking(TextStyle style)
{
    // The tracking is in pixels added per glyph: 1.2 for Title, 1.0 for Wordmark and 0.3 for every
    // other style.
    return style == TextStyle::Title ? 1.2f : style == TextStyle::Wordmark ? 1.0f : 0.3f;
}

float ArtText::width(const juce::String& text, const juce::Font& font)
{
    std::lock_guard<std::recursive_mutex> hold(textLock);
    // This uses advance widths and ignores tracking. A tracked run of n glyphs is tracking × (n −
    // 1) wider than this.
    return font.getStringWidthFloat(text);
}

juce::Path ArtText::outline(const juce::String& text, const juce::Font& font, float x, float baseline, float tracking)
{
    std::lock_guard<std::recursive_mutex> hold(textLock);
    juce::Path p;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, x, baseline);
    if (tracking != 0.0f)
    {
        // Glyph i moves right by tracking × i, so every gap grows by the same amount. With a
        // tracking of 1.2 in "ABC", B moves 1.2 and C moves 2.4.
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            glyphs.moveRangeOfGlyphs(i, 1, tracking * float(i), 0.0f);
    }
    glyphs.createPath(p);
    return p;
}

juce::Path ArtText::place(const juce::String& text, const juce::Font& font, juce::Rectangle<float> box,
                          juce::Justification justification, float tracking)
{
    std::lock_guard<std::recursive_mutex> hold(textLock);
    const float cap = capHeight(font);
    // Box centre y 10 with 7 px capitals gives 13.5, which rounds to 14, so the capitals fill rows
    // 7 to 13.
    const float baseline = std::round(box.getCentreY() + cap / 2.0f);
    // The outline is built at x 0 so that justification works on the real ink bounds rather than
    // on advance widths.
    juce::Path p = outline(text, font, 0.0f, baseline, tracking);
    const auto bounds = p.getBounds();
    // By default the ink's left edge meets the box's left edge.
    float x = box.getX() - bounds.getX();
    if (justification.testFlags(juce::Justification::horizontallyCentred))
        x = box.getCentreX() - bounds.getCentreX();
    else if (justification.testFlags(juce::Justification::right))
        x = box.getRight() - bounds.getRight();
    // The shift is whole pixels and horizontal only, since the baseline was already rounded.
    p.applyTransform(juce::AffineTransform::translation(std::round(x), 0.0f));
    return p;
}

} // namespace tarn::art
