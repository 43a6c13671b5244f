/*
 * Paints panel switches and buttons. frame picks a look from the bitmap number and paints it on a
 * blank canvas. It keys that over the plate, or over paper for vowel points and the cursor, and
 * only then prints any letters. strip runs frame once per position, optionally in reverse.
 * sliderHandle and vowelPad use the same drawing helpers. Legend words are looked up in the panel
 * layout tables.
 */
#include "resources/controls/SwitchArt.h"

#include "resources/drawing/Lettering.h"
#include "resources/drawing/Palette.h"
#include "resources/drawing/Shapes.h"
#include "uidata/layout/ClosedPanelLayout.h"
#include "uidata/layout/KeyboardPanelLayout.h"
#include "uidata/layout/OpenPanelLayout.h"
#include "uidata/rows/SwitchImageRows.h"

#include <cmath>
#include <string>

namespace tarn::art {

namespace {

enum class Look
{
    Slide,
    Push,
    Legend,
    Lamp,
    SmallButton,
    Vowel,
    Cursor,
    Loop,
    TrackState,
    TrackDot
};

bool isVowelPoint(int id) { return id >= 8000 && id <= 8004; }
// For example, 5203 gives track 2.
int trackOf(int id) { return (id - 5000) / 100; }

// The tests run in order and the first match wins. Within 5000–5399 the last two digits decide: 02
// is a loop button, 03 is a dot, and anything else is a track-state button. Anything left
// unmatched is a slide switch.
Look lookOf(int bitmap, int w, int h)
{
    if (bitmap == 2122 || bitmap == 3025)
        return Look::Lamp;
    if (isVowelPoint(bitmap))
        return Look::Vowel;
    if (bitmap == 8005)
        return Look::Cursor;
    if (bitmap == 3088)
        return Look::SmallButton;
    if (bitmap >= 5000 && bitmap < 5400)
    {
        switch (bitmap % 100)
        {
        case 2: return Look::Loop;
        case 3: return Look::TrackDot;
        default: return Look::TrackState;
        }
    }
    if (SwitchArt::carriesLegend(bitmap))
        return Look::Legend;
    if (bitmap == 2009 || bitmap == 3009 || bitmap == 3063 || bitmap == 3045 || bitmap == 2042)
        return Look::Push;
    (void)w;
    (void)h;
    return Look::Slide;
}

// The words a legend button carries: the label of the first control that
// shows it (every control sharing the strip has the same one).
juce::String legendOf(int bitmap)
{
    // The tables are searched in the order keyboard, closed, open. The result is an empty string
    // when no labelled Switch row uses the bitmap.
    const std::pair<const PanelControlRow*, int> tables[] = {{kKeyboardPanelRows, kKeyboardPanelRowCount},
                                                             {kClosedPanelRows, kClosedPanelRowCount},
                                                             {kOpenPanelRows, kOpenPanelRowCount}};
    for (const auto& [rows, count] : tables)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto& row = rows[i];
            if (row.kind == ControlKind::Switch && kSwitchImageRows[row.image].bitmap == bitmap && row.label != nullptr)
                return row.label;
        }
    }
    return {};
}

juce::Colour litColour(int position, int positions)
{
    // The hot colour appears only in the last position of a switch with more than two positions.
    // With 3 positions, position 2 is ledHot, while a two-position switch always shows plain led.
    return positions > 2 && position == positions - 1 ? Palette::ledHot : Palette::led;
}

// The gradient is inset 1 px, with the corner shrunk to match and clamped at 0.
void housing(juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    g.setColour(juce::Colours::black);
    g.fillRoundedRectangle(r, corner);
    juce::ColourGradient body(
        Palette::housing.brighter(0.5f), r.getX(), r.getY(), Palette::housing, r.getX(), r.getBottom(), false);
    g.setGradientFill(body);
    g.fillRoundedRectangle(r.reduced(1.0f), std::max(0.0f, corner - 1.0f));
}

