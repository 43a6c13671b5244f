/*
 * Paints each preset-browser button and the bar behind them as frame images, and lists them by
 * name in the table that drawings() returns. Most icons go through button(), which lays a plate
 * with plate() and then calls a glyph lambda with the frame rectangle moved by the pressed offset.
 * Word buttons and memory letters are printed afterwards through Lettering::print, with the same
 * one-pixel shift applied by hand. Frame 0 is the normal state and any other frame index draws as
 * pressed. The snapshot buttons pass a letter that picks both the printed character and, through
 * slotOf, the colour from kSlotColours.
 */
#include "resources/browser/BrowserButtonArt.h"

#include "resources/drawing/Lettering.h"
#include "resources/drawing/Shapes.h"

namespace tarn::art {

namespace {

// The browser's own greys (its look-and-feel's dark and light).
const juce::Colour kFace(0xff3c3f3e);
// Plate colour for pressed frames, darker than kFace, so a sunk button reads as pushed in.
const juce::Colour kFacePressed(0xff262827);
const juce::Colour kGlyph(0xffdce0df);
// kBarTop and kBarBottom are the two ends of the bar's vertical gradient. kBarBottom also fills
// behind every button plate and the map button's field, so the buttons sit on the bar's lower
// tone.
const juce::Colour kBarTop(0xff4a4d4c);
const juce::Colour kBarBottom(0xff292b2a);
// The four snapshot memories, as the morph pad's corners glow: N, E, S, W.
const juce::Colour kSlotColours[4] = {
    juce::Colour(0xff3fae7c), juce::Colour(0xff4f7fd0), juce::Colour(0xffd69a3a), juce::Colour(0xffc0504a)};

// A button plate over the whole frame: raised when normal, sunk when
// pressed. Returns the offset of the glyph (pressed glyphs move down right).
juce::Point<float> plate(juce::Graphics& g, const BrowserPictureRow& row, int frame)
{
    // The plate is inset half a pixel on each side. For a 40 x 24 frame it spans 0.5 to 39.5
    // across and 0.5 to 23.5 down.
    const juce::Rectangle<float> r(
        0.5f, 0.5f, static_cast<float>(row.width) - 1.0f, static_cast<float>(row.frameHeight) - 1.0f);
    g.fillAll(kBarBottom);
    // Only frame 0 is raised. Every other index takes the sunken branch, so a strip with more than
    // two frames repeats the pressed look.
    if (frame == 0)
    {
        raisedPlate(g, r, kFace, 3.0f);
        return {0.0f, 0.0f};
    }
    sunkenWell(g, r, kFacePressed, 3.0f);
    // button() moves the glyph area by this offset, which gives pressed glyphs their one-pixel
    // move down and right.
    return {1.0f, 1.0f};
}

// Shared frame builder. It fills the canvas with kBarBottom, lays the plate, then hands the glyph
// callback the whole frame rectangle moved by the pressed offset. Glyphs centre themselves on
// area.getCentre(), so they follow the press without extra work.
juce::Image button(const BrowserPictureRow& row, int frame,
                   const std::function<void(juce::Graphics&, juce::Rectangle<float>)>& glyph)
{
    juce::Image image = canvas(row.width, row.frameHeight, kBarBottom);
    juce::Graphics g(image);
    const juce::Point<float> offset = plate(g, row, frame);
    const juce::Rectangle<float> area =
        juce::Rectangle<float>(static_cast<float>(row.width), static_cast<float>(row.frameHeight))
            .translated(offset.x, offset.y);
    glyph(g, area);
    return image;
}

// A button whose glyph is a word.
juce::Image wordButton(const BrowserPictureRow& row, int frame, const juce::String& text, float capHeight)
{
    // Draws the plate with an empty glyph, then prints the word onto the finished image. The text
    // is printed after button() returns, so its shift is repeated here instead of coming from
    // button()'s offset.
    juce::Image image = button(row, frame, [](juce::Graphics&, juce::Rectangle<float>) {});
    const float shift = frame == 0 ? 0.0f : 1.0f;
    Words words;
    words.text = text;
    words.style = TextStyle::Label;
    // Clear of the plate's bevel.
    words.box = juce::Rectangle<float>(static_cast<float>(row.width), static_cast<float>(row.frameHeight))
                    .reduced(4.0f, 0.0f)
                    .translated(shift, shift);
    words.colour = kGlyph;
    words.capHeight = capHeight;
    Lettering::print(image, words, row.art);
    return image;
}

// Filled arrowhead centred on the area. It is 9 long (tip 5 from centre, base 4 behind) and 12
// tall; pointsLeft puts the tip on the left.
juce::Path triangle(juce::Rectangle<float> area, bool pointsLeft)
{
    const juce::Point<float> c = area.getCentre();
    juce::Path p;
    if (pointsLeft)
        p.addTriangle(c.x - 5.0f, c.y, c.x + 4.0f, c.y - 6.0f, c.x + 4.0f, c.y + 6.0f);
    else
        p.addTriangle(c.x + 5.0f, c.y, c.x - 4.0f, c.y - 6.0f, c.x - 4.0f, c.y + 6.0f);
    return p;
}

// A magnifying glass whose lens holds `inside`.
void magnifier(juce::Graphics& g, juce::Rectangle<float> area, const std::function<void(juce::Point<float>)>& inside)
{
    // The lens centre is moved 3 left and 2 up from the area's centre, leaving room for the handle
    // that runs down and to the right.
    const juce::Point<float> lens = area.getCentre().translated(-3.0f, -2.0f);
    g.setColour(kGlyph);
    g.drawEllipse(juce::Rectangle<float>(13.0f, 13.0f).withCentre(lens), 1.6f);
    // The handle starts 4.8 out on each axis. That is about where the 6.5 radius meets the
    // diagonal (6.5/√2 ≈ 4.6), so the handle joins the ring.
    g.drawLine(lens.x + 4.8f, lens.y + 4.8f, lens.x + 9.0f, lens.y + 9.0f, 2.6f);
    // The callback gets the lens centre with the glyph colour already set, so the inner mark only
    // needs to fill its shape.
    inside(lens);
}

juce::Image zoomOut(const BrowserPictureRow& row, int frame)
{
    return button(row, frame, [](juce::Graphics& g, juce::Rectangle<float> area) {
        // A single 7 x 1.6 bar in the lens.
        magnifier(g, area, [&](juce::Point<float> c) { g.fillRect(juce::Rectangle<float>(7.0f, 1.6f).withCentre(c)); });
    });
}

juce::Image zoomIn(const BrowserPictureRow& row, int frame)
{
    return button(row, frame, [](juce::Graphics& g, juce::Rectangle<float> area) {
        magnifier(g, area, [&](juce::Point<float> c) {
            g.fillRect(juce::Rectangle<float>(7.0f, 1.6f).withCentre(c));
            // A vertical bar of the same size crosses the horizontal one at the lens centre.
            g.fillRect(juce::Rectangle<float>(1.6f, 7.0f).withCentre(c));
        });
    });
}

juce::Image zoomActual(const BrowserPictureRow& row, int frame) { return wordButton(row, frame, "1:1", 8.0f); }

// Four corner brackets around a small square: the whole map in the view.
juce::Image zoomFit(const BrowserPictureRow& row, int frame)
{
    return button(row, frame, [](juce::Graphics& g, juce::Rectangle<float> area) {
        // An 18 x 13 box around the centre. Each corner bracket has 4.5-long arms and is its own
        // subpath, so the stroke never runs along the box's sides.
        const juce::Rectangle<float> box = juce::Rectangle<float>(18.0f, 13.0f).withCentre(area.getCentre());
        g.setColour(kGlyph);
        juce::Path corners;
        const float arm = 4.5f;
        corners.startNewSubPath(box.getX(), box.getY() + arm);
        corners.lineTo(box.getX(), box.getY());
        corners.lineTo(box.getX() + arm, box.getY());
        corners.startNewSubPath(box.getRight() - arm, box.getY());
        corners.lineTo(box.getRight(), box.getY());
        corners.lineTo(box.getRight(), box.getY() + arm);
        corners.startNewSubPath(box.getRight(), box.getBottom() - arm);
        corners.lineTo(box.getRight(), box.getBottom());
        corners.lineTo(box.getRight() - arm, box.getBottom());
        corners.startNewSubPath(box.getX() + arm, box.getBottom());
        corners.lineTo(box.getX(), box.getBottom());
        corners.lineTo(box.getX(), box.getBottom() - arm);
        g.strokePath(corners, juce::PathStrokeType(1.6f));
        // The box less 5.5 on each side across and 4 down leaves a 7 x 5 filled square in the
        // middle.
        g.fillRect(box.reduced(5.5f, 4.0f));
    });
}

// Gives a snapshot letter's index into kSlotColours in N, E, S, W order. Any letter other than N,
// E or S returns 3, W included.
int slotOf(char letter)
{
    switch (letter)
    {
    case 'N': return 0;
    case 'E': return 1;
    case 'S': return 2;
    default: return 3;
    }
}

// The letter of a snapshot memory, right of its ring or disc.
void printMemoryLetter(juce::Image& image, const BrowserPictureRow& row, int frame, char letter, juce::Colour colour)
{
    // The same one-pixel pressed shift as plate() gives, applied by hand because the letter is
    // printed after the plate is drawn.
    const float shift = frame == 0 ? 0.0f : 1.0f;
    Words words;
    words.text = juce::String::charToString(static_cast<juce::juce_wchar>(letter));
    words.style = TextStyle::Title;
    // A 20-wide column starting at x = 14, clear of the disc that recallSnapshot centres at x =
    // 10.
    words.box =
        juce::Rectangle<float>(14.0f, 0.0f, 20.0f, static_cast<float>(row.frameHeight)).translated(shift, shift);
    words.colour = colour;
    words.capHeight = 9.0f;
    Lettering::print(image, words, row.art);
}

// An empty memory: a hollow ring in the memory's colour and its letter.
juce::Image saveSnapshot(const BrowserPictureRow& row, int frame, char letter)
{
    // The colour comes from the letter via slotOf. A hollow ring 9 left of centre marks the empty
    // memory, and the letter is printed in the plain glyph grey.
    const juce::Colour colour = kSlotColours[slotOf(letter)];
    juce::Image image = button(row, frame, [&](juce::Graphics& g, juce::Rectangle<float> area) {
        g.setColour(colour);
        g.drawEllipse(juce::Rectangle<float>(9.0f, 9.0f).withCentre(area.getCentre().translated(-9.0f, 0.0f)), 1.5f);
    });
    printMemoryLetter(image, row, frame, letter, kGlyph);
    return image;
}

// A filled memory: the disc is full and the letter sits in a lit plate.
juce::Image recallSnapshot(const BrowserPictureRow& row, int frame, char letter)
{
    const juce::Colour colour = kSlotColours[slotOf(letter)];
    // Lays its own plate instead of calling plate(), because the face takes the memory's colour:
    // darkened by 0.6 when raised and 0.9 when pressed.
    juce::Image image = canvas(row.width, row.frameHeight, kBarBottom);
    {
        juce::Graphics g(image);
        const juce::Rectangle<float> r(
            0.5f, 0.5f, static_cast<float>(row.width) - 1.0f, static_cast<float>(row.frameHeight) - 1.0f);
        g.fillAll(kBarBottom);
        if (frame == 0)
            raisedPlate(g, r, colour.darker(0.6f), 3.0f);
        else
            sunkenWell(g, r, colour.darker(0.9f), 3.0f);
        const float shift = frame == 0 ? 0.0f : 1.0f;
        // A disc 10 across, centred 10 in from the left edge and moved with the plate when
        // pressed. The small white dot up and left of its centre is its highlight.
        const juce::Point<float> disc(10.0f + shift, static_cast<float>(row.frameHeight) * 0.5f + shift);
        g.setColour(colour.brighter(0.3f));
        g.fillEllipse(juce::Rectangle<float>(10.0f, 10.0f).withCentre(disc));
        g.setColour(juce::Colours::white.withAlpha(0.6f));
        g.fillEllipse(juce::Rectangle<float>(3.0f, 3.0f).withCentre(disc.translated(-1.5f, -1.5f)));
    }
    // The letter is white here, not glyph grey, so it reads on the coloured plate.
    printMemoryLetter(image, row, frame, letter, juce::Colours::white);
    return image;
}

juce::Image previous(const BrowserPictureRow& row, int frame)
{
    return button(row, frame, [](juce::Graphics& g, juce::Rectangle<float> area) {
        g.setColour(kGlyph);
        // The area moves 2 left, so the arrow tip lands 7 left of centre. The 2-wide bar centred 9
        // left then butts against the tip.
        g.fillPath(triangle(area.translated(-2.0f, 0.0f), true));
        g.fillRect(juce::Rectangle<float>(2.0f, 12.0f).withCentre(area.getCentre().translated(-9.0f, 0.0f)));
    });
}

juce::Image next(const BrowserPictureRow& row, int frame)
{
    return button(row, frame, [](juce::Graphics& g, juce::Rectangle<float> area) {
        g.setColour(kGlyph);
        // Mirror of previous: the tip lands 7 right of centre and the bar sits just beyond it.
        g.fillPath(triangle(area.translated(2.0f, 0.0f), false));
        g.fillRect(juce::Rectangle<float>(2.0f, 12.0f).withCentre(area.getCentre().translated(9.0f, 0.0f)));
    });
}

// Presets as coloured dots scattered over a small field.
juce::Image showMap(const BrowserPictureRow& row, int frame)
{
    return button(row, frame, [](juce::Graphics& g, juce::Rectangle<float> area) {
        // A 22 x 15 field. Dot positions are offsets from its top-left corner.
        const juce::Rectangle<float> field = juce::Rectangle<float>(22.0f, 15.0f).withCentre(area.getCentre());
        g.setColour(kBarBottom);
        g.fillRoundedRectangle(field, 2.0f);
        const juce::Point<float> dots[] = {
            {3.5f, 4.0f}, {9.0f, 9.5f}, {15.0f, 3.5f}, {18.5f, 10.5f}, {6.0f, 11.5f}, {12.5f, 6.5f}};
        for (std::size_t k = 0; k < std::size(dots); ++k)
        {
            // Dot k takes colour k mod 4, so the six dots cycle through N, E, S, W, N, E.
            g.setColour(kSlotColours[k % 4].brighter(0.2f));
            g.fillEllipse(juce::Rectangle<float>(3.4f, 3.4f).withCentre(field.getPosition() + dots[k]));
        }
    });
}

// Rows of a table.
juce::Image showList(const BrowserPictureRow& row, int frame)
{
    return button(row, frame, [](juce::Graphics& g, juce::Rectangle<float> area) {
        g.setColour(kGlyph);
        const juce::Point<float> c = area.getCentre();
        for (int line = -1; line <= 1; ++line)
        {
            // Three rows 4.5 apart, at -4.5, 0 and +4.5 from centre. Each row has a square bullet
            // 8 left of centre and a bar 2 right.
            const float y = c.y + 4.5f * static_cast<float>(line);
            g.fillRect(juce::Rectangle<float>(2.5f, 2.5f).withCentre({c.x - 8.0f, y}));
            g.fillRect(juce::Rectangle<float>(12.0f, 1.6f).withCentre({c.x + 2.0f, y}));
        }
    });
}

// The pad: a diamond joining four coloured corners, a dot in the middle.
juce::Image showMorpher(const BrowserPictureRow& row, int frame)
{
    return button(row, frame, [](juce::Graphics& g, juce::Rectangle<float> area) {
        const juce::Point<float> c = area.getCentre();
        const juce::Point<float> corners[4] = {
            c.translated(0.0f, -7.0f), c.translated(9.0f, 0.0f), c.translated(0.0f, 7.0f), c.translated(-9.0f, 0.0f)};
        juce::Path diamond;
        diamond.addQuadrilateral(corners[0].x,
                                 corners[0].y,
                                 corners[1].x,
                                 corners[1].y,
                                 corners[2].x,
                                 corners[2].y,
                                 corners[3].x,
                                 corners[3].y);
        g.setColour(kGlyph.withAlpha(0.7f));
        g.strokePath(diamond, juce::PathStrokeType(1.2f));
        for (int k = 0; k < 4; ++k)
        {
            g.setColour(kSlotColours[k].brighter(0.2f));
            g.fillEllipse(juce::Rectangle<float>(4.0f, 4.0f).withCentre(corners[k]));
        }
        g.setColour(kGlyph);
        g.fillEllipse(juce::Rectangle<float>(3.0f, 3.0f).withCentre(c));
    });
}

// The shorter words ALL and NONE use cap height 7.5, where 1:1 uses 8.
juce::Image allTypes(const BrowserPictureRow& row, int frame) { return wordButton(row, frame, "ALL", 7.5f); }

juce::Image noTypes(const BrowserPictureRow& row, int frame) { return wordButton(row, frame, "NONE", 7.5f); }

// A gear over transparency.
juce::Image tool(const BrowserPictureRow& row, int)
{
    // The frame index is ignored, so every frame is the same gear, drawn over the canvas without a
    // plate.
    juce::Image image = canvas(row.width, row.frameHeight);
    juce::Graphics g(image);
    const juce::Point<float> c(static_cast<float>(row.width) * 0.5f, static_cast<float>(row.frameHeight) * 0.5f);
    juce::Path gear;
    constexpr int kTeeth = 8;
    // Sixteen points alternate between radius 10.5 (even k, tooth tips) and 8 (odd k, roots), 22.5
    // degrees apart. Angle 0 maps to (0, -1), so the first tooth points straight up.
    for (int k = 0; k < kTeeth * 2; ++k)
    {
        const float angle = juce::MathConstants<float>::twoPi * static_cast<float>(k) / (kTeeth * 2);
        const float radius = (k % 2 == 0) ? 10.5f : 8.0f;
        const juce::Point<float> p = c + juce::Point<float>(std::sin(angle), -std::cos(angle)) * radius;
        if (k == 0)
            gear.startNewSubPath(p);
        else
            gear.lineTo(p);
    }
    gear.closeSubPath();
    gear.addEllipse(juce::Rectangle<float>(7.0f, 7.0f).withCentre(c));
    // Even-odd filling turns the 7-wide centre circle into a hole instead of filling it.
    gear.setUsingNonZeroWinding(false);
    g.setColour(juce::Colour(0xff1b1d1e));
    // The dark stroke goes first and the fill covers its inner half, leaving a thin dark rim
    // around the grey gear.
    g.strokePath(gear, juce::PathStrokeType(1.5f));
    g.setColour(kGlyph);
    g.fillPath(gear);
    return image;
}

// The bar: a dark strip lit from above with a groove along its bottom.
juce::Image barBackground(const BrowserPictureRow& row, int)
{
    juce::Image image = canvas(row.width, row.frameHeight, kBarBottom);
    juce::Graphics g(image);
    const float h = static_cast<float>(row.frameHeight);
    g.setGradientFill(juce::ColourGradient(kBarTop, 0.0f, 0.0f, kBarBottom, 0.0f, h, false));
    g.fillAll();
    g.setColour(juce::Colours::white.withAlpha(0.12f));
    g.fillRect(0, 0, row.width, 1);
    // A groove 2 pixels above the bottom edge, across the full width.
    groove(g, {0.0f, h - 2.0f}, {static_cast<float>(row.width), h - 2.0f});
    // Wells behind the name and the snapshot memories.
    sunkenWell(g, {85.0f, 5.0f, 141.0f, 23.0f}, juce::Colour(0xff181a19), 3.0f);
    sunkenWell(g, {259.0f, 3.0f, 155.0f, 27.0f}, juce::Colour(0xff222423), 3.0f);
    return image;
}

} // namespace

const std::vector<BrowserButtonArt::Named>& BrowserButtonArt::drawings()
{
    // These names are matched by exact string in BrowserArt::draw, where the first match wins. The
    // save and recall entries bind their letter in a lambda so they fit the two-argument Drawing.
    static const std::vector<Named> table = {
        {"zoom out", zoomOut},
        {"zoom in", zoomIn},
        {"zoom actual", zoomActual},
        {"zoom fit", zoomFit},
        {"bar", barBackground},
        {"save W", [](const BrowserPictureRow& r, int f) { return saveSnapshot(r, f, 'W'); }},
        {"save N", [](const BrowserPictureRow& r, int f) { return saveSnapshot(r, f, 'N'); }},
        {"save S", [](const BrowserPictureRow& r, int f) { return saveSnapshot(r, f, 'S'); }},
        {"save E", [](const BrowserPictureRow& r, int f) { return saveSnapshot(r, f, 'E'); }},
        {"recall W", [](const BrowserPictureRow& r, int f) { return recallSnapshot(r, f, 'W'); }},
        {"recall N", [](const BrowserPictureRow& r, int f) { return recallSnapshot(r, f, 'N'); }},
        {"recall S", [](const BrowserPictureRow& r, int f) { return recallSnapshot(r, f, 'S'); }},
        {"recall E", [](const BrowserPictureRow& r, int f) { return recallSnapshot(r, f, 'E'); }},
        {"previous", previous},
        {"next", next},
        {"show map", showMap},
        {"show list", showList},
        {"show morpher", showMorpher},
        {"all types", allTypes},
        {"no types", noTypes},
        {"tool", tool},
    };
    return table;
}

} // namespace tarn::art
