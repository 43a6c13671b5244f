#include "resources/browser/BrowserArt.h"

#include "resources/browser/BrowserButtonArt.h"
#include "resources/drawing/Shapes.h"

#include <cstring>
#include <functional>

namespace tarn::art {

namespace {
// One frame of a browser picture: (row, frame index) → the frame, opaque or
// drawn over transparency for keyed and alpha rows.
using FrameDrawing = std::function<juce::Image(const BrowserPictureRow&, int)>;

struct NamedDrawing
{
    const char* name;
    FrameDrawing frame;
};

// The morph pad: a dark field lit softly from the middle, four coloured glows
// for the four snapshots, a diamond joining the corners where the snapshots
// sit, range rings around the centre and round sockets for the corner icons.
// The pad prints light captions and names over it, so it stays dark.
juce::Image morphPad(const BrowserPictureRow& row, int)
{
    const float w = static_cast<float>(row.width), h = static_cast<float>(row.frameHeight);
    const juce::Point<float> centre(w * 0.5f, h * 0.5f);
    juce::Image image = canvas(row.width, row.frameHeight, juce::Colour(0xff1b1d1e));
    juce::Graphics g(image);

    g.setGradientFill(
        juce::ColourGradient(juce::Colour(0xff3a4143), centre.x, centre.y, juce::Colour(0xff181a1b), 0.0f, 0.0f, true));
    g.fillAll();

    // The snapshots' corners, and the sockets of their icons (the pad's
    // corner buttons sit on these, 32 x 32).
    const juce::Point<float> corners[4] = {
        {w * 0.5f, h / 16.0f}, {w * 15.0f / 16.0f, h * 0.5f}, {w * 0.5f, h * 15.0f / 16.0f}, {w / 16.0f, h * 0.5f}};
    const juce::Point<float> sockets[4] = {{256.0f, 49.0f}, {463.0f, 256.0f}, {256.0f, 463.0f}, {50.0f, 256.0f}};
    const juce::Colour glows[4] = {
        juce::Colour(0xff3fae7c), juce::Colour(0xff4f7fd0), juce::Colour(0xffd69a3a), juce::Colour(0xffc0504a)};
    for (int k = 0; k < 4; ++k)
    {
        g.setGradientFill(juce::ColourGradient(glows[k].withAlpha(0.20f),
                                               corners[k].x,
                                               corners[k].y,
                                               glows[k].withAlpha(0.0f),
                                               corners[k].x + w * 0.42f,
                                               corners[k].y,
                                               true));
        g.fillAll();
    }

    // A faint grid.
    g.setColour(juce::Colours::white.withAlpha(0.035f));
    for (int i = 32; i < row.width; i += 32)
        g.fillRect(i, 0, 1, row.frameHeight);
    for (int j = 32; j < row.frameHeight; j += 32)
        g.fillRect(0, j, row.width, 1);

    // Range rings and the cross through the centre.
    for (int ring = 1; ring <= 4; ++ring)
    {
        const float r = w * 0.109375f * static_cast<float>(ring);
        g.setColour(juce::Colours::white.withAlpha(ring == 4 ? 0.10f : 0.06f));
        g.drawEllipse(juce::Rectangle<float>(r * 2.0f, r * 2.0f).withCentre(centre), 1.0f);
    }
    g.setColour(juce::Colours::white.withAlpha(0.07f));
    g.drawLine(corners[0].x, corners[0].y, corners[2].x, corners[2].y, 1.0f);
    g.drawLine(corners[3].x, corners[3].y, corners[1].x, corners[1].y, 1.0f);

    juce::Path diamond;
    diamond.startNewSubPath(corners[0]);
    for (int k = 1; k < 4; ++k)
        diamond.lineTo(corners[k]);
    diamond.closeSubPath();
    g.setColour(juce::Colour(0xff7fc4b8).withAlpha(0.30f));
    g.strokePath(diamond, juce::PathStrokeType(1.5f));

    // The centre mark.
    g.setColour(juce::Colour(0xff7fc4b8).withAlpha(0.55f));
    g.drawEllipse(juce::Rectangle<float>(10.0f, 10.0f).withCentre(centre), 1.2f);
    g.fillEllipse(juce::Rectangle<float>(3.0f, 3.0f).withCentre(centre));

    for (int k = 0; k < 4; ++k)
    {
        const auto socket = juce::Rectangle<float>(40.0f, 40.0f).withCentre(sockets[k]);
        g.setColour(juce::Colours::white.withAlpha(0.10f));
        g.fillEllipse(socket.translated(0.8f, 0.8f));
        g.setColour(juce::Colour(0xff0f1011));
        g.fillEllipse(socket.reduced(0.5f).translated(-0.4f, -0.4f));
        g.setColour(juce::Colour(0xff222527));
        g.fillEllipse(socket.reduced(2.5f));
        g.setColour(glows[k].withAlpha(0.55f));
        g.drawEllipse(socket.reduced(2.5f), 1.2f);
    }
    return image;
}

// The morph cursor: a ring around the hot spot in the middle and four dots
// for the snapshots, white on a dark outline so it shows on any map.
juce::Image morphCursor(const BrowserPictureRow& row, int)
{
    juce::Image image = canvas(row.width, row.frameHeight);
    juce::Graphics g(image);
    const juce::Point<float> hotSpot(row.width * 0.5f + 0.5f, row.frameHeight * 0.5f + 0.5f);
    const float spread = row.width * 0.34f;
    const juce::Point<float> dots[4] = {hotSpot.translated(0.0f, -spread),
                                        hotSpot.translated(spread, 0.0f),
                                        hotSpot.translated(0.0f, spread),
                                        hotSpot.translated(-spread, 0.0f)};
    const auto ring = juce::Rectangle<float>(7.0f, 7.0f).withCentre(hotSpot);

    g.setColour(juce::Colours::black.withAlpha(0.85f));
    g.drawEllipse(ring, 3.0f);
    for (const auto& d : dots)
        g.fillEllipse(juce::Rectangle<float>(3.6f, 3.6f).withCentre(d));
    g.fillEllipse(juce::Rectangle<float>(3.0f, 3.0f).withCentre(hotSpot));

    g.setColour(juce::Colours::white);
    g.drawEllipse(ring, 1.2f);
    for (const auto& d : dots)
        g.fillEllipse(juce::Rectangle<float>(2.0f, 2.0f).withCentre(d));
    g.fillEllipse(juce::Rectangle<float>(1.4f, 1.4f).withCentre(hotSpot));
    return image;
}

const std::vector<NamedDrawing>& drawings()
{
    static const std::vector<NamedDrawing> table = [] {
        std::vector<NamedDrawing> named = {
            {"morph pad", morphPad},
            {"morph cursor", morphCursor},
        };
        for (const BrowserButtonArt::Named& button : BrowserButtonArt::drawings())
            named.push_back({button.name, button.frame});
        return named;
    }();
    return table;
}

// Frames stacked vertically, keeping their alpha.
juce::Image alphaStrip(const BrowserPictureRow& row, const FrameDrawing& frame)
{
    juce::Image out = canvas(row.width, row.frameHeight * row.frameCount);
    juce::Graphics g(out);
    for (int k = 0; k < row.frameCount; ++k)
        g.drawImageAt(frame(row, k), 0, k * row.frameHeight);
    return out;
}
} // namespace

juce::Image BrowserArt::draw(const BrowserPictureRow& row)
{
    for (const auto& d : drawings())
    {
        if (row.art == nullptr || std::strcmp(d.name, row.art) != 0)
            continue;
        if (row.alpha)
            return alphaStrip(row, d.frame);
        return strip(row.width, row.frameHeight, row.frameCount, [&](int k) {
            juce::Image frame = d.frame(row, k);
            return row.keyed ? keyOver(frame, juce::Colours::black) : toRgb(frame);
        });
    }
    return {};
}

} // namespace tarn::art
