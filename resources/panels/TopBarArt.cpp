/*
 * Draws the top bar's background once. For each layout row it then builds a strip of one or two
 * frames, each starting from the matching slice of that background, so every control image blends
 * into the bar behind it. picture() chooses the drawing from the row's control kind, its width and
 * whether it has words. It takes its label from the row's '|'-separated words. It uses the local
 * helpers for the raised face, the inset windows, the arrows and the fitted lettering. frames()
 * sets the strip length, and wherever there are two frames, frame 1 is the lit or pressed state.
 */
#include "resources/panels/TopBarArt.h"

#include "resources/drawing/Lettering.h"
#include "resources/drawing/Palette.h"
#include "resources/drawing/Shapes.h"

#include <string>

namespace tarn::art {

namespace {

const juce::Colour kFaceTop(0xff3d3f45);
const juce::Colour kFaceBottom(0xff2a2c30);
const juce::Colour kField(0xff0e0f11);

// Returns the label for `bitmap`. The row's words are split on '|', and the second part is used
// when `bitmap` is the row's second picture and a second part exists; otherwise the first part is
// used. With words "A|B", secondBitmap gives "B" and any other bitmap gives "A". A null words
// pointer gives an empty string.
juce::String wordsOf(const TopBarRow& row, int bitmap)
{
    if (row.words == nullptr)
        return {};
    const juce::StringArray parts = juce::StringArray::fromTokens(row.words, "|", "");
    return bitmap == row.secondBitmap && parts.size() > 1 ? parts[1] : parts[0];
}

void face(juce::Graphics& g, juce::Rectangle<float> r, bool pressed)
{
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.fillRoundedRectangle(r, 3.0f);
    juce::ColourGradient grad(pressed ? kFaceBottom.darker(0.2f) : kFaceTop,
                              0.0f,
                              r.getY(),
                              pressed ? kFaceBottom : kFaceBottom,
                              0.0f,
                              r.getBottom(),
                              false);
    g.setGradientFill(grad);
    g.fillRoundedRectangle(r.reduced(1.0f), 2.0f);
    if (!pressed)
    {
        g.setColour(juce::Colours::white.withAlpha(0.12f));
        g.drawLine(r.getX() + 3.0f, r.getY() + 1.5f, r.getRight() - 3.0f, r.getY() + 1.5f, 1.0f);
    }
}

// Prints words fitted to `box`, one line or two.
void words(juce::Image& image, const juce::String& text, juce::Rectangle<float> box, juce::Colour colour,
           juce::Colour under, int id)
{
    const juce::Font plain = ArtText::font(TextStyle::Plain);
    juce::StringArray lines;
    // Splits only when the text is wider than the box less a 2-pixel margin and has a space to
    // break at; each space-separated word then gets its own line.
    if (ArtText::width(text, plain) > box.getWidth() - 2.0f && text.containsChar(' '))
        lines = juce::StringArray::fromTokens(text, " ", "");
    else
        lines.add(text);
    // The lines share the box height evenly from the top: two lines in a 20-pixel box get rows at
    // 0 and 10, each 10 high.
    const float rowHeight = box.getHeight() / lines.size();
    for (int i = 0; i < lines.size(); ++i)
    {
        const float natural = ArtText::width(lines[i], plain) / 0.92f;
        // The fit value is the usable width over the line's width divided by 0.92, held to
        // 0.7..0.92. A 46-pixel line in a 52-pixel box gives 50 / 50 = 1, held to 0.92. A 92-pixel
        // line gives 50 / 100 = 0.5, raised to 0.7.
        const float fit = juce::jlimit(0.7f, 0.92f, (box.getWidth() - 2.0f) / std::max(1.0f, natural));
        Words w{lines[i],
                TextStyle::Plain,
                box.withHeight(rowHeight).translated(0.0f, rowHeight * i),
                juce::Justification::centred,
                colour,
                0.0f,
                fit};
        Lettering::print(image, w, "top bar " + std::to_string(id), under);
    }
}

// A dark inset window: the name fields, the value boxes and the arrows' backing.
void insetWindow(juce::Graphics& g, juce::Rectangle<float> r, float inset, float corner)
{
    g.setColour(juce::Colours::black);
    // The black layer reaches 1 pixel further left and right than the field, and the field stops 1
    // pixel short at top and bottom. Together these leave a 1-pixel black rim on every side.
    g.fillRoundedRectangle(r.reduced(inset - 1.0f, inset), corner + 0.5f);
    g.setColour(kField);
    g.fillRoundedRectangle(r.reduced(inset, inset + 1.0f), corner);
    g.setColour(juce::Colour(0xff34363b));
    g.drawLine(r.getX() + inset + 1.0f, r.getBottom() - 1.5f, r.getRight() - inset - 1.0f, r.getBottom() - 1.5f, 1.0f);
}

void arrow(juce::Graphics& g, juce::Rectangle<float> r, bool down, juce::Colour c)
{
    juce::Path p;
    // The triangle is at most 7 wide and 4 high, and shrinks to the box less 2 pixels when the box
    // is smaller. With `down`, the flat side is on top and the point is below the centre;
    // otherwise it is the reverse.
    const float w = std::min(r.getWidth() - 2.0f, 7.0f), h = std::min(r.getHeight() - 2.0f, 4.0f);
    const auto centre = r.getCentre();
    if (down)
        p.addTriangle(
            centre.x - w / 2, centre.y - h / 2, centre.x + w / 2, centre.y - h / 2, centre.x, centre.y + h / 2);
    else
        p.addTriangle(
            centre.x - w / 2, centre.y + h / 2, centre.x + w / 2, centre.y + h / 2, centre.x, centre.y - h / 2);
    g.setColour(c);
    g.fillPath(p);
}

} // namespace

juce::Image TopBarArt::barBackground()
{
    // Rows 0-23 carry the gradient and rows 24-30 the dark band. The 1-pixel lines at rows 24 and
    // 30 are drawn after the band so they stay on top of it.
    juce::Image image = canvas(kTopBarWidth, kTopBarHeight, Palette::bar);
    juce::Graphics g(image);
    juce::ColourGradient grad(juce::Colour(0xff2b2c31), 0.0f, 0.0f, juce::Colour(0xff1b1c1f), 0.0f, 24.0f, false);
    g.setGradientFill(grad);
    g.fillRect(0, 0, kTopBarWidth, 24);
    g.setColour(juce::Colour(0xff121315));
    g.fillRect(0, 24, kTopBarWidth, 7);
    g.setColour(juce::Colour(0xff34363b));
    g.fillRect(0, 24, kTopBarWidth, 1);
    g.setColour(juce::Colours::black);
    g.fillRect(0, 30, kTopBarWidth, 1);
    return image;
}

int TopBarArt::frames(const TopBarRow& row)
{
    // Kick, OnOff and Lamp get two frames (released, then lit or pressed); Menu, Image and Edit
    // get one.
    switch (row.control)
    {
    case TopBarControl::Kick:
    case TopBarControl::OnOff:
    case TopBarControl::Lamp: return 2;
    default: return 1;
    }
}

juce::Image TopBarArt::picture(const TopBarRow& row, int bitmap)
{
    const int w = row.right - row.left, h = row.bottom - row.top;
    const int count = frames(row);
    // Built on the first call only and reused by every later call.
    static const juce::Image bar = barBackground();
    const juce::String text = wordsOf(row, bitmap);
    // Only a Menu row that is asked for its second picture, when that differs from its first,
    // draws pressed. This look does not depend on the frame.
    const bool pressedLook = row.control == TopBarControl::Menu && bitmap == row.secondBitmap && bitmap != row.bitmap;

    return strip(w, h, count, [&](int frame) {
        juce::Image image = canvas(w, h);
        {
            juce::Graphics g(image);
            // Shifting the bar by the row's top-left corner puts exactly the slice under this
            // control into the frame.
            g.drawImageAt(bar, -row.left, -row.top);
        }
        const auto r = juce::Rectangle<float>(0.0f, 0.0f, float(w), float(h));
        // In a one-frame strip only frame 0 is drawn, so `on` stays false there.
        const bool on = frame == 1;
        juce::Graphics g(image);
        switch (row.control)
        {
        case TopBarControl::Kick:
        {
            // Rows 16 pixels wide or less get an arrow instead of a label. Its direction depends
            // only on whether `bitmap` is 146.
            if (w <= 16)
            { // preceding and next preset
                face(g, r.reduced(0.5f), on);
                arrow(g, r, bitmap == 146, on ? Palette::barLit : Palette::barText);
                break;
            }
            // When pressed, the label drops 1 pixel, and its backing colour follows the top colour
            // of the face's gradient for that state.
            face(g, r.reduced(1.0f), on);
            words(image,
                  text,
                  r.reduced(2.0f, 3.0f).translated(0.0f, on ? 1.0f : 0.0f),
                  Palette::barText,
                  on ? kFaceBottom.darker(0.2f) : kFaceTop,
                  bitmap);
            break;
        }
        case TopBarControl::OnOff:
        {
            // The toggle's face never sinks; its state shows only in the LED and the lit text
            // colour.
            face(g, r.reduced(1.0f), false);
            // With no label, a round LED 1 pixel above the centre takes the place of both the lamp
            // bar and the text.
            if (text.isEmpty())
            { // the record button
                led(g, r.getCentre().translated(0.0f, -1.0f), 5.0f, on, Palette::ledHot);
                break;
            }
            // An 18 x 2.5 lamp bar sits 6 pixels above the bottom, with a wider translucent glow
            // when on. The text area loses 7 pixels at the bottom so the text clears the bar.
            const auto ledBar = juce::Rectangle<float>(r.getCentreX() - 9.0f, r.getBottom() - 6.0f, 18.0f, 2.5f);
            g.setColour(on ? Palette::barLit : Palette::ledOff);
            g.fillRoundedRectangle(ledBar, 1.0f);
            if (on)
            {
                g.setColour(Palette::barLit.withAlpha(0.25f));
                g.fillRoundedRectangle(ledBar.expanded(2.0f, 1.5f), 2.0f);
            }
            words(image,
                  text,
                  r.reduced(2.0f, 2.0f).withTrimmedBottom(7.0f),
                  on ? Palette::barLit : Palette::barText,
                  kFaceTop,
                  bitmap);
            break;
        }
        case TopBarControl::Menu:
        {
            if (w <= 12)
            { // the small menu arrows beside the fields and the learn button
                // Narrow rows get a plain field with a down arrow, brightened and lit in the
                // pressed look.
                g.setColour(pressedLook ? kField.brighter(0.1f) : kField);
                g.fillRoundedRectangle(r.reduced(0.5f, 2.0f), 2.0f);
                arrow(g, r, true, pressedLook ? Palette::barLit : Palette::barText);
                break;
            }
            if (text.isEmpty())
            { // value boxes: the menu prints its entry itself
                insetWindow(g, r, 2.0f, 1.5f);
                break;
            }
            face(g, r.reduced(1.0f), pressedLook);
            words(image,
                  text,
                  r.reduced(2.0f, 2.0f),
                  pressedLook ? Palette::barLit : Palette::barText,
                  pressedLook ? kFaceBottom.darker(0.2f) : kFaceTop,
                  bitmap);
            break;
        }
        case TopBarControl::Image:
        {
            // Two 1-pixel columns, black at x 1 and lighter at x 2, leaving 3 pixels free at top
            // and bottom.
            if (row.bitmap == kTopBarSeparator)
            {
                g.setColour(juce::Colours::black);
                g.fillRect(1, 3, 1, h - 6);
                g.setColour(juce::Colour(0xff3a3c41));
                g.fillRect(2, 3, 1, h - 6);
                break;
            }
            // An Image row with words is plain lettering on the bar; one without words is an inset
            // window.
            if (!text.isEmpty())
            {
                words(image, text, r.reduced(0.5f, 3.0f), Palette::barText, juce::Colour(0xff2b2c31), bitmap);
                break;
            }
            insetWindow(g, r, 2.0f, 2.5f);
            break;
        }
        case TopBarControl::Lamp: led(g, r.getCentre(), 3.0f, on, Palette::barLit); break;
        // Edit rows keep only the bar's slice.
        case TopBarControl::Edit: break;
        }
        return image;
    });
}

} // namespace tarn::art
