/*
 * Composes review images from pictures that are already drawn, looked up by id in a Drawn map. The
 * contact sheet lays out every picture's frames in labelled cells, grouped by catalogue group.
 * Each page mock stacks the skin background, the top bar, sample preset texts and the first frame
 * of each control. Controls are placed from PanelPlan rows shifted down by each panel's y offset.
 * An id missing from the map is skipped, so incomplete sets still produce images.
 */
#include "resources/ReviewSheets.h"

#include "resources/drawing/ArtText.h"
#include "resources/drawing/Shapes.h"
#include "resources/panels/PanelArt.h"
#include "resources/panels/PanelPlan.h"
#include "uidata/layout/KeyboardPanelLayout.h"
#include "uidata/layout/TopBarLayout.h"
#include "uidata/pictures/KeyboardPictures.h"
#include "uidata/pictures/SkinPictures.h"
#include "uidata/rows/ButtonImageRows.h"
#include "uidata/rows/ChoiceListRows.h"
#include "uidata/rows/KnobImageRows.h"
#include "uidata/rows/SliderImageRows.h"
#include "uidata/rows/SwitchImageRows.h"

#include <algorithm>

namespace tarn::art {

namespace {

const juce::Colour kSheet(0xff5a5c60);

void caption(juce::Graphics& g, const juce::String& text, float x, float y, juce::Colour colour)
{
    g.setColour(colour);
    g.fillPath(ArtText::outline(text, ArtText::font(TextStyle::Plain, 8.0f), x, y));
}

const juce::Image* find(const ReviewSheets::Drawn& images, int id)
{
    // The pointer points into the map and stays valid only while the map lives.
    auto it = images.find(id);
    return it == images.end() ? nullptr : &it->second;
}

void frameAt(juce::Image& target, const ReviewSheets::Drawn& images, int id, int w, int h, int frame, int x, int y,
             bool keyed)
{
    const juce::Image* image = find(images, id);
    if (image == nullptr)
        return;
    // Strips stack their frames vertically, so frame 2 at height 40 is read from y 80.
    const juce::Rectangle<int> source(0, frame * h, w, h);
    if (keyed)
        drawKeyed(target, *image, x, y, source);
    else
        drawOpaque(target, *image, x, y, source);
}

void choiceText(juce::Image& target, const PanelControlRow& row, int dy)
{
    // For Choice rows, row.image indexes the choice-list table, not a bitmap id.
    const ChoiceListRow& list = kChoiceListRows[row.image];
    const char* text = nullptr;
    switch (list.items)
    {
    // Each list kind shows one fixed sample item: the sixteenth modulation source, the first
    // destination, the first quantize item or the list's own first label.
    case ChoiceItems::ModulationSources: text = kModulationSources[15].label; break;
    case ChoiceItems::ModulationDestinations:
    case ChoiceItems::ShortDestinations: text = kModulationDestinations[0].label; break;
    case ChoiceItems::Quantize: text = kQuantizeItems[0].label; break;
    case ChoiceItems::Numbered: text = list.labels[0]; break;
    }
    juce::Graphics g(target);
    // Text is drawn at 72 percent of the list's font size, so 11 becomes 7.92, with horizontal
    // scaling reset to 1.
    juce::Font f = ArtText::font(TextStyle::Plain, list.fontSize * 0.72f);
    f.setHorizontalScale(1.0f);
    // Uses the list's enabled colour, as the control would show when active.
    g.setColour(juce::Colour(list.enabled.red, list.enabled.green, list.enabled.blue));
    g.fillPath(ArtText::place(text,
                              f,
                              juce::Rectangle<int>(row.x, row.y + dy, row.width, row.height).toFloat(),
                              juce::Justification::centred));
}

void placeRows(juce::Image& target, const PanelPlan& plan, int dy, const ReviewSheets::Drawn& images)
{
    for (int i = 0; i < plan.rowCount; ++i)
    {
        const auto& row = plan.rows[i];
        const auto r = PanelPlan::bounds(row).translated(0, dy);
        switch (row.kind)
        {
        case ControlKind::Knob:
        case ControlKind::DoubleKnob:
        {
            const auto& k = kKnobImageRows[row.image];
            frameAt(target, images, k.bitmap, k.width, k.frameHeight, 0, r.getX(), r.getY(), k.transparent);
            break;
        }
        case ControlKind::Switch:
        case ControlKind::Lamp:
        {
            const auto& s = kSwitchImageRows[row.image];
            // Reversed switches show their last frame, so 3 frames gives frame 2; all others show
            // frame 0.
            const int frame = s.reversed ? s.frameCount - 1 : 0;
            frameAt(target, images, s.bitmap, s.width, s.frameHeight, frame, r.getX(), r.getY(), true);
            break;
        }
        case ControlKind::FormantGrid:
        {
            const auto& s = kSwitchImageRows[row.image];
            frameAt(target, images, s.bitmap, s.width, s.frameHeight, 0, r.getX(), r.getY(), false);
            // The five vowel markers come from the five switch rows after the grid's own row. Each
            // sits at a fractional point of a 109 by 95 area and is centred by subtracting 8: for
            // p=0, 109*0.15 gives 16, so the marker's left edge is row.x+8.
            const float points[5][2] = {{0.15f, 0.2f}, {0.75f, 0.25f}, {0.45f, 0.5f}, {0.2f, 0.8f}, {0.8f, 0.75f}};
            for (int p = 0; p < 5; ++p)
            {
                const auto& v = kSwitchImageRows[row.image + 1 + p];
                const int cx = row.x + int(109 * points[p][0]), cy = row.y + dy + int(95 * points[p][1]);
                frameAt(target, images, v.bitmap, v.width, v.frameHeight, 0, cx - 8, cy - 8, true);
            }
            break;
        }
        case ControlKind::Slider:
        {
            const auto& s = kSliderImageRows[row.image];
            // The handle is offset inside the slider's bounds by its left edge and by travel plus
            // its top edge.
            frameAt(target,
                    images,
                    s.handle,
                    s.handleWidth,
                    s.handleHeight,
                    0,
                    r.getX() + s.handleLeft,
                    r.getY() + s.travel + s.handleTop,
                    true);
            break;
        }
        case ControlKind::TrackButton:
        {
            const auto& b = kButtonImageRows[row.image];
            // The first track button is shown in frame 1 and every other one in frame 0, so the
            // mock shows one selected track.
            frameAt(target,
                    images,
                    b.frames,
                    b.width,
                    b.frameHeight,
                    row.image == kFirstTrackButton ? 1 : 0,
                    r.getX(),
                    r.getY(),
                    true);
            break;
        }
        case ControlKind::Choice: choiceText(target, row, dy); break;
        case ControlKind::Keyboard:
        {
            using K = KeyboardPictures;
            // White keys F G A B, then three octaves, then the top C; black keys over them.
            int x = r.getX();
            // This gives 4 white keys, then 3 octaves of 7, for 25 keys before the top C, each
            // placed kWhiteWidth to the right of the last.
            std::vector<int> whiteIds = {K::kFirstF, K::kG, K::kA, K::kEB};
            for (int o = 0; o < 3; ++o)
                for (int id : {K::kCF, K::kD, K::kEB, K::kCF, K::kG, K::kA, K::kEB})
                    whiteIds.push_back(id);
            for (int id : whiteIds)
            {
                frameAt(target, images, id, K::kWhiteWidth, K::kWhiteHeight, 0, x, r.getY(), true);
                x += K::kWhiteWidth;
            }
            frameAt(target, images, K::kTopC, K::kTopCWidth, K::kWhiteHeight, 0, x, r.getY(), true);
            // Black keys: by the white key to their right, with its offset.
            const int sharpsFirst[] = {19, 56, 92};
            for (int s : sharpsFirst)
                frameAt(target, images, K::kBlack, K::kBlackWidth, K::kBlackHeight, 0, r.getX() + s, r.getY(), true);
            for (int o = 0; o < 3; ++o)
            {
                // Octaves start 132 pixels in and are 231 apart. For o=1 the base is x+363, and
                // its first sharp lands at 363+33 minus kSharpOfCFOffset.
                const int base = r.getX() + 132 + o * 231;
                const int offsets[5][2] = {{33, K::kSharpOfCFOffset},
                                           {66, K::kSharpOfDAOffset},
                                           {132, K::kSharpOfCFOffset},
                                           {165, K::kSharpOfGOffset},
                                           {198, K::kSharpOfDAOffset}};
                for (const auto& o2 : offsets)
                    frameAt(target,
                            images,
                            K::kBlack,
                            K::kBlackWidth,
                            K::kBlackHeight,
                            0,
                            base + o2[0] - o2[1],
                            r.getY(),
                            true);
            }
            break;
        }
        default: break;
        }
    }
}

} // namespace

juce::Image ReviewSheets::mock(int page, int skinOffset, const Drawn& images)
{
    juce::Image out = canvas(kBackgroundWidth, kBackgroundHeight, juce::Colours::black);
    // A nonzero page selects the open background; either id is shifted by the skin offset.
    frameAt(out,
            images,
            (page ? kOpenBackground : kClosedBackground) + skinOffset,
            kBackgroundWidth,
            kBackgroundHeight,
            0,
            0,
            0,
            false);
    frameAt(out, images, kTopBarBackground, kTopBarWidth, kTopBarHeight, 0, 0, 0, false);
    for (const auto& row : kTopBarRows)
    {
        if (row.bitmap == 0)
            continue;
        // Only the row tagged kPanelTag changes with the page, showing its second bitmap on page
        // 1; rows whose first bitmap is 0 are skipped.
        const int bitmap = row.tag == topbar::kPanelTag && page ? row.secondBitmap : row.bitmap;
        frameAt(out, images, bitmap, row.right - row.left, row.bottom - row.top, 0, row.left, row.top, false);
    }
    {
        juce::Graphics g(out);
        const juce::Font small = ArtText::font(TextStyle::Plain, 8.0f);
        // Sample preset texts sit in fixed boxes. Boxes starting left of x 400 use the lighter
        // colour and are left-justified; the others are centred, and every box is inset by 3
        // pixels on each side.
        const std::pair<const char*, juce::Rectangle<float>> texts[] = {{"Factory", {81, 0, 82, 24}},
                                                                        {"Leads", {179, 0, 82, 24}},
                                                                        {"Glass Arp", {277, 0, 82, 24}},
                                                                        {"All", {481, 0, 31, 24}},
                                                                        {"8", {554, 0, 31, 24}},
                                                                        {"Last", {619, 0, 46, 24}}};
        for (const auto& [text, box] : texts)
        {
            g.setColour(box.getX() < 400 ? juce::Colour(231, 224, 214) : juce::Colour(203, 188, 169));
            g.fillPath(
                ArtText::place(text,
                               small,
                               box.reduced(3.0f, 0.0f),
                               box.getX() < 400 ? juce::Justification::centredLeft : juce::Justification::centred));
        }
    }
    // The control panel is placed first and the keyboard panel after it, each shifted by its own
    // PanelArt y offset.
    placeRows(out, page ? PanelPlan::openPanel() : PanelPlan::closedPanel(), PanelArt::kControlPanelY, images);
    placeRows(out, PanelPlan::keyboardPanel(), PanelArt::kKeyboardPanelY, images);
    return toRgb(out);
}

juce::Image ReviewSheets::contactSheet(const std::vector<Picture>& all, const Drawn& images)
{
    constexpr int kWidth = 3200, kMargin = 12, kCaption = 14;
    // Grouped as the catalogue names them, in the order they first appear; ids ascending within.
    std::vector<std::string> order;
    // Groups are ordered by first appearance in all; with the id-sorted list from build, each
    // group comes in at its lowest id.
    for (const auto& p : all)
        if (std::find(order.begin(), order.end(), p.group) == order.end())
            order.push_back(p.group);
    std::vector<Picture> pictures = all;
    // Comparing each group's position in order sorts by group, and stable_sort keeps the incoming
    // id order inside each group.
    std::stable_sort(pictures.begin(), pictures.end(), [&](const Picture& a, const Picture& b) {
        return std::find(order.begin(), order.end(), a.group) < std::find(order.begin(), order.end(), b.group);
    });
    struct Cell
    {
        const Picture* picture;
        int x, y, w, h, perRow;
    };
    std::vector<Cell> cells;
    int x = kMargin, y = kMargin, shelf = 0;
    std::string group;
    for (const auto& p : pictures)
    {
        // Frames per row are capped by a third of the sheet width: width 50 with 128 frames gives
        // 1066/52=20 per row, and 7 rows.
        const int perRow = std::max(1, std::min(p.frames, (kWidth / 3) / std::max(1, p.width + 2)));
        const int rows = (p.frames + perRow - 1) / perRow;
        // Cells are at least 120 wide so captions fit, and the height includes the caption band.
        const int w = std::max(perRow * (p.width + 2), 120), h = rows * (p.frameHeight + 2) + kCaption;
        // A new shelf starts on a group change or when the cell would pass the right margin.
        if (p.group != group || x + w > kWidth - kMargin)
        {
            x = kMargin;
            // A new group is set 30 pixels below the tallest cell of the last shelf, and a wrapped
            // shelf 10 pixels below.
            y += shelf + (p.group != group && !group.empty() ? 30 : 10);
            shelf = 0;
        }
        group = p.group;
        // The cell keeps a pointer into the local sorted copy, which is not resized after this
        // loop.
        cells.push_back({&p, x, y, w, h, perRow});
        x += w + 14;
        shelf = std::max(shelf, h);
    }
    // The height is known only after layout, so drawing happens in a second pass.
    const int height = y + shelf + kMargin;
    juce::Image sheet = canvas(kWidth, height, kSheet);
    for (const auto& c : cells)
    {
        const Picture& p = *c.picture;
        {
            juce::Graphics g(sheet);
            // The caption is drawn even when the image is missing, so absent pictures still show
            // their id and size.
            caption(g,
                    juce::String(p.id) + "  " + juce::String(p.width) + "x" + juce::String(p.frameHeight) + " x"
                        + juce::String(p.frames) + (p.keyed ? "  keyed" : ""),
                    float(c.x),
                    float(c.y + 10),
                    juce::Colours::white);
        }
        const juce::Image* image = find(images, p.id);
        if (image == nullptr)
            continue;
        // Frames are tiled row by row with a 2-pixel gap: frame 25 with 20 per row lands in column
        // 5 of the second row.
        for (int f = 0; f < p.frames; ++f)
        {
            const int fx = c.x + (f % c.perRow) * (p.width + 2);
            const int fy = c.y + kCaption + (f / c.perRow) * (p.frameHeight + 2);
            drawOpaque(sheet, *image, fx, fy, {0, f * p.frameHeight, p.width, p.frameHeight});
        }
    }
    return toRgb(sheet);
}

} // namespace tarn::art