void slide(juce::Graphics& g, juce::Rectangle<float> r, int position, int positions, bool topFirst)
{
    const bool vertical = r.getHeight() > r.getWidth();
    const float corner = std::min(r.getWidth(), r.getHeight()) * 0.22f;
    housing(g, r, corner);
    // The slot is inset 30% across its width and 4 px along its length.
    const auto slot = r.reduced(vertical ? r.getWidth() * 0.3f : 4.0f, vertical ? 4.0f : r.getHeight() * 0.3f);
    // Any position above 0 lights the whole slot, while the cap's place shows which position it
    // is.
    const bool lit = position > 0;
    g.setColour(Palette::recess.darker(0.6f));
    g.fillRoundedRectangle(slot, 1.5f);
    if (lit)
    {
        const juce::Colour c = litColour(position, positions);
        g.setColour(c.withAlpha(0.85f));
        g.fillRoundedRectangle(slot.reduced(0.8f), 1.2f);
    }
    // The cap covers its share of the slot, plus a little.
    const float length = vertical ? slot.getHeight() : slot.getWidth();
    // For example, a 30 px slot with 3 positions gives a cap of max(12, 12.6) = 12.6 and a travel
    // of 17.4. Position 1 (t = 0.5) then sits 8.7 px along.
    const float capLength = std::max(length / positions + 2.0f, length * 0.42f);
    const float travel = length - capLength;
    const float t = positions > 1 ? float(position) / float(positions - 1) : 0.0f;
    juce::Rectangle<float> cap;
    if (vertical)
    {
        // Without topFirst, position 0 is at the bottom and higher positions climb.
        const float along = topFirst ? t : 1.0f - t;
        cap = {r.getX() + 2.5f, slot.getY() + travel * along, r.getWidth() - 5.0f, capLength};
    }
    else
    {
        cap = {slot.getX() + travel * t, r.getY() + 2.5f, capLength, r.getHeight() - 5.0f};
    }
    switchCap(g, cap, 2.0f);
    // Grip lines across the cap.
    g.setColour(juce::Colours::black.withAlpha(0.3f));
    const auto c = cap.getCentre();
    for (int i = -1; i <= 1; ++i)
    {
        if (vertical)
            g.drawLine(cap.getX() + 2.5f, c.y + i * 2.5f, cap.getRight() - 2.5f, c.y + i * 2.5f, 0.8f);
        else
            g.drawLine(c.x + i * 2.5f, cap.getY() + 2.5f, c.x + i * 2.5f, cap.getBottom() - 2.5f, 0.8f);
    }
}

// When lit, the cap drops 0.8 px. The LED radius is 16% of the cap's smaller side, and at least 2.
void push(juce::Graphics& g, juce::Rectangle<float> r, int position, int positions)
{
    housing(g, r, 3.0f);
    const bool lit = position > 0;
    auto cap = r.reduced(3.0f);
    if (lit)
        cap = cap.translated(0.0f, 0.8f);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.fillRoundedRectangle(cap.translated(0.6f, 1.0f), 2.5f);
    juce::ColourGradient face(Palette::knobFace.brighter(0.45f),
                              cap.getX(),
                              cap.getY(),
                              Palette::knobFace.darker(0.1f),
                              cap.getX(),
                              cap.getBottom(),
                              false);
    g.setGradientFill(face);
    g.fillRoundedRectangle(cap, 2.5f);
    const float radius = std::max(2.0f, std::min(cap.getWidth(), cap.getHeight()) * 0.16f);
    led(g, cap.getCentre(), radius, lit, litColour(position, positions));
}

} // namespace

