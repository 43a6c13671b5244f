/*
 * Paints the pictures of the floating windows with JUCE Graphics and Lettering. The curve editor's
 * frame, header, plate and chart paper are coloured from a skin, and a dimmed copy of it is also
 * made. The MIDI-learn window gets its body and controls. Button and check-box pictures come as
 * strips from strip(), one image per frame, and any nonzero frame draws the pressed or checked
 * look. Each of these is keyed over the colour it sits on, the title band or the body, before any
 * lettering goes on. The window backgrounds and the slider back pass through toRgb.
 */
#include "resources/panels/WindowArt.h"

#include "resources/controls/SwitchArt.h"
#include "resources/drawing/Lettering.h"
#include "resources/drawing/Shapes.h"
#include "uidata/pictures/CurveEditorWindowLayout.h"
#include "uidata/pictures/MidiLearnPictures.h"
#include "uidata/pictures/SkinPictures.h"

#include <string>

namespace tarn::art {

namespace {
using L = CurveEditorWindowLayout;
using M = MidiLearnPictures;

// Moves a {x, y, width, height} array by (dx, dy) and keeps its size: {10, 20, 30, 40} moved by
// (5, 6) gives {15, 26, 30, 40}.
juce::Rectangle<int> rect(const int (&r)[4], int dx, int dy) { return {r[0] + dx, r[1] + dy, r[2], r[3]}; }

} // namespace

juce::Image WindowArt::curveEditor(const Skin& skin)
{
    const int w = kCurveEditorWidth, h = kCurveEditorHeight;
    // The black canvas stays visible only as the 1-pixel border around the skin's frame fill.
    juce::Image image = canvas(w, h, juce::Colours::black);
    const std::string name = "curve editor " + std::to_string(kCurveEditorWindow + skin.offset);
    {
        juce::Graphics g(image);
        const auto r = juce::Rectangle<float>(0.0f, 0.0f, float(w), float(h));
        g.setColour(skin.frame);
        g.fillRect(r.reduced(1.0f));
        g.setColour(skin.header);
        // The 24-pixel header covers rows 2-25, and the accent line overwrites its last row.
        g.fillRect(2.0f, 2.0f, w - 4.0f, 24.0f);
        g.setColour(skin.accent);
        g.fillRect(2.0f, 25.0f, w - 4.0f, 1.0f);
        // Tool strip and body on the plate.
        g.setColour(Palette::plate);
        // The plate starts at row 26, under the accent, and leaves 6 pixels of frame at the sides
        // and bottom.
        g.fillRect(6.0f, 26.0f, w - 12.0f, h - 32.0f);
        // The close box's well.
        g.setColour(juce::Colours::black.withAlpha(0.5f));
        // The well is 1 pixel larger than the close box on every side.
        g.fillRoundedRectangle(
            float(L::kCloseX - 1), float(L::kCloseY - 1), float(L::kCloseSize + 2), float(L::kCloseSize + 2), 2.0f);
        // The curve's chart paper.
        const juce::Rectangle<int> chart(L::kEditorX, L::kEditorY, L::kEditorWidth, L::kEditorHeight);
        g.setColour(Palette::lcdBezel);
        // The bezel reaches 2 pixels past the chart on each side, and the paper is then laid over
        // it.
        g.fillRect(chart.expanded(2));
        g.setColour(Palette::paper);
        g.fillRect(chart);
        g.setColour(Palette::paperGrid);
        // Sixteen columns and eight rows of grid. Positions use integer division, then +0.5 puts
        // each 1-pixel line on a pixel centre. A 320-pixel-wide chart gets lines every 20 pixels.
        for (int i = 1; i < 16; ++i)
        {
            const float x = float(chart.getX() + chart.getWidth() * i / 16) + 0.5f;
            g.drawLine(x, float(chart.getY()), x, float(chart.getBottom()), 1.0f);
        }
        for (int i = 1; i < 8; ++i)
        {
            const float y = float(chart.getY() + chart.getHeight() * i / 8) + 0.5f;
            g.drawLine(float(chart.getX()), y, float(chart.getRight()), y, 1.0f);
        }
        g.setColour(Palette::paperAxis);
        // The axis line marks the chart's middle, where the "0" label is printed.
        const float mid = float(chart.getY() + chart.getHeight() / 2) + 0.5f;
        g.drawLine(float(chart.getX()), mid, float(chart.getRight()), mid, 1.0f);
    }
    // Lettering is printed after the Graphics block has closed. Each call is tagged with the
    // per-skin name built above.
    Lettering::print(image,
                     {"MOTION CURVE EDITOR",
                      TextStyle::Title,
                      {12.0f, 4.0f, 200.0f, 18.0f},
                      juce::Justification::centredLeft,
                      skin.title},
                     name);
    Lettering::print(image,
                     {"TOOLS",
                      TextStyle::Caption,
                      {120.0f, float(L::kToolY), 60.0f, 19.0f},
                      juce::Justification::centredRight,
                      Palette::labelDim},
                     name);
    const float top = float(L::kEditorY), bottom = float(L::kEditorY + L::kEditorHeight);
    // "+1" and "-1" sit 5 pixels inside the chart's top and bottom and "0" at its middle, each in
    // a 9-pixel box centred on its y.
    for (auto [text, y] :
         {std::pair<const char*, float>{"+1", top + 5.0f}, {"0", (top + bottom) / 2.0f}, {"-1", bottom - 5.0f}})
    {
        Lettering::print(image,
                         {text,
                          TextStyle::Caption,
                          {20.0f, y - 4.5f, 40.0f, 9.0f},
                          juce::Justification::centredRight,
                          Palette::labelDim},
                         name);
    }
    Lettering::print(image,
                     {"DRAG THE MARKERS TO SET THE LOOP",
                      TextStyle::Caption,
                      {float(L::kEditorX), bottom + 4.0f, float(L::kEditorWidth), 10.0f},
                      juce::Justification::centred,
                      Palette::labelDim},
                     name);
    return toRgb(image);
}

juce::Image WindowArt::curveEditorShade()
{
    // Always built from the skin at offset 0.
    juce::Image image = curveEditor(Skin::forOffset(0));
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const juce::Colour c = pixels.getPixelColour(x, y);
            // Scales red and green to 40% and blue to 45%, truncated, which leaves a faint blue
            // cast: a red of 200 becomes 80. fromRGB makes every pixel opaque.
            pixels.setPixelColour(x,
                                  y,
                                  juce::Colour::fromRGB(juce::uint8(c.getRed() * 0.4f),
                                                        juce::uint8(c.getGreen() * 0.4f),
                                                        juce::uint8(c.getBlue() * 0.45f)));
        }
    return image;
}

