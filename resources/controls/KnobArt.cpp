/*
 * Renders knob film strips. strip chooses a painter from the bitmap number and flags and hands it
 * to art::strip, which takes the frame index. Continuous, tiny and selector frames get their
 * pivot, radii and turn angle from KnobGeometry. The wheel frame maps its frame to a roller turn
 * instead. Selector legends come from kLegends and are drawn either as text through Lettering or
 * as icons through drawWaveIcon. Each painter starts from its own canvas, so frames share no
 * state.
 */
#include "resources/controls/KnobArt.h"

#include "resources/controls/KnobGeometry.h"
#include "resources/drawing/Lettering.h"
#include "resources/drawing/Palette.h"
#include "resources/drawing/Shapes.h"

#include <cmath>
#include <string>

namespace tarn::art {

namespace {

// The same horizontal scale is used to measure legend widths in selectorFrame and to print them,
// so the ring is sized for the width actually drawn.
constexpr float kLegendNarrow = 0.72f; // selector legends stand close together

// Waveform legends.
enum Wave
{
    // These values are stored as plain ints in SelectorLegend::waves, so drawWaveIcon's cases
    // match on this order.
    kTriangle,
    kSawTriangle,
    kSaw,
    kSquare,
    kWidePulse,
    kNarrowPulse,
    kInvertedSaw,
    kSine,
    kSawDown,
    kSawUp,
    kNoise,
    kSampleHold
};

// One selector picture holds one legend per knob position, in order. When texts[0] is null, waves
// is used instead and the legends are icons.
struct SelectorLegend
{
    int bitmap;
    const char* texts[7]; // text legends, or nullptr for icons
    int waves[7];
};

// Each row must list at least as many legends as the strip's frame count, because selectorFrame
// reads one legend per frame.
const SelectorLegend kLegends[] = {
    {2006, {"LO", "32", "16", "8", "4", "2"}, {}},
    {3006, {"LO", "32", "16", "8", "4", "2"}, {}},
    {2007, {"LO", "32", "16", "8", "4", "2"}, {}},
    {3007, {"LO", "32", "16", "8", "4", "2"}, {}},
    {2008, {"LM", "LO", "32", "16", "8", "4", "2"}, {}},
    {3008, {"LM", "LO", "32", "16", "8", "4", "2"}, {}},
    {2012, {}, {kTriangle, kSawTriangle, kSaw, kSquare, kWidePulse, kNarrowPulse}},
    {2013, {}, {kTriangle, kSawTriangle, kSaw, kSquare, kWidePulse, kNarrowPulse}},
    {3012, {}, {kTriangle, kSawTriangle, kSaw, kSquare, kWidePulse, kNarrowPulse}},
    {3013, {}, {kTriangle, kSawTriangle, kSaw, kSquare, kWidePulse, kNarrowPulse}},
    {2014, {}, {kTriangle, kInvertedSaw, kSaw, kSquare, kWidePulse, kNarrowPulse}},
    {3014, {}, {kTriangle, kInvertedSaw, kSaw, kSquare, kWidePulse, kNarrowPulse}},
    {3059, {}, {kSine, kSawDown, kSawUp, kSquare, kNoise, kSampleHold, kTriangle}},
};

const SelectorLegend* legendFor(int bitmap)
{
    for (const auto& l : kLegends)
        if (l.bitmap == bitmap)
            return &l;
    return nullptr;
}

bool isDoubleKnob(int bitmap) { return bitmap == 2010 || bitmap == 2011 || bitmap == 3010 || bitmap == 3011; }
// Only 5001, 5101, 5201 and 5301 match. strip turns them into track colours 0 to 3 by (bitmap −
// 5001) / 100, so 5201 gives 2.
bool isTrackKnob(int bitmap) { return bitmap % 100 == 1 && bitmap >= 5001 && bitmap <= 5301; }

juce::Path arcPath(float cx, float cy, float radius, double from, double to)
{
    juce::Path p;
    // JUCE measures from twelve o'clock; ours from six.
    p.addCentredArc(cx, cy, radius, radius, 0.0f, float(from) + kPi, float(to) + kPi, true);
    return p;
}

void pointer(juce::Graphics& g, const KnobGeometry& k, double angle, float width)
{
    const auto d = knobDirection(angle);
    const juce::Point<float> c(float(k.centreX), float(k.centreY));
    const juce::Line<float> line(c + d * k.pointerInner, c + d * k.pointerOuter);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.drawLine(line, width + 1.4f);
    g.setColour(Palette::pointer);
    g.drawLine(line, width);
}

} // namespace

// The checks run in order and the first match wins. Non-circular bitmaps are always wheels, then
// come track knobs, then selectors. `keyed` only affects the continuous knobs that remain, and
// only double knobs get grip notches.
juce::Image KnobArt::strip(int bitmap, int width, int height, int frames, bool keyed, bool circular)
{
    if (!circular)
    {
        const bool detent = bitmap == 3050; // the pitch wheel rests in the middle
        return art::strip(width, height, frames, [&](int f) { return wheelFrame(width, height, f, frames, detent); });
    }
    if (isTrackKnob(bitmap))
    {
        const juce::Colour c = Palette::track((bitmap - 5001) / 100);
        return art::strip(width, height, frames, [&](int f) { return tinyFrame(width, height, f, frames, c); });
    }
    if (legendFor(bitmap) != nullptr)
        return art::strip(
            width, height, frames, [&](int f) { return selectorFrame(bitmap, width, height, f, frames); });
    if (keyed)
    {
        return art::strip(width, height, frames, [&](int f) {
            // The same knob, cut out round so it can sit on any plate.
            juce::Image full = continuousFrame(width, height, f, frames, false, Palette::arc);
            juce::Image art = canvas(width, height);
            juce::Graphics g(art);
            juce::Path round;
            round.addEllipse(0.5f, 0.5f, width - 1.0f, height - 1.0f);
            g.reduceClipRegion(round);
            g.drawImageAt(full, 0, 0);
            return keyOver(art, Palette::plate);
        });
    }
    const bool grip = isDoubleKnob(bitmap);
    return art::strip(
        width, height, frames, [&](int f) { return continuousFrame(width, height, f, frames, grip, Palette::arc); });
}

// Layers go on in order: the full-sweep track arc, the value arc up to this frame, the body, the
// optional notches, then the pointer. For example, a 40 × 40 frame gives arcWidth 2.6, arcRadius
// 17.7, bodyRadius 14.0 and a 2.24 px pointer.
juce::Image KnobArt::continuousFrame(int w, int h, int frame, int frames, bool grip, juce::Colour arc)
{
    juce::Image image = canvas(w, h, Palette::plate);
    juce::Graphics g(image);
    const KnobGeometry k = KnobGeometry::continuous(w, h);
    const float cx = float(k.centreX), cy = float(k.centreY);
    const double angle = KnobGeometry::angle(frame, frames);
    const juce::PathStrokeType stroke(k.arcWidth, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    g.setColour(Palette::arcTrack);
    g.strokePath(
        arcPath(cx, cy, k.arcRadius, KnobGeometry::kStartAngle, KnobGeometry::kStartAngle + KnobGeometry::kSweep),
        stroke);
    // Frame 0 sits at kStartAngle, where the value arc would have zero length.
    if (frame > 0)
    {
        g.setColour(arc);
        g.strokePath(arcPath(cx, cy, k.arcRadius, KnobGeometry::kStartAngle, angle), stroke);
    }
    knobBody(g, {cx, cy}, k.bodyRadius);
    if (grip)
    {
        // The double knob's outer ring: fine grip notches.
        g.setColour(juce::Colours::black.withAlpha(0.55f));
        // The 28 notches are offset by the frame's angle, so they turn with the pointer.
        for (int i = 0; i < 28; ++i)
        {
            const auto d = knobDirection(angle + i * 2.0 * kPi / 28.0);
            g.drawLine({juce::Point<float>(cx, cy) + d * (k.bodyRadius * 0.8f),
                        juce::Point<float>(cx, cy) + d * (k.bodyRadius - 0.6f)},
                       0.9f);
        }
    }
    pointer(g, k, angle, std::max(2.2f, k.bodyRadius * 0.16f));
    return image;
}

// A darker rim disc of diameter 2·bodyRadius + 1 holds a body 1 px smaller, with a brighter line
// from the centre to pointerOuter. For example, 16 × 16 gives a 16 px rim, then a 6.5 px body
// radius and pointer length.
juce::Image KnobArt::tinyFrame(int w, int h, int frame, int frames, juce::Colour colour)
{
    juce::Image image = canvas(w, h, Palette::plate);
    juce::Graphics g(image);
    const KnobGeometry k = KnobGeometry::tiny(w, h);
    const float cx = float(k.centreX), cy = float(k.centreY);
    const double angle = KnobGeometry::angle(frame, frames);
    g.setColour(colour.darker(0.3f));
    g.fillEllipse(juce::Rectangle<float>(k.bodyRadius * 2.0f + 1.0f, k.bodyRadius * 2.0f + 1.0f).withCentre({cx, cy}));
    knobBody(g, {cx, cy}, k.bodyRadius - 1.0f);
    const auto d = knobDirection(angle);
    g.setColour(colour.brighter(0.3f));
    g.drawLine({juce::Point<float>(cx, cy), juce::Point<float>(cx, cy) + d * k.pointerOuter}, 1.6f);
    return image;
}

// The bitmap must be one that legendFor finds. Legend sizes are fixed first, then the ring they
// sit on, then the body inside it, so marks, legends and body do not overlap.
juce::Image KnobArt::selectorFrame(int bitmap, int w, int h, int frame, int frames)
{
    juce::Image image = canvas(w, h, Palette::plate);
    const SelectorLegend& legend = *legendFor(bitmap);
    const bool icons = legend.texts[0] == nullptr;
    const float cx = float(w / 2), cy = float(h / 2);

    // Legends sit on a ring as far out as the frame allows.
    juce::Font font = ArtText::font(TextStyle::Caption);
    font.setHorizontalScale(kLegendNarrow);
    // Icons use a fixed half-size of 5.5 × 4, which is half of their 10 × 7 box plus 0.5. Text
    // uses half the widest legend and half the cap height, each plus 0.5.
    float extentX = icons ? 5.5f : 0.0f;
    for (int i = 0; i < frames && !icons; ++i)
        extentX = std::max(extentX, ArtText::width(legend.texts[i], font) / 2.0f + 0.5f);
    const float extentY = icons ? 4.0f : ArtText::capHeight(font) / 2.0f + 0.5f;
    // Each legend centred at distance `ring` along d must stay 0.5 px inside the frame: w/2 ≥
    // |d.x|·ring + extentX + 0.5. For example, w = 40, extentX = 6 and |d.x| = 0.9 give ring ≤ 15.
    // Components near zero set no limit.
    float ring = 1e9f;
    for (int i = 0; i < frames; ++i)
    {
        const auto d = knobDirection(KnobGeometry::angle(i, frames));
        if (std::abs(d.x) > 1e-3f)
            ring = std::min(ring, (w / 2.0f - extentX - 0.5f) / std::abs(d.x));
        if (std::abs(d.y) > 1e-3f)
            ring = std::min(ring, (h / 2.0f - extentY - 0.5f) / std::abs(d.y));
    }
    // Room is left for the largest legend half-size plus a gap, which is wider when there are more
    // than six positions.
    const float body = ring - std::max(extentX, extentY) - (frames > 6 ? 3.5f : 2.5f);

    for (int i = 0; i < frames; ++i)
    {
        const double a = KnobGeometry::angle(i, frames);
        const auto d = knobDirection(a);
        const bool selected = i == frame;
        const juce::Colour ink = selected ? Palette::arc : Palette::labelDim;
        {
            // This Graphics is scoped to the mark, so its drawing is finished before
            // Lettering::print gets the same image.
            juce::Graphics g(image);
            g.setColour(ink);
            const juce::Point<float> c(cx, cy);
            g.drawLine({c + d * (body + 0.6f), c + d * (body + 2.2f)}, selected ? 1.8f : 1.2f);
        }
        const juce::Point<float> at(cx + d.x * ring, cy + d.y * ring);
        if (icons)
        {
            juce::Graphics g(image);
            drawWaveIcon(g, legend.waves[i], juce::Rectangle<float>(10.0f, 7.0f).withCentre(at), ink);
        }
        else
        {
            Words words{legend.texts[i],
                        TextStyle::Caption,
                        juce::Rectangle<float>(2 * extentX, 9.0f).withCentre(at),
                        juce::Justification::centred,
                        ink,
                        0.0f,
                        kLegendNarrow};
            Lettering::print(image, words, "knob " + std::to_string(bitmap));
        }
    }
    juce::Graphics g(image);
    knobBody(g, {cx, cy}, body);
    // A bar pointer reaching out to the marks.
    const double a = KnobGeometry::angle(frame, frames);
    const auto d = knobDirection(a);
    const juce::Point<float> c(cx, cy);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    // A black bar runs from behind the centre to just past the body's edge. A narrower pointer bar
    // inside it then leaves a dark border.
    g.drawLine({c - d * (body * 0.35f), c + d * (body + 0.2f)}, 3.6f);
    g.setColour(Palette::pointer);
    g.drawLine({c + d * (body * 0.15f), c + d * (body - 0.6f)}, 2.0f);
    return image;
}

// The frame maps to a value from 0 to 1, and then to a turn of (value − 0.5) × 1.7 radians. For
// example, frame 4 of 5 gives value 1 and turn 0.85. A lone frame counts as value 0.
juce::Image KnobArt::wheelFrame(int w, int h, int frame, int frames, bool centreDetent)
{
    juce::Image image = canvas(w, h, Palette::plate);
    juce::Graphics g(image);
    const auto slot = juce::Rectangle<float>(0.0f, 0.0f, float(w), float(h)).reduced(1.5f, 1.5f);
    g.setColour(Palette::recess);
    g.fillRoundedRectangle(slot, 4.0f);
    g.setColour(Palette::plateLight);
    g.drawRoundedRectangle(slot.translated(0.5f, 0.5f), 4.0f, 1.0f);
    g.setColour(juce::Colours::black);
    g.drawRoundedRectangle(slot, 4.0f, 1.0f);

    const auto roller = slot.reduced(3.5f, 3.0f);
    const float cy = roller.getCentreY();
    const float radius = roller.getHeight() / 2.0f;
    const double value = frames > 1 ? double(frame) / (frames - 1) : 0.0;
    const double turn = (value - 0.5) * 1.7; // radians the roller has turned

    // The roller: a cylinder, brightest facing the viewer.
    for (int y = int(roller.getY()); y < int(roller.getBottom()); ++y)
    {
        // s is the row's height above the centre in roller radii. So facing = √(1 − s²) is 1 at
        // the middle row and 0 at the edges. The clamp keeps rounding from producing a negative
        // root.
        const double s = (cy - (y + 0.5)) / radius;
        const double facing = std::sqrt(std::max(0.0, 1.0 - s * s));
        g.setColour(Palette::knobFace.interpolatedWith(Palette::knobHighlight, float(facing * 0.75)));
        g.fillRect(roller.getX(), float(y), roller.getWidth(), 1.0f);
    }
    // Ridges turning with the value.
    for (int i = -40; i <= 40; ++i)
    {
        // There are 81 ridges 0.11 rad apart, shifted by the turn. Only those within 1.45 rad of
        // facing the viewer are projected, and cos(phi) fades them toward the edges.
        const double phi = turn + i * 0.11;
        if (std::abs(phi) > 1.45)
            continue;
        const float y = cy - float(radius * std::sin(phi));
        const float shade = float(std::cos(phi));
        g.setColour(juce::Colours::black.withAlpha(0.55f * shade));
        g.drawLine(roller.getX() + 1.0f, y, roller.getRight() - 1.0f, y, 1.0f);
    }
    // The marker line, painted on the roller.
    if (std::abs(turn) < 1.45)
    {
        const float y = cy - float(radius * std::sin(turn));
        g.setColour(Palette::pointer.withAlpha(float(0.4 + 0.6 * std::cos(turn))));
        g.fillRect(roller.getX() + 1.0f, y - 1.0f, roller.getWidth() - 2.0f, 2.0f);
    }
    // The two marks sit level with the roller's centre, which is where the marker lies at value
    // 0.5.
    if (centreDetent)
    {
        g.setColour(Palette::arc);
        g.fillRect(slot.getX() - 0.5f, cy - 1.0f, 2.0f, 2.0f);
        g.fillRect(slot.getRight() - 1.5f, cy - 1.0f, 2.0f, 2.0f);
    }
    // Shading at the slot's ends where the roller turns away.
    juce::ColourGradient topShade(juce::Colours::black.withAlpha(0.7f),
                                  0.0f,
                                  roller.getY(),
                                  juce::Colours::transparentBlack,
                                  0.0f,
                                  roller.getY() + 14.0f,
                                  false);
    g.setGradientFill(topShade);
    g.fillRect(roller.withHeight(14.0f));
    juce::ColourGradient bottomShade(juce::Colours::transparentBlack,
                                     0.0f,
                                     roller.getBottom() - 14.0f,
                                     juce::Colours::black.withAlpha(0.7f),
                                     0.0f,
                                     roller.getBottom(),
                                     false);
    g.setGradientFill(bottomShade);
    g.fillRect(roller.withTrimmedTop(roller.getHeight() - 14.0f));
    return image;
}

// An unknown shape leaves the path empty, so nothing is stroked.
void KnobArt::drawWaveIcon(juce::Graphics& g, int shape, juce::Rectangle<float> r, juce::Colour colour)
{
    juce::Path p;
    const float x0 = r.getX(), x1 = r.getRight(), y0 = r.getY(), y1 = r.getBottom(), ym = r.getCentreY();
    const float xm = r.getCentreX();
    switch (shape)
    {
    case kTriangle:
        p.startNewSubPath(x0, y1);
        p.lineTo(xm, y0);
        p.lineTo(x1, y1);
        break;
    case kSawTriangle:
        p.startNewSubPath(x0, y1);
        p.lineTo(x0 + r.getWidth() * 0.7f, y0);
        p.lineTo(x1, y1);
        break;
    case kSaw:
    case kSawUp:
        p.startNewSubPath(x0, y1);
        p.lineTo(xm, y0);
        p.lineTo(xm, y1);
        p.lineTo(x1, y0);
        break;
    case kInvertedSaw:
    case kSawDown:
        p.startNewSubPath(x0, y0);
        p.lineTo(xm, y1);
        p.lineTo(xm, y0);
        p.lineTo(x1, y1);
        break;
    // Square, wide pulse and narrow pulse end their high part at 50%, 30% and 15% of the width.
    case kSquare:
        p.startNewSubPath(x0, y1);
        p.lineTo(x0, y0);
        p.lineTo(xm, y0);
        p.lineTo(xm, y1);
        p.lineTo(x1, y1);
        p.lineTo(x1, y0);
        break;
    case kWidePulse:
    {
        const float a = x0 + r.getWidth() * 0.3f;
        p.startNewSubPath(x0, y1);
        p.lineTo(x0, y0);
        p.lineTo(a, y0);
        p.lineTo(a, y1);
        p.lineTo(x1, y1);
        p.lineTo(x1, y0);
        break;
    }
    case kNarrowPulse:
    {
        const float a = x0 + r.getWidth() * 0.15f;
        p.startNewSubPath(x0, y1);
        p.lineTo(x0, y0);
        p.lineTo(a, y0);
        p.lineTo(a, y1);
        p.lineTo(x1, y1);
        p.lineTo(x1, y0);
        break;
    }
    case kSine:
        p.startNewSubPath(x0, ym);
        for (int i = 1; i <= 20; ++i)
        {
            const float t = i / 20.0f;
            p.lineTo(x0 + t * r.getWidth(), ym - std::sin(t * 2.0f * kPi) * r.getHeight() / 2.0f);
        }
        break;
    case kNoise:
    {
        // The heights are fixed fractions of the box, so the noise icon is identical in every
        // frame.
        const float ys[] = {0.5f, 0.1f, 0.8f, 0.3f, 0.95f, 0.2f, 0.6f, 0.0f, 0.7f, 0.4f};
        p.startNewSubPath(x0, y0 + ys[0] * r.getHeight());
        for (int i = 1; i < 10; ++i)
            p.lineTo(x0 + r.getWidth() * i / 9.0f, y0 + ys[i] * r.getHeight());
        break;
    }
    case kSampleHold:
    {
        const float ys[] = {0.6f, 0.1f, 0.85f, 0.35f};
        float x = x0;
        p.startNewSubPath(x, y0 + ys[0] * r.getHeight());
        for (int i = 0; i < 4; ++i)
        {
            const float y = y0 + ys[i] * r.getHeight();
            p.lineTo(x, y);
            x += r.getWidth() / 4.0f;
            p.lineTo(x, y);
        }
        break;
    }
    default: break;
    }
    g.setColour(colour);
    g.strokePath(p, juce::PathStrokeType(1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
}

} // namespace tarn::art
