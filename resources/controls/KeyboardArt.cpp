/*
 * Paints piano key strips. whiteKey and blackKey each build every frame through strip, with frame
 * 0 up and any later frame down. Each frame is flattened with keyOver: white keys against
 * Palette::keyBed, black keys against Palette::ivory. A down key shows a shorter front lip or
 * sloped front and a deeper shadow under the felt. On frame 1 only, a white key also gets a shadow
 * down its left edge.
 */
#include "resources/controls/KeyboardArt.h"

#include "resources/drawing/Palette.h"
#include "resources/drawing/Shapes.h"

namespace tarn::art {

juce::Image KeyboardArt::whiteKey(int width, int height, int frames)
{
    return strip(width, height, frames, [&](int frame) {
        juce::Image art = canvas(width, height);
        {
            juce::Graphics g(art);
            const bool down = frame > 0;
            // One pixel narrower than the frame, which leaves the last column for the dark gap to
            // the next key drawn at the end.
            const auto r = juce::Rectangle<float>(0.0f, 0.0f, float(width) - 1.0f, float(height));
            juce::Path shape;
            // Only the two bottom corners are rounded; the top edge stays square under the felt.
            shape.addRoundedRectangle(
                r.getX(), r.getY(), r.getWidth(), r.getHeight(), 3.0f, 3.0f, false, false, true, true);
            const juce::Colour top = down ? Palette::ivoryShade : Palette::ivory.darker(0.05f);
            juce::ColourGradient face(top,
                                      0.0f,
                                      0.0f,
                                      down ? Palette::ivory.darker(0.08f) : Palette::ivory,
                                      0.0f,
                                      float(height) * 0.6f,
                                      false);
            g.setGradientFill(face);
            g.fillPath(shape);
            // The front lip: shorter when the key is down.
            const float lip = down ? 5.0f : 9.0f;
            g.setColour(Palette::ivoryShade.darker(0.1f));
            // A one-pixel dark line at the lip's top, then the lip body ending 2 above the bottom.
            // For an up key the lip is 9, so the body starts 8 up and is 6 tall.
            g.fillRect(r.getX() + 1.0f, r.getBottom() - lip, r.getWidth() - 2.0f, 1.0f);
            g.setColour(Palette::ivory.darker(0.12f));
            g.fillRect(r.getX() + 1.0f, r.getBottom() - lip + 1.0f, r.getWidth() - 2.0f, lip - 3.0f);
            // The felt's shadow over the key's back end.
            juce::ColourGradient shade(juce::Colours::black.withAlpha(down ? 0.35f : 0.25f),
                                       0.0f,
                                       0.0f,
                                       juce::Colours::transparentBlack,
                                       0.0f,
                                       14.0f,
                                       false);
            g.setGradientFill(shade);
            g.fillRect(r.withHeight(14.0f));
            // A pressed key beside a raised one sits in its shadow.
            if (frame == 1)
            {
                // Only frame 1 gets this side shadow. Later frames still count as down but skip
                // it.
                juce::ColourGradient side(juce::Colours::black.withAlpha(0.3f),
                                          0.0f,
                                          0.0f,
                                          juce::Colours::transparentBlack,
                                          4.0f,
                                          0.0f,
                                          false);
                g.setGradientFill(side);
                g.fillRect(r.withWidth(4.0f));
            }
            g.setColour(juce::Colours::white.withAlpha(0.5f));
            // A half-white highlight down the left edge, starting 2 from the top and ending 4
            // short of the bottom.
            g.fillRect(r.getX(), r.getY() + 2.0f, 1.0f, r.getHeight() - 6.0f);
            // The gap to the next key.
            g.setColour(juce::Colour(0xff2a2826));
            g.fillRect(float(width) - 1.0f, 0.0f, 1.0f, float(height) - 2.0f);
        }
        return keyOver(art, Palette::keyBed);
    });
}

juce::Image KeyboardArt::blackKey(int width, int height, int frames)
{
    return strip(width, height, frames, [&](int frame) {
        juce::Image art = canvas(width, height);
        {
            juce::Graphics g(art);
            const bool down = frame > 0;
            // The body is 20 wide from x = 6 and stops 4 short of the frame's bottom, which leaves
            // room for the drop shadow 2 right and 3 down.
            const auto body = juce::Rectangle<float>(6.0f, 0.0f, 20.0f, float(height) - 4.0f);
            // Shadow on the white keys to the right and below.
            g.setColour(juce::Colours::black.withAlpha(0.55f));
            g.fillRoundedRectangle(body.translated(2.0f, 3.0f), 2.0f);
            g.setColour(Palette::ebony);
            g.fillRoundedRectangle(body, 2.0f);
            // The top face is the body less 2.5 on each side, with 11 trimmed off the front when
            // up and 7 when down. A pressed key therefore shows a shorter sloped front.
            const auto top = body.reduced(2.5f, 0.0f).withTrimmedBottom(down ? 7.0f : 11.0f);
            juce::ColourGradient face(
                juce::Colour(0xff2e2f33), top.getX(), 0.0f, juce::Colour(0xff1a1b1e), top.getRight(), 0.0f, false);
            g.setGradientFill(face);
            g.fillRect(top);
            g.setColour(juce::Colours::white.withAlpha(down ? 0.12f : 0.2f));
            g.fillRect(top.getX() + 2.0f, top.getY() + 4.0f, 2.0f, top.getHeight() - 10.0f);
            // The sloped front end catches the light.
            const auto front = body.withTop(top.getBottom()).reduced(1.5f, 0.0f).withTrimmedBottom(1.5f);
            juce::ColourGradient slope(
                juce::Colour(0xff55575c), 0.0f, front.getY(), juce::Colour(0xff232427), 0.0f, front.getBottom(), false);
            g.setGradientFill(slope);
            g.fillRoundedRectangle(front, 1.5f);
        }
        return keyOver(art, Palette::ivory);
    });
}

} // namespace tarn::art
