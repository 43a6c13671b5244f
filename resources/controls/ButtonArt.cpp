/*
 * Paints the toolkit buttons as frame strips. strip() builds each frame with a face from
 * buttonFace, then adds either an LED (bitmap 3085) or an icon chosen by bitmap id, and flattens
 * the frame with keyOver against Palette::plate. Frame 0 is released and every later frame is
 * pressed: the face gradient inverts, the cap drops 0.6 pixels and the icon turns from
 * Palette::label to Palette::arc. disabled() draws a single frame with a framed box and a
 * darkened, dim icon instead of a face.
 */
#include "resources/controls/ButtonArt.h"

#include "resources/drawing/Palette.h"
#include "resources/drawing/Shapes.h"

#include <cmath>

namespace tarn::art {

namespace {

// A black rounded base, then a cap inset 1.5 filled with a vertical gradient. Raised caps run from
// light to base colour; pressed caps run from base to slightly light, which reverses the shading.
void buttonFace(juce::Graphics& g, juce::Rectangle<float> r, bool pressed, bool round)
{
    // Round faces use half the width as the corner radius, which gives a circle when r is square.
    // The cap's radius shrinks by the same 1.5 inset, clamped at zero.
    const float corner = round ? r.getWidth() / 2.0f : 3.0f;
    g.setColour(juce::Colours::black);
    g.fillRoundedRectangle(r, corner);
    auto cap = r.reduced(1.5f);
    if (pressed)
        cap = cap.translated(0.0f, 0.6f);
    juce::ColourGradient face(pressed ? Palette::knobFace : Palette::knobFace.brighter(0.45f),
                              0.0f,
                              cap.getY(),
                              pressed ? Palette::knobFace.brighter(0.15f) : Palette::knobFace,
                              0.0f,
                              cap.getBottom(),
                              false);
    g.setGradientFill(face);
    g.fillRoundedRectangle(cap, std::max(0.0f, corner - 1.5f));
}
} // namespace

void ButtonArt::icon(juce::Graphics& g, int bitmap, juce::Rectangle<float> r, juce::Colour colour)
{
    // The one stroke every stroked case uses. Filled cases return early, so only cases that break
    // reach the final strokePath.
    const juce::PathStrokeType stroke(1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path p;
    const float x0 = r.getX(), x1 = r.getRight(), y0 = r.getY(), y1 = r.getBottom();
    const auto c = r.getCentre();
    g.setColour(colour);
    switch (bitmap)
    {
    // Cases 4501 to 4504 fill triangles inset 1 to 2 pixels from the edges, with the apex up,
    // down, left and right in that order.
    case 4501:
        p.addTriangle(c.x, y0 + 1, x1 - 1, y1 - 2, x0 + 1, y1 - 2);
        g.fillPath(p);
        return;
    case 4502:
        p.addTriangle(c.x, y1 - 1, x0 + 1, y0 + 2, x1 - 1, y0 + 2);
        g.fillPath(p);
        return;
    case 4503:
        p.addTriangle(x0 + 1, c.y, x1 - 2, y0 + 1, x1 - 2, y1 - 1);
        g.fillPath(p);
        return;
    case 4504:
        p.addTriangle(x1 - 1, c.y, x0 + 2, y0 + 1, x0 + 2, y1 - 1);
        g.fillPath(p);
        return;
    case 4505: // free drawing: a hand-drawn squiggle
        p.startNewSubPath(x0, c.y + 2);
        p.cubicTo(x0 + 3, y0, c.x - 1, y1, c.x + 1, c.y);
        p.cubicTo(c.x + 3, y0 + 1, x1 - 2, y0 + 2, x1, y0 + 3);
        break;
    case 4506:
    { // eraser
        juce::Path e;
        e.addRoundedRectangle(-4.5f, -2.5f, 9.0f, 5.0f, 1.0f);
        // The eraser outline is built around the origin, turned by -0.7 radians, then moved to the
        // centre. A flat line along the bottom edge follows.
        e.applyTransform(juce::AffineTransform::rotation(-0.7f).translated(c.x, c.y));
        g.strokePath(e, juce::PathStrokeType(1.3f));
        g.drawLine(x0, y1 - 0.5f, x1, y1 - 0.5f, 1.0f);
        return;
    }
    case 4507:
        p.startNewSubPath(x0, y1);
        p.lineTo(x1, y0);
        break; // line
    case 4508: // parable
        p.startNewSubPath(x0, y1);
        // Twelve segments of 1 - e^(-3t), divided by 1 - e^(-3). At t = 1 the height term is
        // exactly 1, so the curve ends at y0 in the top-right corner.
        for (int i = 1; i <= 12; ++i)
        {
            const float t = i / 12.0f;
            p.lineTo(x0 + t * r.getWidth(),
                     y1 - r.getHeight() * (1.0f - std::exp(-3.0f * t)) / (1.0f - std::exp(-3.0f)));
        }
        break;
    case 4509:
    { // noise
        // Nine fixed heights as fractions of the area, spaced an eighth of the width apart, so the
        // jagged line never changes.
        const float ys[] = {0.5f, 0.15f, 0.7f, 0.3f, 0.9f, 0.1f, 0.6f, 0.4f, 0.8f};
        p.startNewSubPath(x0, y0 + ys[0] * r.getHeight());
        for (int i = 1; i < 9; ++i)
            p.lineTo(x0 + r.getWidth() * i / 8.0f, y0 + ys[i] * r.getHeight());
        break;
    }
    case 4510: // sine
        p.startNewSubPath(x0, c.y);
        for (int i = 1; i <= 20; ++i)
        {
            const float t = i / 20.0f;
            // One full sine period across the width, peaking half the height above centre. The
            // value is subtracted because y grows downward.
            p.lineTo(x0 + t * r.getWidth(), c.y - std::sin(t * 2.0f * kPi) * r.getHeight() / 2.0f);
        }
        break;
    case 4511: // square
        p.startNewSubPath(x0, y1);
        p.lineTo(x0, y0);
        p.lineTo(c.x, y0);
        p.lineTo(c.x, y1);
        p.lineTo(x1, y1);
        p.lineTo(x1, y0);
        break;
    case 4513:
    case 4514:
    case 4515:
    case 4516:
    { // undo, redo: a curved arrow
        // Redo ids (4515, 4516) mirror the arc's end angle and put the arrowhead at the right
        // edge. The others put it at the left.
        const bool redo = bitmap >= 4515;
        p.addCentredArc(c.x,
                        c.y + 1.5f,
                        r.getWidth() / 2.0f - 0.5f,
                        r.getHeight() / 2.0f - 1.5f,
                        0.0f,
                        redo ? -1.9f : 1.9f,
                        0.0f,
                        true);
        g.strokePath(p, stroke);
        juce::Path head;
        const float hx = redo ? x1 - 0.5f : x0 + 0.5f, hy = c.y + 1.0f;
        head.addTriangle(hx - 3.0f, hy - 2.0f, hx + 3.0f, hy - 2.0f, hx, hy + 2.5f);
        g.fillPath(head);
        return;
    }
    // Any unlisted id strokes an empty path and so draws no icon.
    default: break;
    }
    g.strokePath(p, stroke);
}

juce::Image ButtonArt::strip(int bitmap, int width, int frameHeight, int frames)
{
    return art::strip(width, frameHeight, frames, [&](int frame) {
        juce::Image art = canvas(width, frameHeight);
        {
            juce::Graphics g(art);
            const auto r = juce::Rectangle<float>(0.0f, 0.0f, float(width), float(frameHeight)).reduced(0.5f);
            // Any frame after the first is pressed.
            const bool pressed = frame > 0;
            if (bitmap == 3085)
            { // track button: round, with an LED
                buttonFace(g, r, pressed, true);
                led(g, r.getCentre().translated(0.0f, pressed ? 0.6f : 0.0f), 3.0f, pressed, Palette::led);
            }
            else
            {
                buttonFace(g, r, pressed, false);
                icon(g,
                     bitmap,
                     r.reduced(width >= 20 ? 5.0f : 4.5f).translated(0.0f, pressed ? 0.6f : 0.0f),
                     pressed ? Palette::arc : Palette::label);
            }
        }
        return keyOver(art, Palette::plate);
    });
}

juce::Image ButtonArt::disabled(int bitmap, int width, int height)
{
    juce::Image art = canvas(width, height);
    {
        juce::Graphics g(art);
        const auto r = juce::Rectangle<float>(0.0f, 0.0f, float(width), float(height)).reduced(0.5f);
        framedBox(g, r, Palette::knobFace, 3.0f);
        // The same icon geometry as the enabled strip, but always inset 5 and in a darkened dim
        // label colour.
        icon(g, bitmap, r.reduced(5.0f), Palette::labelDim.darker(0.6f));
    }
    // The single frame is keyed like the strip's frames and then also passed through toRgb.
    return toRgb(keyOver(art, Palette::plate));
}

} // namespace tarn::art