juce::Image SwitchArt::frame(int bitmap, int w, int h, int position, int positions)
{
    const Look look = lookOf(bitmap, w, h);
    const juce::Colour under = look == Look::Vowel || look == Look::Cursor ? Palette::paper : Palette::plate;
    juce::Image art = canvas(w, h);
    const auto r = juce::Rectangle<float>(0.0f, 0.0f, float(w), float(h));
    {
        // This Graphics is scoped so painting ends before keyOver reads `art`.
        juce::Graphics g(art);
        switch (look)
        {
        // Only bitmap 3068 runs its vertical slide top-first.
        case Look::Slide: slide(g, r.reduced(0.5f), position, positions, bitmap == 3068); break;
        case Look::Push: push(g, r.reduced(0.5f), position, positions); break;
        case Look::SmallButton:
        {
            housing(g, r.reduced(0.5f), 2.0f);
            led(g, r.getCentre(), 2.5f, position > 0, Palette::led);
            break;
        }
        case Look::Lamp:
        {
            // The housing disc is 5 px wider than the LED's diameter.
            const float radius = std::min(w, h) / 2.0f - 3.0f;
            g.setColour(Palette::housing);
            g.fillEllipse(juce::Rectangle<float>(radius * 2.0f + 5.0f, radius * 2.0f + 5.0f).withCentre(r.getCentre()));
            led(g, r.getCentre(), radius, position > 0, Palette::ledHot);
            break;
        }
        case Look::Legend:
        {
            housing(g, r.reduced(0.5f), 3.0f);
            const auto face = r.reduced(2.5f);
            g.setColour(Palette::knobFace.brighter(0.15f));
            g.fillRoundedRectangle(face, 2.0f);
            // The state shows as a 2.5 px strip along the bottom of the face. The words are
            // printed above it after keying.
            if (position > 0)
            {
                g.setColour(litColour(position, positions));
                g.fillRoundedRectangle(face.withTrimmedTop(face.getHeight() - 2.5f).reduced(2.0f, 0.0f), 1.0f);
            }
            else
            {
                g.setColour(Palette::ledOff);
                g.fillRoundedRectangle(face.withTrimmedTop(face.getHeight() - 2.5f).reduced(2.0f, 0.0f), 1.0f);
            }
            break;
        }
        case Look::Vowel:
        {
            const auto disc = r.reduced(0.5f);
            g.setColour(Palette::ink);
            g.fillEllipse(disc);
            g.setColour(position > 0 ? Palette::arc : juce::Colours::white.withAlpha(0.25f));
            g.drawEllipse(disc.reduced(0.7f), position > 0 ? 1.2f : 0.8f);
            break;
        }
        case Look::Cursor:
        {
            g.setColour(Palette::ink);
            g.drawEllipse(r.reduced(2.0f), 2.0f);
            g.drawLine(r.getCentreX(), 0.0f, r.getCentreX(), float(h), 1.5f);
            g.drawLine(0.0f, r.getCentreY(), float(w), r.getCentreY(), 1.5f);
            break;
        }
        case Look::Loop:
        {
            housing(g, r.reduced(0.5f), 3.0f);
            const juce::Colour c = position > 0 ? Palette::track(trackOf(bitmap)) : Palette::labelDim.darker(0.5f);
            juce::Path loop;
            const auto box = r.reduced(4.5f, 3.5f);
            // The arc leaves a 0.3 rad gap on either side of its start, with an arrowhead at the
            // top centre.
            loop.addCentredArc(box.getCentreX(),
                               box.getCentreY(),
                               box.getWidth() / 2.0f,
                               box.getHeight() / 2.0f,
                               0.0f,
                               0.3f,
                               2.0f * kPi - 0.3f,
                               true);
            g.setColour(c);
            g.strokePath(loop, juce::PathStrokeType(1.4f));
            juce::Path head;
            const float hx = box.getCentreX() + 1.5f, hy = box.getY();
            head.addTriangle(hx - 2.5f, hy - 2.0f, hx + 1.0f, hy, hx - 2.5f, hy + 2.0f);
            g.fillPath(head);
            break;
        }
        case Look::TrackDot:
            led(g, r.getCentre(), std::min(w, h) / 2.0f - 1.5f, position > 0, Palette::track(trackOf(bitmap)));
            break;
        case Look::TrackState:
        {
            housing(g, r.reduced(0.5f), 3.0f);
            g.setColour(position > 0 ? Palette::track(trackOf(bitmap)) : Palette::ledOff);
            g.fillEllipse(juce::Rectangle<float>(5.0f, 5.0f).withCentre(r.getCentre()));
            break;
        }
        }
    }
    juce::Image keyed = keyOver(art, under);
    // Words go on after keying: they lie inside the shape, over known colours.
    if (look == Look::Vowel)
    {
        const char* vowels = "AEIOU";
        // Ids 8000–8004 index "AEIOU" in order, so 8002 prints I.
        Words words{juce::String::charToString(vowels[bitmap - 8000]),
                    TextStyle::Label,
                    r.translated(0.0f, 0.0f),
                    juce::Justification::centred,
                    position > 0 ? Palette::arc : Palette::paper};
        Lettering::print(keyed, words, "vowel point " + std::to_string(bitmap));
    }
    else if (look == Look::Legend)
    {
        const juce::String legend = legendOf(bitmap);
        // This is the face minus its 2.5 px indicator strip.
        const auto face = r.reduced(3.0f).withTrimmedBottom(2.5f);
        const juce::StringArray lines = juce::StringArray::fromTokens(legend, " ", "");
        const juce::Font plain = ArtText::font(TextStyle::Plain);
        // Two lines where the button is tall enough for them, else one line narrowed to fit.
        const bool twoLines =
            lines.size() > 1 && face.getHeight() >= 16.0f && ArtText::width(legend, plain) > face.getWidth() - 2.0f;
        // When the legend is split, each space-separated word gets its own row, so a three-word
        // legend takes three rows.
        const int count = twoLines ? lines.size() : 1;
        for (int i = 0; i < count; ++i)
        {
            const juce::String text = twoLines ? lines[i] : legend;
            // For example, with 28 px of room, a 27.6 px word gives a natural width of 30 and a
            // scale of 0.933, clamped to 0.92. A 36.8 px word gives 40, which is clamped to 0.7.
            const float natural = ArtText::width(text, plain) / 0.92f;
            const float fit = juce::jlimit(0.7f, 0.92f, (face.getWidth() - 2.0f) / std::max(1.0f, natural));
            const float rowHeight = face.getHeight() / count;
            Words words{text,
                        TextStyle::Plain,
                        face.withHeight(rowHeight).translated(0.0f, rowHeight * i),
                        juce::Justification::centred,
                        Palette::label,
                        0.0f,
                        fit};
            // The last argument is the colour the face was filled with.
            Lettering::print(keyed, words, "legend " + std::to_string(bitmap), Palette::knobFace.brighter(0.15f));
        }
    }
    return keyed;
}

