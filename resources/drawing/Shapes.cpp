/*
 * Drawing helpers for the artwork. Pictures are drawn on transparent or filled ARGB canvases, then
 * turned into 24-bit RGB, either opaque through toRgb() or keyed against magenta through
 * keyOver(). strip() stacks per-frame images vertically with drawOpaque(), and drawKeyed() skips
 * exact magenta pixels, the same way keyed pictures are shown. The Graphics primitives build each
 * shape from layered fills, shadow first, then base, then highlight, so each later fill covers
 * part of the one before it and the uncovered edges form the bevel.
 */
#include "resources/drawing/Shapes.h"

#include "resources/drawing/Palette.h"

#include <cmath>

namespace tarn::art {

juce::Image canvas(int width, int height, juce::Colour fill)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    // A transparent fill skips the clear, because the image was already created cleared.
    if (!fill.isTransparent())
        image.clear(image.getBounds(), fill);
    return image;
}

juce::Image toRgb(const juce::Image& image)
{
    juce::Image out(juce::Image::RGB, image.getWidth(), image.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData src(image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst(out, juce::Image::BitmapData::writeOnly);
    // Alpha is simply dropped, so this suits only pictures that are already opaque.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            dst.setPixelColour(x, y, src.getPixelColour(x, y).withAlpha(1.0f));
    return out;
}

juce::Image keyOver(const juce::Image& art, juce::Colour under)
{
    juce::Image out(juce::Image::RGB, art.getWidth(), art.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData src(art, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst(out, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < art.getHeight(); ++y)
    {
        for (int x = 0; x < art.getWidth(); ++x)
        {
            const juce::Colour c = src.getPixelColour(x, y);
            // Alpha 127 and below becomes magenta; 128 and above is blended over `under`, so a
            // pixel half covered by white art keeps its blended colour.
            if (c.getAlpha() < 128)
            {
                dst.setPixelColour(x, y, Palette::magenta);
            }
            else
            {
                // overlaidWith() blends the art pixel over `under` by the art pixel's alpha, and
                // the result is forced opaque.
                dst.setPixelColour(x, y, under.overlaidWith(c).withAlpha(1.0f));
            }
        }
    }
    return out;
}

juce::Image strip(int width, int frameHeight, int frames, const std::function<juce::Image(int)>& frame)
{
    // Frame k starts at y = k × frameHeight, so 3 frames of 40 make a 120-pixel strip with frame 2
    // at y 80.
    juce::Image out(juce::Image::RGB, width, frameHeight * frames, true, juce::SoftwareImageType());
    for (int k = 0; k < frames; ++k)
        drawOpaque(out, frame(k), 0, k * frameHeight);
    return out;
}

namespace {
void copyPixels(juce::Image& target, const juce::Image& image, int x, int y, juce::Rectangle<int> source, bool keyed)
{
    // An empty source rectangle means the whole image.
    if (source.isEmpty())
        source = image.getBounds();
    const juce::Image::BitmapData src(image, juce::Image::BitmapData::readOnly);
    // Read-write, because target pixels that are skipped keep what they had.
    juce::Image::BitmapData dst(target, juce::Image::BitmapData::readWrite);
    for (int j = 0; j < source.getHeight(); ++j)
    {
        for (int i = 0; i < source.getWidth(); ++i)
        {
            const int tx = x + i, ty = y + j;
            // Pixels that fall outside the target are skipped, so x and y may be negative or run
            // past the edge.
            if (tx < 0 || ty < 0 || tx >= target.getWidth() || ty >= target.getHeight())
                continue;
            // Alpha is forced to 1 before the key test, so a magenta pixel matches at any alpha.
            const juce::Colour c = src.getPixelColour(source.getX() + i, source.getY() + j).withAlpha(1.0f);
            if (keyed && c == Palette::magenta)
                continue;
            dst.setPixelColour(tx, ty, c);
        }
    }
}
} // namespace

void drawKeyed(juce::Image& target, const juce::Image& image, int x, int y, juce::Rectangle<int> source)
{
    copyPixels(target, image, x, y, source, true);
}

void drawOpaque(juce::Image& target, const juce::Image& image, int x, int y, juce::Rectangle<int> source)
{
    copyPixels(target, image, x, y, source, false);
}

void framedBox(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill, float corner)
{
    // The fill is inset by 1.5, leaving a black rim about 1.5 px wide. Its corner is 1 smaller,
    // but never below 0.
    g.setColour(juce::Colours::black);
    g.fillRoundedRectangle(r, corner);
    g.setColour(fill);
    g.fillRoundedRectangle(r.reduced(1.5f), std::max(0.0f, corner - 1.0f));
}

void lcdWindow(juce::Graphics& g, juce::Rectangle<int> r)
{
    g.setColour(Palette::lcdBezel);
    // The bezel reaches 1 px beyond `r` on every side. The light line sits on the row just below
    // the bezel and is as wide as the bezel.
    g.fillRect(r.expanded(1));
    g.setColour(Palette::plateLight);
    g.fillRect(r.getX() - 1, r.getBottom() + 1, r.getWidth() + 2, 1);
    g.setColour(Palette::lcd);
    g.fillRect(r);
}

void raisedPlate(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour base, float corner)
{
    // The lighter plate colour covers the shadow except at its lower-right offset. The base, inset
    // by 1 and nudged half a pixel down and right, then leaves a light rim at the upper left.
    g.setColour(Palette::plateShadow);
    g.fillRoundedRectangle(r.translated(1.0f, 1.0f), corner);
    g.setColour(base.brighter(0.25f));
    g.fillRoundedRectangle(r.translated(-0.0f, -0.0f), corner);
    g.setColour(base);
    g.fillRoundedRectangle(r.reduced(1.0f).translated(0.5f, 0.5f), std::max(0.0f, corner - 1.0f));
}

void sunkenWell(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour base, float corner)
{
    // The reverse of raisedPlate(): the recess, trimmed at the right and bottom, leaves the light
    // layer showing only at the lower right, so the well looks dark at the upper left.
    g.setColour(Palette::plateLight);
    g.fillRoundedRectangle(r.translated(0.5f, 0.5f), corner);
    g.setColour(Palette::recess);
    g.fillRoundedRectangle(r.withTrimmedRight(1.0f).withTrimmedBottom(1.0f), corner);
    g.setColour(base);
    g.fillRoundedRectangle(r.reduced(1.0f), std::max(0.0f, corner - 1.0f));
}

void groove(juce::Graphics& g, juce::Point<float> a, juce::Point<float> b)
{
    const bool vertical = std::abs(a.x - b.x) < std::abs(a.y - b.y);
    const juce::Point<float> shift = vertical ? juce::Point<float>(1.0f, 0.0f) : juce::Point<float>(0.0f, 1.0f);
    g.setColour(Palette::engrave);
    g.drawLine({a, b}, 1.0f);
    g.setColour(Palette::engraveLight);
    g.drawLine({a + shift, b + shift}, 1.0f);
}

void led(juce::Graphics& g, juce::Point<float> centre, float radius, bool lit, juce::Colour colour)
{
    // The bezel is 1 px larger in radius than the lens.
    const auto bezel = juce::Rectangle<float>(radius * 2.0f + 2.0f, radius * 2.0f + 2.0f).withCentre(centre);
    g.setColour(Palette::housing);
    g.fillEllipse(bezel);
    const auto lens = juce::Rectangle<float>(radius * 2.0f, radius * 2.0f).withCentre(centre);
    if (lit)
    {
        // The radial gradient is brightest just up and to the left of the centre, which matches
        // the highlight drawn at the end.
        juce::ColourGradient glow(colour.brighter(0.6f),
                                  centre.x - radius * 0.3f,
                                  centre.y - radius * 0.3f,
                                  colour.darker(0.25f),
                                  centre.x + radius,
                                  centre.y + radius,
                                  true);
        g.setGradientFill(glow);
    }
    else
    {
        juce::ColourGradient dark(Palette::ledOff.brighter(0.3f),
                                  centre.x - radius * 0.3f,
                                  centre.y - radius * 0.3f,
                                  Palette::ledOff.darker(0.4f),
                                  centre.x + radius,
                                  centre.y + radius,
                                  true);
        g.setGradientFill(dark);
    }
    g.fillEllipse(lens);
    // The glint is drawn stronger on a lit LED (alpha 0.55) than on a dark one (alpha 0.18).
    g.setColour(juce::Colours::white.withAlpha(lit ? 0.55f : 0.18f));
    g.fillEllipse(juce::Rectangle<float>(radius * 0.7f, radius * 0.5f)
                      .withCentre(centre.translated(-radius * 0.3f, -radius * 0.42f)));
}

void knobBody(juce::Graphics& g, juce::Point<float> centre, float radius)
{
    // Shadow to the lower right, on the plate.
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    // The shadow is 1 px wider than the knob and offset down and to the right.
    g.fillEllipse(
        juce::Rectangle<float>(radius * 2.0f + 1.0f, radius * 2.0f + 1.0f).withCentre(centre.translated(1.2f, 1.6f)));
    const auto outer = juce::Rectangle<float>(radius * 2.0f, radius * 2.0f).withCentre(centre);
    g.setColour(Palette::knobRim);
    g.fillEllipse(outer);
    // Skirt lit from the upper left.
    juce::ColourGradient skirt(Palette::knobHighlight,
                               centre.x - radius,
                               centre.y - radius,
                               Palette::knobRim,
                               centre.x + radius * 0.6f,
                               centre.y + radius * 0.8f,
                               false);
    g.setGradientFill(skirt);
    // The skirt is inset by 0.8, which leaves a thin dark ring of rim around it.
    g.fillEllipse(outer.reduced(0.8f));
    // Face.
    const float face = radius * 0.78f;
    juce::ColourGradient top(Palette::knobFace.brighter(0.35f),
                             centre.x - face,
                             centre.y - face,
                             Palette::knobFace.darker(0.2f),
                             centre.x + face,
                             centre.y + face,
                             false);
    g.setGradientFill(top);
    g.fillEllipse(juce::Rectangle<float>(face * 2.0f, face * 2.0f).withCentre(centre));
    g.setColour(juce::Colours::white.withAlpha(0.07f));
    g.drawEllipse(juce::Rectangle<float>(face * 2.0f, face * 2.0f).withCentre(centre).reduced(0.5f), 0.8f);
}

void switchCap(juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    // The order is shadow, metal gradient, a top-edge glint inset by the corner radius, then a
    // faint dark outline.
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.fillRoundedRectangle(r.translated(0.8f, 1.0f), corner);
    juce::ColourGradient metal(
        Palette::capTop, r.getX(), r.getY(), Palette::capBottom, r.getRight(), r.getBottom(), false);
    g.setGradientFill(metal);
    g.fillRoundedRectangle(r, corner);
    g.setColour(juce::Colours::white.withAlpha(0.45f));
    g.drawLine(r.getX() + corner, r.getY() + 0.7f, r.getRight() - corner, r.getY() + 0.7f, 0.8f);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.drawRoundedRectangle(r.reduced(0.3f), corner, 0.6f);
}

// Screen y points down: an angle of 0 gives (0, 1), straight down, and π/2 gives (−1, 0), to the
// left.
juce::Point<float> knobDirection(double angle) { return {float(-std::sin(angle)), float(std::cos(angle))}; }

} // namespace tarn::art
