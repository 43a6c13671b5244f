/*
 * Lists where the editor's controls and the windows it opens sit on screen, as rectangles that
 * each have a kind of gesture and a name, so that a test hand can aim at them. The bar's list and
 * the panels' lists are built from layout rows once, in function-local statics, and kept for the
 * whole run. The learn window, the curve editor and the browser lists are worked out again on each
 * call from their window's position. Panel and curve editor rectangles are moved down by the bar
 * height, so they are in host window coordinates. besidePlaces gives the candidate places for a
 * pop-up window, and the monkey test compares these places between screenshots.
 */
#include "tests/monkey/EditorHotSpots.h"

#include <algorithm>

#include "browser/window/CPresetBrowser.h"
#include "browser/window/CPresetBrowserBar.h"
#include "tests/support/ui/editor/PanelGestures.h"
#include "uidata/layout/ClosedPanelLayout.h"
#include "uidata/layout/KeyboardPanelLayout.h"
#include "uidata/layout/OpenPanelLayout.h"
#include "uidata/layout/TopBarLayout.h"
#include "uidata/pictures/CurveEditorWindowLayout.h"
#include "uidata/pictures/MidiLearnPictures.h"
#include "widgets/learn/AMidiLearnPanel.h"
#include "widgets/learn/AMidiLearnWindow.h"