bool SwitchArt::carriesLegend(int bitmap)
{
    static const int legends[] = {
        3047, 3048, 3049, 3078, 3079,                   // keyboard panel: glide, release, legato, pedals
        2018, 2019, 2020, 3018, 3019, 3020, 3021, 3022, // mixer: on
        2026, 2027, 2028, 3027, 3028, 3029,             // filter: modulation and keyboard follow
    };
    for (int id : legends)
        if (id == bitmap)
            return true;
    return false;
}

juce::Image SwitchArt::strip(int bitmap, int width, int height, int frames, bool reversed)
{
    return art::strip(width, height, frames, [&](int k) {
        // For example, with 3 frames, k = 0 shows position 2. The number of positions always
        // equals frames.
        const int position = reversed ? frames - 1 - k : k;
        return frame(bitmap, width, height, position, frames);
    });
}

// The cap is drawn only in the capWidth × capHeight rectangle at the canvas's top left, and then
// keyed over the plate.
juce::Image SwitchArt::sliderHandle(int width, int height, int capWidth, int capHeight)
{
    juce::Image art = canvas(width, height);
    {
        juce::Graphics g(art);
        const auto cap = juce::Rectangle<float>(0.0f, 0.0f, float(capWidth), float(capHeight));
        switchCap(g, cap.reduced(0.3f), 1.5f);
        g.setColour(Palette::arc);
        g.fillRect(cap.getX() + 2.0f, cap.getCentreY() - 0.5f, cap.getWidth() - 4.0f, 1.2f);
    }
    return keyOver(art, Palette::plate);
}

juce::Image SwitchArt::vowelPad(int width, int height, int frames)
{
    // Frame 0 is plain paper, and every later frame tints it 18% toward the arc colour.
    return art::strip(width, height, frames, [&](int k) {
        juce::Image image = canvas(width, height, Palette::recess);
        juce::Graphics g(image);
        const auto r = juce::Rectangle<float>(0.0f, 0.0f, float(width), float(height));
        const juce::Colour paper = k == 0 ? Palette::paper : Palette::paper.interpolatedWith(Palette::arc, 0.18f);
        g.setColour(paper);
        g.fillRect(r.reduced(1.0f));
        g.setColour(Palette::paperGrid);
        for (int i = 1; i < 10; ++i)
        {
            // Nine grid lines sit at tenths of the width and height. Rounding and then adding 0.5
            // centres each 1 px line on a pixel so it stays sharp.
            const float x = 1.0f + (width - 2.0f) * i / 10.0f;
            const float y = 1.0f + (height - 2.0f) * i / 10.0f;
            g.drawLine(std::round(x) + 0.5f, 1.0f, std::round(x) + 0.5f, height - 1.0f, 1.0f);
            g.drawLine(1.0f, std::round(y) + 0.5f, width - 1.0f, std::round(y) + 0.5f, 1.0f);
        }
        g.setColour(Palette::paperAxis);
        g.drawLine(std::round(width / 2.0f) + 0.5f, 1.0f, std::round(width / 2.0f) + 0.5f, height - 1.0f, 1.0f);
        g.drawLine(1.0f, std::round(height / 2.0f) + 0.5f, width - 1.0f, std::round(height / 2.0f) + 0.5f, 1.0f);
        g.setColour(juce::Colours::black.withAlpha(0.35f));
        g.drawRect(r.reduced(1.0f), 1.0f);
        return image;
    });
}

} // namespace tarn::art