juce::Image WindowArt::learnWindow()
{
    juce::Image image = canvas(M::kBackgroundWidth, M::kBackgroundHeight, juce::Colours::black);
    juce::Graphics g(image);
    const auto r = image.getBounds().toFloat();
    // Draws the 1-pixel black border, then the 15-pixel title band from row 1, then an
    // arc-coloured line at row 16 under it.
    g.setColour(learnBody);
    g.fillRect(r.reduced(1.0f));
    g.setColour(learnTitle);
    g.fillRect(1.0f, 1.0f, r.getWidth() - 2.0f, 15.0f);
    g.setColour(Palette::arc);
    g.fillRect(1.0f, 16.0f, r.getWidth() - 2.0f, 1.0f);
    // The three LCD windows are drawn at their layout rects moved by the panel's offset.
    lcdWindow(g, rect(M::kStatus, M::kPanelX, M::kPanelY));
    lcdWindow(g, rect(M::kChoice, M::kPanelX, M::kPanelY));
    lcdWindow(g, rect(M::kLsbChoice, M::kPanelX, M::kPanelY));
    return toRgb(image);
}

juce::Image WindowArt::learnClose(int size, int frames)
{
    return strip(size, size, frames, [&](int frame) {
        juce::Image art = canvas(size, size);
        {
            juce::Graphics g(art);
            const auto r = juce::Rectangle<float>(0.0f, 0.0f, float(size), float(size)).reduced(0.5f);
            // Any nonzero frame draws the pressed colour. The cross runs corner to corner, 3.5
            // pixels in from the box's edges.
            g.setColour(frame ? Palette::ledHot.darker(0.3f) : juce::Colour(0xff3a3c41));
            g.fillRoundedRectangle(r, 2.5f);
            g.setColour(Palette::label);
            g.drawLine(r.getX() + 3.5f, r.getY() + 3.5f, r.getRight() - 3.5f, r.getBottom() - 3.5f, 1.5f);
            g.drawLine(r.getRight() - 3.5f, r.getY() + 3.5f, r.getX() + 3.5f, r.getBottom() - 3.5f, 1.5f);
        }
        // Keyed over the title band's colour, the band this button sits on.
        return keyOver(art, learnTitle);
    });
}

