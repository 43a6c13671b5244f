/*
 * Builds the full-window background image for each page. background paints the surface and the top
 * bar strip, then controlPanel and keyboardPanel, into one 1016 by 743 canvas. Both panels lay out
 * their marks through plan, which turns a PanelPlan into plates, header bands, grooves, screws,
 * screen windows, matrix arrows, captions and control names. Inside plan the order matters:
 * everything that can keep a name away is drawn or recorded before names are placed, and a last
 * pass repaints plain plate under the controls that carry pictures of their own.
 */
#include "resources/panels/PanelArt.h"

#include "resources/controls/SwitchArt.h"
#include "resources/drawing/Lettering.h"
#include "resources/drawing/Shapes.h"
#include "resources/drawing/Surfaces.h"
#include "resources/panels/TopBarArt.h"
#include "uidata/rows/ChoiceListRows.h"
#include "uidata/rows/KnobImageRows.h"
#include "uidata/rows/SliderImageRows.h"
#include "uidata/rows/SwitchImageRows.h"

#include <cmath>

namespace tarn::art {

namespace {

// True when box lies wholly inside some plate shrunk by 2 pixels. With no plates it is always
// false, so no name can be placed.
bool fitsPlates(const std::vector<juce::Rectangle<int>>& plates, juce::Rectangle<float> box)
{
    for (const auto& p : plates)
        if (p.toFloat().reduced(2.0f).contains(box))
            return true;
    return false;
}

// True when box overlaps any rectangle in areas; an empty list blocks nothing.
bool hits(const std::vector<juce::Rectangle<float>>& areas, juce::Rectangle<float> box)
{
    for (const auto& a : areas)
        if (a.intersects(box))
            return true;
    return false;
}

// Where a label may go around its control, best first. `gaps` are the
// distances below the control tried first; a nudge, when given, goes first.
std::vector<Words> candidates(const juce::String& text, juce::Rectangle<int> c, const std::vector<float>& gaps,
                              const LabelNudge* nudge)
{
    // Every candidate is a 90 by 9 box. They come in this order: the nudge at gaps 2, 1 and 0;
    // below the control for each gap in gaps at each shift; above at gaps 2, 1 and 0; then right
    // and left at five vertical shifts. With kGaps that makes 3 + 21 + 21 + 10 = 55 options with a
    // nudge and 52 without. The caller takes the first that fits, so earlier options are
    // preferred.
    std::vector<Words> out;
    const float cx = c.toFloat().getCentreX(), cy = c.toFloat().getCentreY();
    const juce::Colour ink = Palette::label;
    // For a control at x 100 that is 20 wide, cx is 110, and a shift of 3 puts the box from 68 to
    // 158, centred 3 pixels right of the control.
    auto below = [&](float gap, float s) {
        out.push_back({text,
                       TextStyle::Label,
                       {cx - 45.0f + s, c.getBottom() + gap, 90.0f, 9.0f},
                       juce::Justification::centred,
                       ink});
    };
    // Puts the box's bottom edge gap pixels above the control's top.
    auto above = [&](float gap, float s) {
        out.push_back({text,
                       TextStyle::Label,
                       {cx - 45.0f + s, c.getY() - gap - 9.0f, 90.0f, 9.0f},
                       juce::Justification::centred,
                       ink});
    };
    // A nudge only moves its placements to the front. The usual ones still follow, so a nudged
    // name can land elsewhere.
    if (nudge != nullptr)
    {
        for (float gap : {2.0f, 1.0f, 0.0f})
        {
            if (nudge->above)
                above(gap, float(nudge->dx));
            else
                below(gap, float(nudge->dx));
        }
    }
    const float shifts[] = {0, 3, -3, 6, -6, 10, -10};
    for (float gap : gaps)
        for (float s : shifts)
            below(gap, s);
    for (float gap : {2.0f, 1.0f, 0.0f})
        for (float s : shifts)
            above(gap, s);
    for (float s : {0.0f, 3.0f, -3.0f, 6.0f, -6.0f})
    {
        // Side placements keep 3 pixels clear of the control. They are left aligned on the right
        // and right aligned on the left, so the text hugs the control on either side.
        out.push_back({text,
                       TextStyle::Label,
                       {c.getRight() + 3.0f, cy - 4.5f + s, 90.0f, 9.0f},
                       juce::Justification::centredLeft,
                       ink});
        out.push_back({text,
                       TextStyle::Label,
                       {c.getX() - 93.0f, cy - 4.5f + s, 90.0f, 9.0f},
                       juce::Justification::centredRight,
                       ink});
    }
    return out;
}

// A selector knob prints its position legends down to its lower corners:
// its name keeps further below them.
bool isSelector(const PanelControlRow& row)
{
    // row.image must be a valid index into kKnobImageRows. Any knob strip with fewer than 64
    // frames counts as a selector.
    return row.kind == ControlKind::Knob && kKnobImageRows[row.image].frameCount < 64;
}

// Returns the first nudge for the row's parameter. The pointer aims into p.nudges and stays valid
// as long as p does.
const LabelNudge* nudgeOf(const PanelPlan& p, const PanelControlRow& row)
{
    for (const auto& n : p.nudges)
        if (n.parameter == row.parameter)
            return &n;
    return nullptr;
}

void sliderSlot(juce::Graphics& g, juce::Rectangle<int> r, const SliderImageRow& s)
{
    // The slot runs down the middle of the handle's horizontal span in the slider image, 3 pixels
    // in from the top and the bottom.
    const float x = r.getX() + s.handleLeft + (s.handleRight - s.handleLeft) / 2.0f;
    g.setColour(Palette::recess);
    g.fillRoundedRectangle(x - 2.0f, r.getY() + 3.0f, 4.0f, r.getHeight() - 6.0f, 2.0f);
    g.setColour(Palette::plateLight);
    g.drawLine(x + 2.5f, r.getY() + 4.0f, x + 2.5f, r.getBottom() - 4.0f, 0.8f);
    g.setColour(Palette::labelDim);
    for (int k = 0; k < s.steps; ++k)
    {
        // k = 0 lands at position travel and k = steps - 1 at 0. With 5 steps and a travel of 80
        // the positions are 80, 60, 40, 20 and 0.
        const int position = int((1.0 - double(k) / (s.steps - 1)) * s.travel);
        // Each tick sits at the handle's vertical centre for that position and is drawn as a short
        // stroke inside both edges.
        const float y = r.getY() + position + s.handleTop + (s.handleBottom - s.handleTop) / 2.0f;
        g.drawLine(float(r.getX()) + 0.5f, y, float(r.getX()) + 3.0f, y, 1.0f);
        g.drawLine(float(r.getRight()) - 3.0f, y, float(r.getRight()) - 0.5f, y, 1.0f);
    }
}

void curveScreen(juce::Graphics& g, juce::Rectangle<int> r)
{
    g.setColour(Palette::lcdBezel);
    g.fillRect(r.expanded(2));
    g.setColour(juce::Colour(0xff2a2d30));
    g.fillRect(r);
    g.setColour(juce::Colour(0xff121315));
    for (int i = 1; i < 8; ++i)
    {
        // Integer division places the seven columns at eighths. For a width of 160 they fall at
        // 20, 40 and so on up to 140, and the 0.5 centres each 1 pixel line on a pixel column.
        const float x = float(r.getX() + r.getWidth() * i / 8) + 0.5f;
        g.drawLine(x, float(r.getY()), x, float(r.getBottom()), 1.0f);
    }
    for (int i = 1; i < 4; ++i)
    {
        const float y = float(r.getY() + r.getHeight() * i / 4) + 0.5f;
        g.drawLine(float(r.getX()), y, float(r.getRight()), y, 1.0f);
    }
}

} // namespace

juce::Image PanelArt::background(int page, const Skin& skin)
{
    // The height 743 is kKeyboardPanelY 464 plus the keyboard panel's 279 rows, and 464 is
    // kControlPanelY 31 plus kControlPanelHeight 433.
    juce::Image image = canvas(1016, 743, skin.frame);
    fillSurface(image, image.getBounds(), skin);
    {
        // The top bar strip goes over the surface. The scope ends this Graphics before
        // controlPanel starts drawing into the image.
        juce::Graphics g(image);
        g.drawImageAt(TopBarArt::barBackground(), 0, 0);
    }
    controlPanel(image, page, skin);
    keyboardPanel(image, skin);
    return toRgb(image);
}

void PanelArt::controlPanel(juce::Image& image, int page, const Skin& skin)
{
    const int top = kControlPanelY;
    {
        juce::Graphics g(image);
        g.setColour(Palette::recess);
        g.fillRect(8, top, 1000, kControlPanelHeight);
    }
    // Page 0 is named 1000 + offset and every other page 1001 + offset. The name tags lettering
    // calls and the reports of names that found no room.
    const std::string name = "background " + std::to_string((page ? 1001 : 1000) + skin.offset);
    if (page == 0)
    {
        // The lid covers panel rows 3 to 136 and the band rows 140 to 183, both above the closed
        // plan's plate at 187.
        lid(image, {8, top + 3, 1000, 134}, skin);
        foldBand(image, {10, top + 140, 997, 44}, false, skin);
        plan(image, PanelPlan::closedPanel(), {0, top}, skin, name);
    }
    else
    {
        // On the open page the band sits between the upper plate, which ends at 161, and the lower
        // one, which starts at 215.
        foldBand(image, {10, top + 164, 997, 48}, true, skin);
        plan(image, PanelPlan::openPanel(), {0, top}, skin, name);
    }
    // The rail under both pages, the same in each.
    fillSurface(image, {8, top + kRailTop, 1000, kControlPanelHeight - kRailTop}, skin);
    // The fill above covers everything plan drew from panel row 400 down. Both plans' lowest
    // plates end at row 398, so the plates themselves stay whole.
    juce::Graphics g(image);
    groove(g, {8.0f, float(top + kRailTop) + 0.5f}, {1008.0f, float(top + kRailTop) + 0.5f});
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    // A shadow along the panel's last two rows.
    g.fillRect(8, top + kControlPanelHeight - 2, 1000, 2);
    for (float x : {20.0f, 996.0f})
        screw(g, {x, float(top + kRailTop + 16)}, 0.6f);
}

void PanelArt::lid(juce::Image& image, juce::Rectangle<int> area, const Skin& skin)
{
    fillSurface(image, area, skin);
    juce::Graphics g(image);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.drawRect(area, 1);
    for (auto corner : {area.getTopLeft(), area.getTopRight(), area.getBottomLeft(), area.getBottomRight()})
    {
        // Each screw sits 10 pixels in from its corner, with the sign set by which edge the corner
        // lies on. The turn grows with x, so the left and right slots differ.
        const float sx = corner.x == area.getX() ? 10.0f : -10.0f;
        const float sy = corner.y == area.getY() ? 10.0f : -10.0f;
        screw(g, {corner.x + sx, corner.y + sy}, 0.4f + corner.x * 0.01f);
    }
    // A nameplate in the middle of the lid.
    const juce::Rectangle<int> plate(area.getCentreX() - 190, area.getCentreY() - 34, 380, 68);
    // The plate is 380 by 68 and centred on the lid. Its shadow is the same shape moved by 1.5 and
    // 2.
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.fillRoundedRectangle(plate.toFloat().translated(1.5f, 2.0f), 5.0f);
    g.setColour(skin.header);
    g.fillRoundedRectangle(plate.toFloat(), 5.0f);
    g.setColour(skin.accent);
    g.drawRoundedRectangle(plate.toFloat().reduced(3.5f), 3.5f, 1.0f);
    // The wordmark takes the plate minus 6 rows at the top and 22 at the bottom, which leaves 40
    // rows.
    wordmark(image, plate.withTrimmedBottom(22).withTrimmedTop(6), skin, 26.0f, "background lid");
    // The caption strip starts 24 rows above the plate's bottom and drops the last 8, leaving 16
    // rows under the wordmark.
    Lettering::print(image,
                     {"THREE-OSCILLATOR POLYPHONIC SYNTHESIZER",
                      TextStyle::Caption,
                      plate.toFloat().withTrimmedTop(plate.getHeight() - 24.0f).withTrimmedBottom(8.0f),
                      juce::Justification::centred,
                      skin.title},
                     "background lid");
}

void PanelArt::wordmark(juce::Image& image, juce::Rectangle<int> area, const Skin& skin, float cap,
                        const std::string& name)
{
    // "Tarn" in the light title colour, "V2" in the skin's title colour.
    const juce::Font font = ArtText::font(TextStyle::Wordmark, cap);
    // Both words are centred as one. With cap 26 the gap is 9.1, and left is the area's centre
    // minus half of (width of Tarn + gap + width of V2). Each word's box is 2 pixels wider than
    // the word.
    const float gap = cap * 0.35f;
    const float wTarn = ArtText::width("Tarn", font), wV2 = ArtText::width("V2", font);
    const float left = area.toFloat().getCentreX() - (wTarn + gap + wV2) / 2.0f;
    const auto box = area.toFloat();
    Lettering::print(image,
                     {"Tarn",
                      TextStyle::Wordmark,
                      box.withX(left).withWidth(wTarn + 2.0f),
                      juce::Justification::centredLeft,
                      juce::Colour(0xfff3eee4),
                      cap},
                     name);
    Lettering::print(image,
                     {"V2",
                      TextStyle::Wordmark,
                      box.withX(left + wTarn + gap).withWidth(wV2 + 2.0f),
                      juce::Justification::centredLeft,
                      skin.title,
                      cap},
                     name);
}

void PanelArt::foldBand(juce::Image& image, juce::Rectangle<int> band, bool open, const Skin& skin)
{
    juce::Graphics g(image);
    const auto r = band.toFloat();
    g.setColour(Palette::recess.darker(0.3f));
    g.fillRect(r);
    // The hinge: a long barrel in knuckles, across the band.
    const float cy = r.getCentreY();
    // The barrel is inset 40 pixels from each end and is 10 tall. On the 997 wide band it is 917
    // wide, so each of the 15 knuckles gets about 61.1 pixels and is drawn 59.1 wide, with 1 pixel
    // clear on either side.
    const auto barrel = juce::Rectangle<float>(r.getX() + 40.0f, cy - 5.0f, r.getWidth() - 80.0f, 10.0f);
    const int knuckles = 15;
    for (int i = 0; i < knuckles; ++i)
    {
        const float w = barrel.getWidth() / knuckles;
        const auto k =
            juce::Rectangle<float>(barrel.getX() + i * w + 1.0f, barrel.getY(), w - 2.0f, barrel.getHeight());
        // A vertical gradient with a bright stop at 0.35 rounds each knuckle.
        juce::ColourGradient metal(
            juce::Colour(0xffa9a7a1), 0.0f, k.getY(), juce::Colour(0xff3e3d3a), 0.0f, k.getBottom(), false);
        metal.addColour(0.35, juce::Colour(0xffd6d3cc));
        g.setGradientFill(metal);
        g.fillRoundedRectangle(k, 2.5f);
    }
    // Chevrons at both ends and beside the caption show where to press.
    auto chevron = [&](float x) {
        juce::Path p;
        for (int i = 0; i < 2; ++i)
        {
            // Draws two chevrons 6 pixels apart. On the open page d is 4, which puts the apex 2
            // below the arm ends so the chevrons point down; on the closed page the sign flips and
            // they point up.
            const float y = cy + (open ? -6.0f + i * 6.0f : 6.0f - i * 6.0f);
            const float d = open ? 4.0f : -4.0f;
            p.startNewSubPath(x - 7.0f, y - d / 2.0f);
            p.lineTo(x, y + d / 2.0f);
            p.lineTo(x + 7.0f, y - d / 2.0f);
        }
        g.setColour(skin.accent);
        g.strokePath(p, juce::PathStrokeType(2.0f));
    };
    chevron(r.getX() + 20.0f);
    chevron(r.getRight() - 20.0f);
    const juce::String caption = open ? "CLOSE PANEL" : "OPEN PANEL";
    // A 118 by 16 tag centred on the band holds the caption, with a chevron 14 pixels beyond each
    // end.
    const auto tag = juce::Rectangle<float>(118.0f, 16.0f).withCentre(r.getCentre());
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.fillRoundedRectangle(tag.translated(1.0f, 1.0f), 3.0f);
    g.setColour(skin.header);
    g.fillRoundedRectangle(tag, 3.0f);
    chevron(tag.getX() - 14.0f);
    chevron(tag.getRight() + 14.0f);
    Lettering::print(image, {caption, TextStyle::Title, tag, juce::Justification::centred, skin.title}, "fold band");
}

void PanelArt::plan(juce::Image& image, const PanelPlan& p, juce::Point<int> origin, const Skin& skin,
                    const std::string& name)
{
    // at moves panel coordinates into the image by origin, and every rectangle taken from p passes
    // through it.
    const auto at = [&](juce::Rectangle<int> r) { return r.translated(origin.x, origin.y); };
    std::vector<juce::Rectangle<int>> plates;
    for (const auto& plate : p.plates)
        plates.push_back(at(plate));

    // Fold buttons and hit zones are left out, so they never break dividers, block screws or keep
    // names away.
    std::vector<juce::Rectangle<float>> controls;
    for (int i = 0; i < p.rowCount; ++i)
    {
        const auto& row = p.rows[i];
        if (row.kind == ControlKind::FoldButton || row.kind == ControlKind::HitZone)
            continue;
        controls.push_back(at(PanelPlan::bounds(row)).toFloat());
    }

    {
        // The header text is printed after this scope ends, so it lands on top of the filled
        // bands.
        juce::Graphics g(image);
        for (const auto& plate : plates)
            raisedPlate(g, plate.toFloat(), Palette::plate, 4.0f);
        // Header bands.
        for (const auto& h : p.headers)
        {
            const juce::Rectangle<int> band = at({h.left, h.top, h.right - h.left, PanelPlan::kHeaderHeight});
            g.setColour(skin.header);
            // The band is filled inset 2 across and 1 down, with a 1 pixel accent line on its last
            // row.
            g.fillRect(band.reduced(2, 1));
            g.setColour(skin.accent.withAlpha(0.8f));
            g.fillRect(band.getX() + 2, band.getBottom() - 1, band.getWidth() - 4, 1);
        }
    }
    for (const auto& h : p.headers)
    {
        const juce::Rectangle<int> band = at({h.left, h.top, h.right - h.left, PanelPlan::kHeaderHeight});
        Lettering::print(image,
                         {h.title,
                          TextStyle::Title,
                          band.toFloat().withTrimmedBottom(1.0f),
                          juce::Justification::centred,
                          skin.title},
                         name);
    }

    {
        juce::Graphics g(image);
        // Dividers: grooves from the header down, broken where a control stands.
        auto verticalGroove = [&](int x, int y1, int y2) {
            // Scans y1 to y2 inclusive and remembers where the current free run started. At y2
            // free is forced false, so the last run is always closed. Runs of 3 rows or fewer are
            // dropped. For example, with a knob covering rows 250 to 289, a divider from 201 to
            // 396 is drawn as 201 to 250 and 290 to 396.
            int start = -1;
            for (int y = y1; y <= y2; ++y)
            {
                // The probe is 3 pixels wide around the groove, so a control that only touches its
                // side still breaks it.
                const juce::Rectangle<float> probe(float(x) - 1.0f, float(y), 3.0f, 1.0f);
                const bool free = y < y2 && !hits(controls, probe);
                if (free && start < 0)
                    start = y;
                if (!free && start >= 0)
                {
                    if (y - start > 3)
                        groove(g, {float(x) + 0.5f, float(start)}, {float(x) + 0.5f, float(y)});
                    start = -1;
                }
            }
        };
        for (const auto& l : p.grooves)
        {
            // A line whose start and end x are equal counts as vertical and breaks around
            // controls. Every other line is drawn whole.
            if (l.getStartX() == l.getEndX())
                verticalGroove(l.getStartX() + origin.x, l.getStartY() + origin.y, l.getEndY() + origin.y);
            else
                groove(g,
                       {float(l.getStartX() + origin.x), float(l.getStartY() + origin.y) + 0.5f},
                       {float(l.getEndX() + origin.x), float(l.getEndY() + origin.y) + 0.5f});
        }
        // Screws in the plates' corners where nothing stands.
        for (const auto& plate : plates)
        {
            // Each screw needs its 10 by 10 square clear of every control and header band;
            // otherwise that corner stays bare.
            for (auto c : {juce::Point<float>(plate.getX() + 7.0f, plate.getY() + 7.0f),
                           juce::Point<float>(plate.getRight() - 8.0f, plate.getY() + 7.0f),
                           juce::Point<float>(plate.getX() + 7.0f, plate.getBottom() - 8.0f),
                           juce::Point<float>(plate.getRight() - 8.0f, plate.getBottom() - 8.0f)})
            {
                const auto area = juce::Rectangle<float>(10.0f, 10.0f).withCentre(c);
                bool clear = !hits(controls, area);
                for (const auto& h : p.headers)
                    if (at({h.left, h.top, h.right - h.left, PanelPlan::kHeaderHeight}).toFloat().intersects(area))
                        clear = false;
                if (clear)
                    screw(g, c, 0.3f + c.x * 0.013f);
            }
        }
        // Windows, slots and screens under the controls that have no picture of their own.
        for (int i = 0; i < p.rowCount; ++i)
        {
            const auto& row = p.rows[i];
            const auto r = at(PanelPlan::bounds(row));
            // Choices get an LCD window, sliders a slot, curve views a grid screen and formant
            // grids a 2 pixel bezel; other kinds draw nothing here.
            switch (row.kind)
            {
            case ControlKind::Choice: lcdWindow(g, r); break;
            case ControlKind::Slider: sliderSlot(g, r, kSliderImageRows[row.image]); break;
            case ControlKind::CurveView: curveScreen(g, r); break;
            case ControlKind::FormantGrid:
                g.setColour(Palette::lcdBezel);
                g.fillRect(r.expanded(2));
                break;
            default: break;
            }
        }
        // The matrix's routes: an arrow from each source through its amount knob to its destination.
        for (int i = 0; i < p.rowCount; ++i)
        {
            const auto& row = p.rows[i];
            // A source is a choice with image 0. Its destination is a choice with image 1 at the
            // same row y, to its right and less than 100 pixels away.
            if (row.kind != ControlKind::Choice || row.image != 0)
                continue;
            for (int j = 0; j < p.rowCount; ++j)
            {
                const auto& d = p.rows[j];
                if (d.kind == ControlKind::Choice && d.image == 1 && d.y == row.y && d.x > row.x && d.x - row.x < 100)
                {
                    const auto a = at(PanelPlan::bounds(row)), b = at(PanelPlan::bounds(d));
                    const float y = a.toFloat().getCentreY();
                    g.setColour(Palette::labelDim);
                    // The line stops 4 pixels short of the destination, and the triangle's tip
                    // reaches to 2 pixels short of it.
                    g.drawLine(float(a.getRight() + 2), y, float(b.getX() - 4), y, 1.0f);
                    juce::Path head;
                    head.addTriangle(
                        float(b.getX() - 2), y, float(b.getX() - 6), y - 3.0f, float(b.getX() - 6), y + 3.0f);
                    g.fillPath(head);
                }
            }
        }
    }

    // Group captions with their brackets.
    std::vector<juce::Rectangle<float>> taken;
    for (const auto& c : p.captions)
    {
        // Each caption box spans left to right and is 9 tall around centreY; ink is the bounds of
        // the text's actual outline.
        const juce::Rectangle<float> span(
            float(c.left + origin.x), float(c.centreY + origin.y) - 4.5f, float(c.right - c.left), 9.0f);
        Words words{c.text, TextStyle::Caption, span, juce::Justification::centred, Palette::labelDim};
        const auto ink = Lettering::outline(words).getBounds();
        {
            juce::Graphics g(image);
            g.setColour(Palette::labelDim.darker(0.3f));
            const float y = std::round(span.getCentreY()) + 0.5f;
            // Brackets are drawn only when more than 6 pixels lie between the span's left edge and
            // the text. They are a line out from each side of the text, with a 3 pixel tick down
            // at each end.
            if (ink.getX() - span.getX() > 6.0f)
            {
                g.drawLine(span.getX() + 1.0f, y, ink.getX() - 3.0f, y, 1.0f);
                g.drawLine(span.getRight() - 1.0f, y, ink.getRight() + 3.0f, y, 1.0f);
                g.drawLine(span.getX() + 1.0f, y, span.getX() + 1.0f, y + 3.0f, 1.0f);
                g.drawLine(span.getRight() - 1.0f, y, span.getRight() - 1.0f, y + 3.0f, 1.0f);
            }
        }
        Lettering::print(image, words, name);
        // The caption's ink plus 2 pixels is reserved so that names keep clear of it.
        taken.push_back(ink.expanded(2.0f));
    }

    // Control names, each where it fits best: clear of controls, headers and
    // the dividers between sections, and kLabelClearance away from each other.
    constexpr float kLabelClearance = 3.0f;
    // blocked holds the controls and the header bands, which no name may overlap.
    std::vector<juce::Rectangle<float>> blocked = controls;
    for (const auto& h : p.headers)
        blocked.push_back(at({h.left, h.top, h.right - h.left, PanelPlan::kHeaderHeight}).toFloat());
    // A name crosses a divider only where it has no room on either side.
    std::vector<juce::Rectangle<float>> dividers;
    // Only vertical grooves become 2 pixel wide divider strips, so names may overlap horizontal
    // ones.
    for (const auto& l : p.grooves)
        if (l.getStartX() == l.getEndX())
            dividers.push_back(at({l.getStartX(), l.getStartY(), 2, l.getEndY() - l.getStartY()}).toFloat());
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> done;
    for (int i = 0; i < p.rowCount; ++i)
    {
        const auto& row = p.rows[i];
        if (row.label == nullptr)
            continue;
        // A switch for whose bitmap carriesLegend reports true gets no printed name.
        if (row.kind == ControlKind::Switch && SwitchArt::carriesLegend(kSwitchImageRows[row.image].bitmap))
            continue;
        const auto r = at(PanelPlan::bounds(row));
        // Rows with the same label and the same rectangle are printed once.
        bool repeated = false;
        for (const auto& d : done)
            repeated = repeated || (d.first == row.label && d.second == r);
        if (repeated)
            continue;
        done.emplace_back(row.label, r);
        bool placed = false;
        static const std::vector<float> kSelectorGaps = {4.0f, 3.0f, 2.0f, 1.0f, 0.0f};
        static const std::vector<float> kGaps = {2.0f, 1.0f, 0.0f};
        // Selectors try gaps down to 4 pixels below before trying above; other controls try down
        // to 2.
        const std::vector<float>& gaps = isSelector(row) ? kSelectorGaps : kGaps;
        const auto options = candidates(row.label, r, gaps, nudgeOf(p, row));
        // The first pass also wants a place clear of dividers. Only when none fits does the second
        // pass allow crossing one.
        for (bool clearOfDividers : {true, false})
        {
            for (const auto& words : options)
            {
                const auto ink = Lettering::outline(words).getBounds();
                // A place must lie inside a plate, overlap no control or header, and stay
                // kLabelClearance from every earlier name. Captions were reserved 2 pixels larger,
                // so names keep 5 pixels from them.
                if (!fitsPlates(plates, ink) || hits(blocked, ink) || hits(taken, ink.expanded(kLabelClearance)))
                    continue;
                if (clearOfDividers && hits(dividers, ink))
                    continue;
                Lettering::print(image, words, name);
                // Only the name's own ink is recorded, and later names test it against their
                // expanded boxes.
                taken.push_back(ink);
                placed = true;
                break;
            }
            if (placed)
                break;
        }
        // A name that found no place is reported and left out of the image.
        if (!placed)
            Lettering::report(name + ": no room for the label \"" + std::string(row.label) + "\"");
    }

    // Under every control the plate is flat, whatever was drawn near it.
    juce::Graphics g(image);
    // Knobs, double knobs, switches, lamps and track buttons get plain plate over their whole
    // bounds, which erases grooves, screws or lettering that reached under them. Sliders, choices
    // and screens keep what was drawn for them.
    for (int i = 0; i < p.rowCount; ++i)
    {
        const auto& row = p.rows[i];
        const auto r = at(PanelPlan::bounds(row));
        switch (row.kind)
        {
        case ControlKind::Knob:
        case ControlKind::DoubleKnob:
        case ControlKind::Switch:
        case ControlKind::Lamp:
        case ControlKind::TrackButton:
            g.setColour(Palette::plate);
            g.fillRect(r);
            break;
        default: break;
        }
    }
}

void PanelArt::keyboardPanel(juce::Image& image, const Skin& skin)
{
    const int top = kKeyboardPanelY;
    // The name carries only the skin offset, because this panel is drawn the same way for both
    // pages.
    const std::string name = "keyboard panel " + std::to_string(skin.offset);
    {
        juce::Graphics g(image);
        // Nameplate rail across the top.
        g.setColour(skin.header);
        // A 66 row rail in the header colour, with an accent line at row 64, a 2 row shadow below
        // it and screws at its vertical middle.
        g.fillRect(0, top, 1016, 66);
        g.setColour(skin.accent.withAlpha(0.8f));
        g.fillRect(0, top + 64, 1016, 1);
        g.setColour(juce::Colours::black.withAlpha(0.6f));
        g.fillRect(0, top + 65, 1016, 2);
        for (float x : {10.0f, 1006.0f})
            screw(g, {x, float(top + 33)}, 1.1f);
        // Key bed and its felt strip.
        g.setColour(Palette::keyBed);
        // The key bed runs from x 131 to the right edge over rows 67 to 278. The felt's darker 2
        // rows overlap the last row of its 5.
        g.fillRect(131, top + 67, 885, 279 - 67);
        g.setColour(Palette::felt);
        g.fillRect(133, top + 70, 860, 5);
        g.setColour(Palette::felt.darker(0.4f));
        g.fillRect(133, top + 74, 860, 2);
    }
    // The wordmark sits in the rail, from x 79 to 204.
    wordmark(image, {79, top + 5, 126, 54}, skin, 24.0f, name);
    Lettering::print(image,
                     {"THREE-OSCILLATOR POLYPHONIC SYNTHESIZER",
                      TextStyle::Caption,
                      {600.0f, float(top + 28), 390.0f, 9.0f},
                      juce::Justification::centredRight,
                      skin.title},
                     name);
    // The keyboard plan's only plate covers x 0 to 130 and rows 68 to 275, so every name on this
    // panel must fit there.
    plan(image, PanelPlan::keyboardPanel(), {0, top}, skin, name);
    // The last 8 columns, beside the key bed, get the skin surface.
    fillSurface(image, {1008, top + 67, 8, 279 - 67}, skin);
    juce::Graphics g(image);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // A shadow over the bed's bottom 13 rows, crossed by an accent line at row 268.
    g.fillRect(131, top + 266, 877, 13);
    g.setColour(skin.accent.withAlpha(0.6f));
    g.fillRect(131, top + 268, 877, 1);
}

} // namespace tarn::art