namespace tarn::test {

namespace {

using Kind = HotSpot::Kind;
using CurveLayout = tarn::CurveEditorWindowLayout;

// The curve editor window's size.
constexpr int kCurveWindowWidth = 448;
// With kPanelX/kPanelY, these give the rectangle the curve editor window covers. Its title strip
// is compared with the artwork over this area.
constexpr int kCurveWindowHeight = 238;

// Maps a layout control to the gesture the hand tries on it. Knob and DoubleKnob are both treated
// as knobs, and the grid and keyboard are treated as pads. Every other control kind leaves the
// switch and becomes a Button, so it only gets clicks.
Kind kindOf(tarn::ControlKind kind)
{
    switch (kind)
    {
    case tarn::ControlKind::Knob:
    case tarn::ControlKind::DoubleKnob: return Kind::Knob;
    case tarn::ControlKind::Slider: return Kind::Slider;
    case tarn::ControlKind::Choice: return Kind::Menu;
    case tarn::ControlKind::FormantGrid:
    case tarn::ControlKind::Keyboard: return Kind::Pad;
    case tarn::ControlKind::CurveView:
    case tarn::ControlKind::Switch:
    case tarn::ControlKind::Lamp:
    case tarn::ControlKind::TrackButton:
    case tarn::ControlKind::FoldButton:
    case tarn::ControlKind::HitZone: break;
    }
    return Kind::Button;
}

// Adds `count` layout rows as hot spots, moving each rectangle down by `top` and naming it after
// the panel. A row without a label is named by its index, so row 3 of the closed panel becomes
// "closed #3".
void addRows(std::vector<HotSpot>& spots, const tarn::PanelControlRow* rows, int count, int top, const char* panel)
{
    for (int i = 0; i < count; ++i)
    {
        const VSTGUI::CRect r = tarn::test::PanelGestures::rowRect(rows[i]);
        const std::string label = rows[i].label != nullptr ? rows[i].label : "#" + std::to_string(i);
        spots.push_back({kindOf(rows[i].kind),
                         {static_cast<int>(r.left),
                          static_cast<int>(r.top) + top,
                          static_cast<int>(r.getWidth()),
                          static_cast<int>(r.getHeight())},
                         std::string(panel) + " " + label});
    }
}

// `child` holds x, y, width and height relative to a panel that sits at (dx, dy) inside `window`.
// For example, a window at (100, 50), a panel at (8, 20) and a child at (5, 6, 40, 12) give {113,
// 76, 40, 12}.
Rect inside(const Rect& window, const int* child, int dx, int dy)
{
    return {window.x + dx + child[0], window.y + dy + child[1], child[2], child[3]};
}

} // namespace

// Built on the first call and returned by reference after that, so barControl's lookups always
// search the same list.
const std::vector<HotSpot>& EditorHotSpots::bar()
{
    static const std::vector<HotSpot> spots = [] {
        std::vector<HotSpot> made;
        for (const tarn::TopBarRow& row : tarn::kTopBarRows)
        {
            Kind kind = Kind::Button;
            // Image and Lamp rows are left out completely. Kick and OnOff rows stay Buttons.
            switch (row.control)
            {
            case tarn::TopBarControl::Image:
            case tarn::TopBarControl::Lamp: continue;
            case tarn::TopBarControl::Menu: kind = Kind::Menu; break;
            case tarn::TopBarControl::Edit: kind = Kind::Field; break;
            case tarn::TopBarControl::Kick:
            case tarn::TopBarControl::OnOff: break;
            }
            // The tooltip is the name that barControl matches. A row without a tooltip is named
            // "menu <tag>" instead.
            const std::string name = row.tooltip != nullptr ? row.tooltip : "menu " + std::to_string(row.tag);
            // The layout rows give left/top/right/bottom, and these are turned into a width and
            // height.
            made.push_back({kind, {row.left, row.top, row.right - row.left, row.bottom - row.top}, name});
        }
        return made;
    }();
    return spots;
}

// Any page other than 0 selects the open panel. Both lists are built once, on the first call, and
// each one also holds the keyboard panel's rows.
const std::vector<HotSpot>& EditorHotSpots::panels(int page)
{
    // A control panel under the bar, and the keyboard panel under it.
    auto spotsOf = [](const tarn::PanelControlRow* rows, int count, const char* name) {
        std::vector<HotSpot> made;
        // Control panel rows are relative to the area under the bar. The keyboard rows are moved
        // down again by the keyboard panel's own offset.
        addRows(made, rows, count, kBarHeight, name);
        addRows(made,
                tarn::kKeyboardPanelRows,
                tarn::kKeyboardPanelRowCount,
                kBarHeight + tarn::kKeyboardPanelY,
                "keyboard");
        return made;
    };
    static const std::vector<HotSpot> pages[2] = {
        spotsOf(tarn::kClosedPanelRows, tarn::kClosedPanelRowCount, "closed"),
        spotsOf(tarn::kOpenPanelRows, tarn::kOpenPanelRowCount, "open"),
    };
    return pages[page != 0 ? 1 : 0];
}

// Goes through the bar in order and returns the first spot whose name matches exactly. With no
// match it returns an all-zero Rect, whose empty() is true.
Rect EditorHotSpots::barControl(const std::string& name)
{
    for (const HotSpot& spot : bar())
        if (spot.name == name)
            return spot.rect;
    return {};
}

// Only the open panel's rows are searched, because the overview is on page 1. The first CurveView
// row is used, moved below the bar, and an empty Rect comes back if there is none.
Rect EditorHotSpots::curveOverview()
{
    for (const tarn::PanelControlRow& row : tarn::kOpenPanelRows)
        if (row.kind == tarn::ControlKind::CurveView)
            return {row.x, row.y + kBarHeight, row.width, row.height};
    return {};
}

// Returns the places in this order: right-below, right-above, left-below, left-above. Each is
// clamped so the window stays within the editor width and between the bar and the bottom edge. For
// example, a control at {1000, 700, 10, 10} with a 200x100 window gives x 816 (1010 clamped) or
// 800, and y 643 (710 clamped) or 600.
std::vector<Rect> EditorHotSpots::besidePlaces(const Rect& control, int width, int height)
{
    std::vector<Rect> places;
    for (int x : {control.x + control.width, control.x - width})
        for (int y : {control.y + control.height, control.y - height})
            places.push_back({std::clamp(x, 0, kEditorWidth - width),
                              std::clamp(y, kBarHeight, kEditorHeight - height),
                              width,
                              height});
    return places;
}

// Only the width and height are meaningful here. The origin is left at zero, and callers get
// positions from besidePlaces.
Rect EditorHotSpots::learnWindowSize()
{
    return {0,
            0,
            AMidiLearnPanel::kWidth + AMidiLearnWindow::kExtraWidth,
            AMidiLearnPanel::kHeight + AMidiLearnWindow::kExtraHeight};
}

// The children's pictures are relative to the learn panel, which itself sits at kPanelX/kPanelY
// inside the window. The whole window comes last, as an Area.
std::vector<HotSpot> EditorHotSpots::learnWindow(const Rect& window)
{
    using P = tarn::MidiLearnPictures;
    const int dx = P::kPanelX;
    const int dy = P::kPanelY;
    return {
        {Kind::Menu, inside(window, P::kChoice, dx, dy), "learn controller"},
        {Kind::Menu, inside(window, P::kLsbChoice, dx, dy), "learn second byte"},
        {Kind::Button, inside(window, P::kClear, dx, dy), "learn clear"},
        {Kind::Button, inside(window, P::kNrpnBox, dx, dy), "learn NRPN box"},
        {Kind::Slider, inside(window, P::kLowSlider, dx, dy), "learn low slider"},
        {Kind::Slider, inside(window, P::kHighSlider, dx, dy), "learn high slider"},
        {Kind::Button, learnWindowCloseBox(window), "learn close box"},
        {Kind::Area, window, "learn window"},
    };
}

// The close box is placed from the window's right edge, so it follows the window's width.
Rect EditorHotSpots::learnWindowCloseBox(const Rect& window)
{
    return {window.x + window.width - AMidiLearnWindow::kCloseFromRight,
            window.y + AMidiLearnWindow::kCloseY,
            AMidiLearnWindow::kCloseSize,
            AMidiLearnWindow::kCloseSize};
}

// Fixed place: the curve editor panel offset under the bar.
Rect EditorHotSpots::curveEditorWindow()
{
    return {CurveLayout::kPanelX, kBarHeight + CurveLayout::kPanelY, kCurveWindowWidth, kCurveWindowHeight};
}

Rect EditorHotSpots::curveEditorCloseBox()
{
    const Rect window = curveEditorWindow();
    return {window.x + CurveLayout::kCloseX,
            window.y + CurveLayout::kCloseY,
            CurveLayout::kCloseSize,
            CurveLayout::kCloseSize};
}

// Seven 24-pixel tool buttons share one row at kToolY, each at its own kToolX. After them come the
// editing pad, the close box and the whole window as an Area.
std::vector<HotSpot> EditorHotSpots::curveEditor()
{
    const Rect window = curveEditorWindow();
    std::vector<HotSpot> spots;
    constexpr int kToolSize = 24;
    for (int tool = 0; tool < 7; ++tool)
        spots.push_back({Kind::Button,
                         {window.x + CurveLayout::kToolX[tool], window.y + CurveLayout::kToolY, kToolSize, kToolSize},
                         "curve tool " + std::to_string(tool)});
    spots.push_back({Kind::Pad,
                     {window.x + CurveLayout::kEditorX,
                      window.y + CurveLayout::kEditorY,
                      CurveLayout::kEditorWidth,
                      CurveLayout::kEditorHeight},
                     "curve editor"});
    spots.push_back({Kind::Button, curveEditorCloseBox(), "curve close box"});
    spots.push_back({Kind::Area, window, "curve window"});
    return spots;
}

// Origin zero, because the test adds the browser's on-screen position to every spot itself.
Rect EditorHotSpots::browserWindow() { return {0, 0, tarn::CPresetBrowser::kWidth, tarn::CPresetBrowser::kHeight}; }

std::vector<HotSpot> EditorHotSpots::browser()
{
    std::vector<HotSpot> spots;
    // The bar buttons are taken from the browser bar's own rows and named "browser <row name>".
    // The monkey test looks for the "browser show " prefix in these names.
    for (const tarn::CPresetBrowserBar::ButtonRow& row : tarn::CPresetBrowserBar::buttonRows())
        spots.push_back({Kind::Button,
                         {row.bounds.getX(), row.bounds.getY(), row.bounds.getWidth(), row.bounds.getHeight()},
                         std::string("browser ") + row.name});
    // The name field, the view (map, list or morph pad), the navigator, the
    // zoom slider and buttons, and the instrument types' filter.
    spots.push_back({Kind::Field, {87, 7, 137, 19}, "browser name"});
    // The rectangles below are fixed and in the browser window's coordinates. The view covers
    // 512x512 under the bar strip, and the right-hand column is stacked top to bottom.
    spots.push_back({Kind::Pad, {0, 30, 512, 512}, "browser view"});
    spots.push_back({Kind::Pad, {512, 30, 128, 128}, "browser navigator"});
    spots.push_back({Kind::Slider, {512, 158, 128, 24}, "browser zoom"});
    spots.push_back({Kind::Button, {512, 182, 128, 23}, "browser zoom buttons"});
    spots.push_back({Kind::Area, {512, 205, 128, 336}, "browser types"});
    return spots;
}

} // namespace tarn::test