juce::Image WindowArt::learnClear(int width, int height, int frames)
{
    return strip(width, height, frames, [&](int frame) {
        juce::Image art = canvas(width, height);
        // The pressed face is darker, and the same colour goes to print as the text's backing.
        const juce::Colour face = frame ? juce::Colour(0xff24262a) : juce::Colour(0xff45484f);
        {
            juce::Graphics g(art);
            const auto r = juce::Rectangle<float>(0.0f, 0.0f, float(width), float(height)).reduced(0.5f);
            framedBox(g, r, face, 3.0f);
        }
        // Keying comes before printing so the lettering lands on the keyed image; when pressed,
        // the word drops 1 pixel.
        juce::Image keyed = keyOver(art, learnBody);
        Lettering::print(keyed,
                         {"Clear",
                          TextStyle::Plain,
                          keyed.getBounds().toFloat().translated(0.0f, frame ? 1.0f : 0.0f),
                          juce::Justification::centred,
                          Palette::label},
                         "learn clear button",
                         face);
        return keyed;
    });
}

juce::Image WindowArt::learnCheckBox(int size, int frames)
{
    return strip(size, size, frames, [&](int frame) {
        juce::Image art = canvas(size, size);
        {
            juce::Graphics g(art);
            const auto r = juce::Rectangle<float>(0.0f, 0.0f, float(size), float(size)).reduced(0.5f);
            framedBox(g, r, Palette::lcd, 2.0f);
            // The tick is stroked only on nonzero frames; frame 0 is the empty box.
            if (frame)
            {
                juce::Path tick;
                tick.startNewSubPath(r.getX() + 3.0f, r.getCentreY());
                tick.lineTo(r.getCentreX() - 0.5f, r.getBottom() - 3.5f);
                tick.lineTo(r.getRight() - 2.5f, r.getY() + 3.0f);
                g.setColour(Palette::arc);
                g.strokePath(tick, juce::PathStrokeType(1.8f));
            }
        }
        return keyOver(art, learnBody);
    });
}

juce::Image WindowArt::learnSliderBack(int width, int height)
{
    juce::Image image = canvas(width, height, learnBody);
    juce::Graphics g(image);
    // A 4-pixel groove centred half a pixel right of the middle, ending 3 pixels from the top and
    // bottom.
    const float x = width / 2.0f + 0.5f;
    g.setColour(Palette::recess);
    g.fillRoundedRectangle(x - 2.0f, 3.0f, 4.0f, height - 6.0f, 2.0f);
    g.setColour(Palette::labelDim);
    // Five ticks on each side, spaced evenly from y 5 to height - 5: a 110-pixel back gets them at
    // 5, 30, 55, 80 and 105.
    for (int i = 0; i <= 4; ++i)
    {
        const float y = 5.0f + (height - 10.0f) * i / 4.0f;
        g.drawLine(1.0f, y, 4.0f, y, 1.0f);
        g.drawLine(width - 4.0f, y, width - 1.0f, y, 1.0f);
    }
    return toRgb(image);
}

juce::Image WindowArt::learnSliderHandle(int width, int height)
{
    return SwitchArt::sliderHandle(width, height, 11, 7);
}

} // namespace tarn::art
