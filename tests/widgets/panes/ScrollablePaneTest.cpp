// The scrollable pane: conversions between data and pixels, zoom and scroll
// from the bars, auto-scroll, the right-click menu, linked panes, the bars
// and the drawing operations by pixel, and the guards against empty sizes,
// spans and far-away points.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/controls/COptionMenu.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "widgets/components/APanel.h"
#include "widgets/panes/TarnScrollablePane.h"

using tarn::test::ImageProbe;
using tarn::test::PixelBox;
using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;
using VSTGUI::MakeCColor;

namespace scrollable_pane_test {

constexpr CColor kBackground = MakeCColor(10, 20, 30);
constexpr CColor kBar = MakeCColor(40, 200, 40);
constexpr CColor kThumb = MakeCColor(220, 220, 0);
constexpr CColor kReserved = MakeCColor(1, 2, 3);
constexpr CColor kHandle = MakeCColor(200, 60, 200);
constexpr CColor kCorner = MakeCColor(0, 0, 250);

// A pane that records its content calls and, when asked, draws with the
// drawing operations it is given.
class RecordingPane : public TarnScrollablePane
{
public:
    // One content event as the pane delivered it: its kind ("down", "up", "moved" or "dragged"),
    // the point in data coordinates and the button mask passed through.
    struct Call
    {
        std::string kind;
        float x = 0.0f;
        float y = 0.0f;
        int buttons = 0;
    };
    // The arguments of one drawContent call: the visible data range on each axis and the content
    // area's size in pixels.
    struct Content
    {
        float xLeft, xRight, yBottom, yTop;
        int widthPx, heightPx;
    };

    // Every bar colour comes from this file's constants, so each pixel read can be matched to one
    // part of the pane.
    RecordingPane(int width, int height, float xMin, float xMax, float yMin, float yMax, int hBar, int vBar,
                  const CColor& background = kBackground)
        : TarnScrollablePane(nullptr, width, height, xMin, xMax, yMin, yMax, hBar, vBar, &background, &kBar, &kThumb,
                             &kReserved, &kHandle, &kCorner)
    {}
    // The menu exists only if addMenu made it with new; forget releases that reference when the
    // pane goes.
    ~RecordingPane() override
    {
        if (menu != nullptr)
            menu->forget();
    }
    // The second entry is a separator, so "second" sits at menu index 2. The pick test expects
    // menuItemSelected to report it as 1.
    void addMenu()
    {
        menu = new VSTGUI::COptionMenu(CRect(), this, 0);
        menu->addEntry("first");
        menu->addEntry("-");
        menu->addEntry("second");
    }

    // Records the visible range, then runs onDraw while the pane is still drawing. The clip test
    // shows that drawing from here is limited to the content area.
    void drawContent(float xLeft, float xRight, float yBottom, float yTop, int widthPx, int heightPx) override
    {
        contents.push_back({xLeft, xRight, yBottom, yTop, widthPx, heightPx});
        if (onDraw)
            onDraw();
    }
    // All four content handlers go through record, so each event is logged in order and answered
    // with the shared answer flag.
    bool contentMouseDown(float x, float y, int buttons) override { return record("down", x, y, buttons); }
    bool contentMouseUp(float x, float y, int buttons) override { return record("up", x, y, buttons); }
    bool contentMouseMoved(float x, float y, int buttons) override { return record("moved", x, y, buttons); }
    bool contentMouseDragged(float x, float y, int buttons) override { return record("dragged", x, y, buttons); }
    void menuItemSelected(int index) override { picks.push_back(index); }

    // Counts the logged events of one kind; the tests check this to see which presses, drags and
    // releases reached the content.
    int count(const std::string& kind) const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.kind == kind ? 1 : 0;
        return n;
    }

    std::vector<Call> calls;
    std::vector<Content> contents;
    std::vector<int> picks;
    std::function<void()> onDraw;
    // The value every content handler returns. It stays true in these tests, and the drag test
    // relies on a true answer making the pane mark itself out of date.
    bool answer = true;

private:
    bool record(const char* kind, float x, float y, int buttons)
    {
        calls.push_back({kind, x, y, buttons});
        return answer;
    }
};

// Draws the whole pane at offset 0,0 onto an image of the pane's size, prefilled with ground so
// untouched pixels can be recognised.
juce::Image render(RecordingPane& pane, uint32_t ground = 0x000000)
{
    VSTGUI::CDrawContext context(ImageProbe::filled(pane.getWidth(), pane.getHeight(), ground));
    pane.draw(&context, 0, 0);
    return context.getImage();
}

uint32_t rgb(const CColor& c) { return c.rgb(); }

TEST(ScrollablePane, VisibleFractionFollowsZoomAndSpan)
{
    struct Case
    {
        float span, zoom, fraction;
    };
    for (const Case& c : {Case{1.0f, 0.0f, 1.0f},
                          Case{1.0f, 1.0f, 1.0f},
                          Case{1.0f, 0.5f, 1.0f},
                          Case{2.0f, 0.0f, 0.5f},
                          Case{2.0f, 1.0f, 1.0f},
                          Case{10.0f, 0.5f, 0.55f}})
    {
        // There are no bars, and both axes get the same span (x over 0..span, y over −span..0), so
        // one expected fraction serves both.
        RecordingPane pane(100, 50, 0.0f, c.span, -c.span, 0.0f, 0, 0);
        pane.setZoomX(c.zoom);
        pane.setZoomY(c.zoom);
        EXPECT_FLOAT_EQ(pane.visibleFractionX(), c.fraction) << c.span << " " << c.zoom;
        EXPECT_FLOAT_EQ(pane.visibleFractionY(), c.fraction) << c.span << " " << c.zoom;
    }
}

TEST(ScrollablePane, ZoomZeroOnSpanTwoShowsHalfTheRangeAndZoomOneAllOfItWithAFullThumb)
{
    // A 210×110 pane with 10-pixel bars leaves 200×100 for content. At zoom 0 with span 2, half of
    // each range shows: x from −1 to 0 and, with the y scroll at 0, y from 1 to 2 (the top of the
    // range).
    RecordingPane pane(210, 110, -1.0f, 1.0f, 0.0f, 2.0f, 10, 10);
    pane.setScrollY(0.0f);
    render(pane);
    ASSERT_EQ(pane.contents.size(), 1u);
    EXPECT_FLOAT_EQ(pane.contents[0].xLeft, -1.0f);
    EXPECT_FLOAT_EQ(pane.contents[0].xRight, 0.0f);
    EXPECT_FLOAT_EQ(pane.contents[0].yTop, 2.0f);
    EXPECT_FLOAT_EQ(pane.contents[0].yBottom, 1.0f);
    EXPECT_EQ(pane.contents[0].widthPx, 200);
    EXPECT_EQ(pane.contents[0].heightPx, 100);
    // In the shown cases the horizontal track is four fifths of the content width: 160 of 200
    // here, 152 of 190 below.
    EXPECT_EQ(pane.hThumbLength(), 80) << "half of the 160-pixel track";

    // At full zoom the whole range is visible and each thumb is exactly as long as its track.
    pane.setZoomX(1.0f);
    pane.setZoomY(1.0f);
    render(pane);
    EXPECT_FLOAT_EQ(pane.contents[1].xLeft, -1.0f);
    EXPECT_FLOAT_EQ(pane.contents[1].xRight, 1.0f);
    EXPECT_FLOAT_EQ(pane.contents[1].yBottom, 0.0f);
    EXPECT_FLOAT_EQ(pane.contents[1].yTop, 2.0f);
    EXPECT_EQ(pane.hThumbLength(), static_cast<int>(pane.hTrackLength()));
    EXPECT_EQ(pane.vThumbLength(), static_cast<int>(pane.vTrackLength()));
}

TEST(ScrollablePane, ConversionsPutTheRangeEndsOnTheFirstAndLastPixels)
{
    APanel root(nullptr, nullptr);
    root.setBounds(0, 0, 400, 300);
    RecordingPane pane(200, 100, -1.0f, 1.0f, 0.0f, 1.0f, 0, 0);
    // The pane sits at 30,40 inside a root panel, so dataToScreen must add that offset.
    pane.setBounds(30, 40, 200, 100);
    root.add(&pane);
    pane.setZoomX(1.0f);
    pane.setZoomY(1.0f);
    pane.setScrollY(0.0f);

    // dataToScreen lands on pixel centres: xMax maps to 30 + 199.5 and yMin to 40 + 99.5. Its
    // result is in the parent's coordinates.
    const auto last = pane.dataToScreen(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(last.x, 30 + 200 - 0.5f);
    EXPECT_FLOAT_EQ(last.y, 40 + 100 - 0.5f);
    const auto first = pane.dataToScreen(-1.0f, 1.0f);
    EXPECT_FLOAT_EQ(first.x, 30.5f);
    EXPECT_FLOAT_EQ(first.y, 40.5f);

    // screenToData takes pane-local pixels. The far edge (200,100) maps to (xMax, yMin) and the
    // origin maps to (xMin, yMax).
    const auto end = pane.screenToData(200.0f, 100.0f);
    EXPECT_FLOAT_EQ(end.x, 1.0f);
    EXPECT_FLOAT_EQ(end.y, 0.0f);
    const auto start = pane.screenToData(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(start.x, -1.0f);
    EXPECT_FLOAT_EQ(start.y, 1.0f);

    // Round trips land within one pixel, zoomed and scrolled too.
    pane.setZoomX(0.3f);
    pane.setScrollX(0.6f);
    for (float px : {0.0f, 17.0f, 99.0f, 150.0f, 199.0f})
    {
        const auto data = pane.screenToData(px, 50.0f);
        const auto back = pane.dataToScreen(data.x, data.y);
        // back.x is in parent coordinates, so the pane's left of 30 is subtracted before comparing
        // it with the local pixel.
        EXPECT_NEAR(back.x - 30.0f, px, 1.0f) << px;
    }
    // Detaches the pane so the root no longer lists it when both locals end.
    root.removeAll();
}

TEST(ScrollablePane, ADragOutsideTheContentScrollsByADistanceStepCappedAtThree)
{
    struct Case
    {
        int x, y;
        float dx, dy; // scroll change in units of 1 / W and 1 / H
    };
    // The cases fit a step of 0.3 per pixel beyond the content edge, capped at 3. Five pixels out
    // gives 1.5; fifty out gives 3. A point out on both axes scrolls only x.
    for (const Case& c : {Case{250, 50, 3.0f, 0.0f},
                          Case{205, 50, 1.5f, 0.0f},
                          Case{-5, 50, -1.5f, 0.0f},
                          Case{100, 105, 0.0f, 1.5f},
                          Case{100, -50, 0.0f, -3.0f},
                          Case{250, 150, 3.0f, 0.0f}})
    {
        // Span 10 at the default zoom 0 leaves room to scroll both ways. y starts at 0.5, matching
        // the expectations.
        RecordingPane pane(200, 100, 0.0f, 10.0f, 0.0f, 10.0f, 0, 0);
        pane.setScrollX(0.5f);
        // The press lands inside the content, so the later drag belongs to the content and
        // auto-scrolls.
        pane.mouseDown(100, 50, VSTGUI::kLButton);
        pane.mouseDragged(c.x, c.y, VSTGUI::kLButton);
        EXPECT_NEAR(pane.getScrollX(), 0.5f + c.dx / 200.0f, 1e-6) << c.x << "," << c.y;
        EXPECT_NEAR(pane.getScrollY(), 0.5f + c.dy / 100.0f, 1e-6) << c.x << "," << c.y;
        // One drag reaches the content even though it auto-scrolled, and its point is clamped into
        // the 0..10 range.
        ASSERT_EQ(pane.count("dragged"), 1);
        const auto& drag = pane.calls.back();
        EXPECT_GE(drag.x, 0.0f);
        EXPECT_LE(drag.x, 10.0f) << "the point is clamped into the content";
    }
}

TEST(ScrollablePane, ThumbAndTrackPressesScrollAndTheZoomAreasZoom)
{
    // W = 190, H = 90; tracks 152 and 72 pixels, zoom areas behind them.
    RecordingPane pane(200, 100, 0.0f, 10.0f, 0.0f, 10.0f, 10, 10);
    // At zoom 0 a span of 10 shows a tenth: 0.1 × 152 = 15.2, truncated to 15 pixels.
    EXPECT_EQ(pane.hThumbLength(), 15);
    pane.mouseDown(100, 95, VSTGUI::kLButton);
    // The thumb's travel is 152 − 15 = 137 pixels. Centring a 15-pixel thumb on x = 100 puts its
    // start at 100 − 7, so the scroll is 93/137.
    EXPECT_NEAR(pane.getScrollX(), (100 - 7) / 137.0f, 1e-6) << "the thumb's middle jumps to the press";
    pane.mouseDragged(120, 95, VSTGUI::kLButton);
    EXPECT_NEAR(pane.getScrollX(), (93 + 20) / 137.0f, 1e-2) << "the thumb follows by its grab offset";
    pane.mouseUp(120, 95, VSTGUI::kLButton);

    // 171 lies halfway along the 152..189 zoom area behind the track, giving a zoom of about 0.5.
    pane.mouseDown(171, 95, VSTGUI::kLButton);
    EXPECT_NEAR(pane.getZoomX(), 0.5f, 0.01f);
    pane.mouseDragged(300, 95, VSTGUI::kLButton);
    EXPECT_FLOAT_EQ(pane.getZoomX(), 1.0f) << "clamped";
    pane.mouseUp(300, 95, VSTGUI::kLButton);

    // On the vertical bar the zoom area runs from 72 to 89, and 81 is its middle.
    pane.mouseDown(195, 81, VSTGUI::kLButton);
    EXPECT_NEAR(pane.getZoomY(), 0.5f, 0.01f);
    pane.mouseUp(195, 81, VSTGUI::kLButton);
    EXPECT_EQ(pane.count("down"), 0) << "bar presses never reach the content";
    // The three releases follow the thumb, horizontal zoom and vertical zoom presses; none of
    // those presses was passed on.
    EXPECT_EQ(pane.count("up"), 3) << "but their releases do";
}

TEST(ScrollablePane, ACornerPressIsTheHorizontalZoomAreaAndAZoomAreaWithoutLengthChangesNothing)
{
    RecordingPane pane(200, 100, 0.0f, 10.0f, 0.0f, 10.0f, 10, 10);
    pane.setZoomX(0.25f);
    // The corner belongs to the horizontal zoom area. A press there, beyond the area's end, clamps
    // zoomX to 1 and leaves zoomY alone.
    pane.mouseDown(195, 95, VSTGUI::kLButton);
    EXPECT_FLOAT_EQ(pane.getZoomX(), 1.0f);
    EXPECT_FLOAT_EQ(pane.getZoomY(), 0.0f);
    pane.mouseUp(195, 95, VSTGUI::kLButton);

    // A share of 0 gives the zoom area no length, so neither the press nor the drag changes the
    // zoom.
    pane.setHZoomShare(0.0f);
    pane.setZoomX(0.25f);
    pane.mouseDown(195, 95, VSTGUI::kLButton);
    EXPECT_FLOAT_EQ(pane.getZoomX(), 0.25f);
    pane.mouseDragged(199, 99, VSTGUI::kLButton);
    EXPECT_FLOAT_EQ(pane.getZoomX(), 0.25f);
}

TEST(ScrollablePane, AThumbThatFillsItsTrackKeepsTheScrollAtZero)
{
    RecordingPane pane(200, 100, 0.0f, 10.0f, 0.0f, 10.0f, 10, 10);
    pane.setZoomX(1.0f);
    pane.setZoomY(1.0f);
    pane.setScrollX(0.7f);
    // At zoom 1 the thumb fills its track, leaving no travel to map. Any thumb position, even a
    // negative one, yields a scroll of 0.
    pane.scrollXFromThumb(40.0f);
    EXPECT_EQ(pane.getScrollX(), 0.0f);
    pane.scrollYFromThumb(-5.0f);
    EXPECT_EQ(pane.getScrollY(), 0.0f);
    // A span below one data unit makes the visible part wider than the track.
    RecordingPane narrow(200, 100, 0.0f, 0.5f, 0.0f, 0.5f, 10, 10);
    narrow.scrollXFromThumb(10.0f);
    EXPECT_EQ(narrow.getScrollX(), 0.0f);
}

// Only a right button with no modifier or other button opens the menu. A shown menu takes both the
// press and the release, and it is hidden again after the release in every case.
TEST(ScrollablePane, OnlyAPlainRightClickOpensTheMenuAndItsReleaseIsSwallowed)
{
    struct Case
    {
        int buttons;
        bool menu;
    };
    for (const Case& c : {Case{VSTGUI::kRButton, true},
                          Case{VSTGUI::kRButton | VSTGUI::kShift, false},
                          Case{VSTGUI::kRButton | VSTGUI::kLButton, false},
                          Case{VSTGUI::kLButton, false},
                          Case{VSTGUI::kRButton | VSTGUI::kAlt, false}})
    {
        RecordingPane pane(200, 100, 0.0f, 1.0f, 0.0f, 1.0f, 0, 0);
        pane.addMenu();
        pane.mouseDown(50, 50, c.buttons);
        EXPECT_EQ(pane.isMenuShown(), c.menu) << c.buttons;
        EXPECT_EQ(pane.count("down"), c.menu ? 0 : 1) << c.buttons;
        pane.mouseUp(50, 50, c.buttons);
        EXPECT_EQ(pane.count("up"), c.menu ? 0 : 1) << c.buttons;
        EXPECT_FALSE(pane.isMenuShown());
    }
    // Without a menu a right click is an ordinary content press.
    RecordingPane plain(200, 100, 0.0f, 1.0f, 0.0f, 1.0f, 0, 0);
    plain.mouseDown(50, 50, VSTGUI::kRButton);
    EXPECT_EQ(plain.count("down"), 1) << "without a menu a right click is the content's";
}

TEST(ScrollablePane, APressAfterAMenuWhoseReleaseNeverCameStillReachesTheContent)
{
    RecordingPane pane(200, 100, 0.0f, 1.0f, 0.0f, 1.0f, 0, 0);
    pane.addMenu();
    pane.mouseDown(50, 50, VSTGUI::kRButton);
    ASSERT_TRUE(pane.isMenuShown());
    // The modal menu ate the release; the next stroke starts.
    pane.mouseDown(60, 50, VSTGUI::kLButton);
    pane.mouseDragged(70, 50, VSTGUI::kLButton);
    pane.mouseUp(70, 50, VSTGUI::kLButton);
    EXPECT_EQ(pane.count("down"), 1);
    EXPECT_EQ(pane.count("dragged"), 1);
    EXPECT_EQ(pane.count("up"), 1);
}

TEST(ScrollablePane, AMenuPickReachesMenuItemSelectedWithoutCountingSeparators)
{
    RecordingPane pane(200, 100, 0.0f, 1.0f, 0.0f, 1.0f, 0, 0);
    pane.addMenu();
    // Index 2 is "second" in the pane's menu. valueChanged from that menu reports 1 because the
    // separator is not counted, while the other menu's change adds no pick.
    pane.getMenu()->setCurrent(2);
    pane.valueChanged(pane.getMenu());
    VSTGUI::COptionMenu other(CRect(), &pane, 0);
    pane.valueChanged(&other);
    EXPECT_EQ(pane.picks, std::vector<int>{1});
}

TEST(ScrollablePane, ContentEventsArriveInDataCoordinatesAndDragsNeedAContentPress)
{
    // 201×101 pixels at zoom 1 over 0..2 by −1..1. Pixel 201 is the right edge (x = 2) and row 0
    // is the top (y = 1).
    RecordingPane pane(201, 101, 0.0f, 2.0f, -1.0f, 1.0f, 0, 0);
    pane.setZoomX(1.0f);
    pane.setZoomY(1.0f);
    pane.mouseMoved(201, 0);
    ASSERT_EQ(pane.count("moved"), 1);
    EXPECT_FLOAT_EQ(pane.calls[0].x, 2.0f);
    EXPECT_FLOAT_EQ(pane.calls[0].y, 1.0f);
    // A drag with no content press before it is not handled.
    EXPECT_FALSE(pane.mouseDragged(10, 10, VSTGUI::kLButton)) << "no press, not handled";
    pane.mouseDown(201 / 2, 101 - 1, VSTGUI::kLButton | VSTGUI::kShift);
    ASSERT_EQ(pane.count("down"), 1);
    // Press at (100,100): x ≈ 100/201 × 2 ≈ 0.995 and y ≈ 1 − 100/101 × 2 ≈ −0.98, hence the
    // tolerances. The modifier bits pass through untouched.
    EXPECT_NEAR(pane.calls[1].x, 1.0f, 0.01f);
    EXPECT_NEAR(pane.calls[1].y, -1.0f, 0.03f);
    EXPECT_EQ(pane.calls[1].buttons, VSTGUI::kLButton | VSTGUI::kShift);
    pane.setUpToDate(true);
    pane.mouseDragged(50, 50, VSTGUI::kLButton);
    // A content drag answered true marks the pane out of date.
    EXPECT_FALSE(pane.isUpToDate()) << "the content answered true";
    pane.mouseUp(500, -20, VSTGUI::kLButton);
    // The release at (500,−20) is clamped to the content corner (2,1).
    EXPECT_NEAR(pane.calls.back().x, 2.0f, 0.02f) << "the release is clamped into the content";
    EXPECT_FLOAT_EQ(pane.calls.back().y, 1.0f);
}

TEST(ScrollablePane, LinkedPanesFollowOnlyAlongAnAxisOfEqualContentSize)
{
    RecordingPane a(200, 100, 0.0f, 10.0f, 0.0f, 10.0f, 10, 10);
    // b's content height is 140 against a's and c's 90, so b may follow x but not y.
    RecordingPane b(200, 150, 0.0f, 10.0f, 0.0f, 10.0f, 10, 10); // same width, other height
    RecordingPane c(200, 100, 0.0f, 10.0f, 0.0f, 10.0f, 10, 10);
    // Links go both ways here, yet only a's links matter for what a's presses move.
    a.linkPane(&b);
    a.linkPane(&c);
    b.linkPane(&a);
    c.linkPane(&a);
    b.setUpToDate(true);
    a.mouseDown(100, 95, VSTGUI::kLButton); // horizontal track
    a.mouseUp(100, 95, VSTGUI::kLButton);
    a.mouseDown(195, 50, VSTGUI::kLButton); // vertical track
    a.mouseUp(195, 50, VSTGUI::kLButton);
    EXPECT_FLOAT_EQ(b.getScrollX(), a.getScrollX());
    EXPECT_FLOAT_EQ(c.getScrollX(), a.getScrollX());
    EXPECT_FLOAT_EQ(c.getScrollY(), a.getScrollY());
    // 0.5 is b's untouched starting y scroll.
    EXPECT_FLOAT_EQ(b.getScrollY(), 0.5f) << "heights differ: y is not followed";
    // Following a scroll marks b out of date.
    EXPECT_FALSE(b.isUpToDate());

    a.unlinkPane(&c);
    a.mouseDown(20, 95, VSTGUI::kLButton);
    // After unlinking, c keeps its old x scroll while b still follows.
    EXPECT_NE(c.getScrollX(), a.getScrollX());
    EXPECT_FLOAT_EQ(b.getScrollX(), a.getScrollX());
}

TEST(ScrollablePane, BarsThumbsHandlesAndCornerShowInTheirColours)
{
    // W = 190, H = 90: horizontal track 0..151, zoom area 152..189; vertical
    // track 0..71, zoom area 72..89; 15- and 9-pixel thumbs at scroll 0
    // (y starts at the middle: (72 - 7) * 0.5).
    RecordingPane pane(200, 100, 0.0f, 10.0f, 0.0f, 10.0f, 10, 10);
    const juce::Image image = render(pane);
    EXPECT_EQ(ImageProbe::rgbAt(image, 50, 50), rgb(kBackground));
    EXPECT_EQ(ImageProbe::rgbAt(image, 5, 95), rgb(kThumb)) << "horizontal thumb";
    // Column 0 is the thumb's frame, drawn in the bar colour.
    EXPECT_EQ(ImageProbe::rgbAt(image, 0, 95), rgb(kBar)) << "thumb frame";
    EXPECT_EQ(ImageProbe::rgbAt(image, 60, 95), rgb(kBar)) << "horizontal track";
    EXPECT_EQ(ImageProbe::rgbAt(image, 195, 36), rgb(kThumb)) << "vertical thumb";
    EXPECT_EQ(ImageProbe::rgbAt(image, 195, 10), rgb(kBar)) << "vertical track";
    // The zoom area's fill and frame are not among the colours passed to the pane; the test
    // expects these fixed values.
    EXPECT_EQ(ImageProbe::rgbAt(image, 170, 95), 0x646464u) << "horizontal zoom area";
    EXPECT_EQ(ImageProbe::rgbAt(image, 160, 90), 0xffffffu) << "zoom area frame";
    EXPECT_EQ(ImageProbe::rgbAt(image, 195, 85), 0x646464u) << "vertical zoom area";
    // Zoom 0: the handles sit at the start of their travel.
    const int hHandle = pane.hZoomHandleStart();
    // At zoom 0 the 10-pixel handle starts its 28-pixel travel at 152, the zoom area's start: 190
    // − 28 − 10.
    EXPECT_EQ(hHandle, 190 - 28 - 10);
    EXPECT_EQ(ImageProbe::rgbAt(image, hHandle + 4, 95), rgb(kHandle));
    EXPECT_EQ(ImageProbe::rgbAt(image, 195, pane.vZoomHandleStart() + 4), rgb(kHandle));
    // The 10×10 corner, from 190 to 199 on both axes, is painted in the corner colour.
    EXPECT_EQ(ImageProbe::rgbAt(image, 195, 95), rgb(kCorner));
    EXPECT_EQ(ImageProbe::rgbAt(image, 199, 99), rgb(kCorner));

    // Full zoom: the thumbs fill their tracks, the handles sit at the end.
    pane.setZoomX(1.0f);
    pane.setZoomY(1.0f);
    const juce::Image zoomed = render(pane);
    EXPECT_EQ(ImageProbe::rgbAt(zoomed, 140, 95), rgb(kThumb));
    EXPECT_EQ(ImageProbe::rgbAt(zoomed, 195, 65), rgb(kThumb));
    // At full zoom the handle ends its travel at 180..189, so 185 is inside it.
    EXPECT_EQ(ImageProbe::rgbAt(zoomed, 185, 95), rgb(kHandle));
}

TEST(ScrollablePane, WithoutBarsTheContentFillsThePaneAndATransparentPaneShowsItsParent)
{
    // The parent records the offset it is asked to paint at and fills the given rect, so the
    // transparent pane's see-through can be checked.
    struct Ground : APanel
    {
        Ground() : APanel(nullptr, nullptr) { setBounds(0, 0, 300, 200); }
        void drawBackground(VSTGUI::CDrawContext* context, const CRect& rect, const CPoint& offset, int) override
        {
            offsets.push_back(offset);
            context->setFillColor(MakeCColor(0x30, 0x60, 0x90));
            context->fillRect(CRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1));
        }
        std::vector<CPoint> offsets;
    } ground;
    RecordingPane pane(100, 50, 0.0f, 1.0f, 0.0f, 1.0f, 0, 0, VSTGUI::kTransparentCColor);
    pane.setBounds(40, 30, 100, 50);
    ground.add(&pane);
    VSTGUI::CDrawContext context(ImageProbe::filled(300, 200, 0));
    // The pane sits at 40,30, but the clip starts at x = 60. The parent must paint from (60,30),
    // and only the 80×50 part from 60 to 140 gets its colour.
    pane.drawClipped(&context, 40, 30, CRect(60, 0, 300, 200));
    ASSERT_EQ(ground.offsets.size(), 1u);
    EXPECT_EQ(ground.offsets[0], CPoint(60, 30)) << "the clipped area's place in the parent";
    const juce::Image& image = context.getImage();
    EXPECT_EQ(ImageProbe::count(image, PixelBox{40, 30, 140, 80}, 0x306090), 80 * 50);
    EXPECT_EQ(ImageProbe::rgbAt(image, 50, 40), 0u) << "outside the clip";
    ground.removeAll();

    RecordingPane orphan(100, 50, 0.0f, 1.0f, 0.0f, 1.0f, 0, 0, VSTGUI::kTransparentCColor);
    // With no parent there is nothing to show through, so the ground stays as it was, yet
    // drawContent still runs once.
    const juce::Image bare = render(orphan, 0x123456);
    EXPECT_EQ(ImageProbe::count(bare, ImageProbe::whole(bare), 0x123456), 100 * 50) << "nothing drawn";
    EXPECT_EQ(orphan.contents.size(), 1u);
}

TEST(ScrollablePane, ContentDrawingIsClippedToTheContentAndThePreviousClipComesBack)
{
    RecordingPane pane(200, 100, 0.0f, 1.0f, 0.0f, 1.0f, 10, 10);
    pane.setZoomX(1.0f);
    pane.setZoomY(1.0f);
    VSTGUI::CDrawContext context(ImageProbe::filled(200, 100, 0));
    // A narrower clip, set before drawing, must be restored afterwards. The content clip is 150
    // wide (the outer clip) by 90 (the pane minus its bar).
    context.setClipRect(CRect(0, 0, 150, 100));
    pane.onDraw = [&] {
        pane.setFillColor(MakeCColor(255, 0, 0));
        pane.setFrameColor(MakeCColor(255, 0, 0));
        // The rectangle from −1 to 2 spans far beyond the 0..1 range on both axes, so whatever ink
        // shows outlines the clip.
        pane.drawRectangle(-1.0f, 2.0f, 2.0f, -1.0f, true);
    };
    pane.draw(&context, 0, 0);
    const juce::Image& image = context.getImage();
    EXPECT_EQ(ImageProbe::inkBounds(image, PixelBox{0, 0, 200, 100}, 0).x1, 150);
    EXPECT_EQ(ImageProbe::count(image, PixelBox{0, 0, 150, 90}, 0xff0000), 150 * 90);
    EXPECT_EQ(ImageProbe::count(image, PixelBox{0, 90, 150, 100}, 0xff0000), 0) << "not over the bar";
    CRect clip;
    EXPECT_EQ(context.getClipRect(clip), CRect(0, 0, 150, 100));
}

TEST(ScrollablePane, DrawingOperationsPlaceTheirShapesInDataCoordinates)
{
    // 101 x 101 pixels over 0..100: data unit = pixel.
    RecordingPane pane(101, 101, 0.0f, 100.0f, 0.0f, 100.0f, 0, 0, VSTGUI::kBlackCColor);
    pane.setZoomX(1.0f);
    pane.setZoomY(1.0f);
    pane.setScrollY(0.0f);
    pane.onDraw = [&] {
        pane.setFrameColor(MakeCColor(255, 255, 255));
        // With 101 pixels over 0..100 a data unit is one pixel and y is flipped: (100,0) lands on
        // pixel (100,100), and y = 90 on row 10.
        pane.drawPixel(100.0f, 0.0f); // bottom-right corner
        pane.setFrameColor(MakeCColor(0, 255, 0));
        pane.drawLine(10.0f, 90.0f, 40.0f, 90.0f); // row 10
        pane.setFillColor(MakeCColor(0, 0, 255));
        pane.setFrameColor(MakeCColor(0, 0, 255));
        pane.drawRectangle(60.0f, 80.0f, 70.0f, 70.0f, true);
        pane.drawDot(20.0f, 20.0f, 4.0f, true);
        pane.setFontColor(MakeCColor(255, 255, 0));
        pane.drawText(50.0f, 50.0f, "Wg");
    };
    const juce::Image image = render(pane);
    EXPECT_EQ(ImageProbe::rgbAt(image, 100, 100), 0xffffffu);
    // PixelBox ends are exclusive: the line from x = 10 to 40 inks columns 10 through 40.
    EXPECT_EQ(ImageProbe::inkBounds(image, PixelBox{0, 5, 50, 15}, 0), (PixelBox{10, 10, 41, 11}));
    // The rectangle from (60,80) to (70,70) covers columns 60..70 and rows 20..30, ends included.
    EXPECT_EQ(ImageProbe::inkBounds(image, PixelBox{55, 15, 80, 40}, 0), (PixelBox{60, 20, 71, 31}));
    // A dot of radius 4 at (20,20) is centred on pixel (20,80) and spans 17..23 by 77..83.
    EXPECT_EQ(ImageProbe::inkBounds(image, PixelBox{0, 70, 40, 95}, 0), (PixelBox{17, 77, 24, 84}))
        << "the box (p - r + 1) to (p + r - 1)";
    // Text is checked only loosely, against a box around its anchor, because its exact pixels
    // depend on the font.
    const PixelBox text = ImageProbe::inkBounds(image, PixelBox{45, 40, 80, 62}, 0);
    EXPECT_FALSE(text.empty());
    EXPECT_GE(text.x0, 50);
    EXPECT_GE(text.y0, 44);
    EXPECT_LE(text.y1, 57);
}

TEST(ScrollablePane, ABitmapFrameIsDrawnCentredAndKeyed)
{
    // Two 8×6 frames stacked: red on top, green below. The green frame's top-left pixel is set to
    // magenta, the colour keyed out below.
    juce::Image strip(juce::Image::ARGB, 8, 12, true, juce::SoftwareImageType());
    strip.clear(strip.getBounds(), juce::Colour(0xffff0000u));                // frame 0
    strip.clear(juce::Rectangle<int>(0, 6, 8, 6), juce::Colour(0xff00ff00u)); // frame 1
    strip.setPixelAt(0, 6, juce::Colour(0xffff00ffu));                        // a keyed pixel
    auto* bitmap = new VSTGUI::CBitmap(strip);
    bitmap->setTransparentColor(VSTGUI::kMagentaCColor);
    RecordingPane pane(101, 101, 0.0f, 100.0f, 0.0f, 100.0f, 0, 0, VSTGUI::kBlackCColor);
    pane.setZoomX(1.0f);
    pane.setZoomY(1.0f);
    pane.setScrollY(0.0f);
    pane.onDraw = [&] { pane.drawBitmapAt(bitmap, 50.0f, 50.0f, -1, 6, 1); };
    const juce::Image image = render(pane);
    // Only green shows, so the call draws the lower frame. Its 8×6 pixels are centred on (50,50),
    // covering 46..53 by 47..52.
    EXPECT_EQ(ImageProbe::inkBounds(image, ImageProbe::whole(image), 0), (PixelBox{46, 47, 54, 53}));
    // 48 frame pixels minus the one keyed pixel leaves 47 green.
    EXPECT_EQ(ImageProbe::count(image, ImageProbe::whole(image), 0x00ff00), 47);
    EXPECT_EQ(ImageProbe::rgbAt(image, 46, 47), 0u) << "keyed out";
    // Releases the bitmap made with new above.
    bitmap->forget();
}

TEST(ScrollablePane, AnXorRectangleDrawnTwiceRestoresThePixels)
{
    RecordingPane pane(120, 80, 0.0f, 1.0f, 0.0f, 1.0f, 0, 0, MakeCColor(0x12, 0x34, 0x56));
    pane.setZoomX(1.0f);
    pane.setZoomY(1.0f);
    int times = 1;
    pane.onDraw = [&] {
        pane.setFillColor(MakeCColor(0xff, 0x0f, 0xf0));
        pane.setFrameColor(MakeCColor(0xff, 0xff, 0xff));
        for (int i = 0; i < times; ++i)
            pane.drawXorRectangle(0.2f, 0.2f, 0.7f, 0.8f);
        pane.drawRectangle(0.9f, 0.9f, 0.95f, 0.95f, true); // back in copy mode
    };
    const juce::Image once = render(pane);
    // XOR mixes the fill with the background: 0x123456 ^ 0xff0ff0 inside the 0.2..0.7 by 0.2..0.8
    // box.
    EXPECT_EQ(ImageProbe::rgbAt(once, 50, 40), 0x123456u ^ 0xff0ff0u);
    times = 2;
    // A second XOR cancels the first. The small square drawn afterwards, far right, must come out
    // in plain fill colour, which shows XOR mode has ended.
    const juce::Image twice = render(pane);
    EXPECT_EQ(ImageProbe::count(twice, PixelBox{0, 0, 100, 80}, 0x123456), 100 * 80)
        << "everything left of the copied square is as before";
    EXPECT_EQ(ImageProbe::rgbAt(twice, 111, 5), 0xff0ff0u);
}

TEST(ScrollablePane, AnUnusableRangeKeepsThePreviousOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float x0, x1, y0, y1;
    };
    // Each case is unusable: equal ends, reversed ends, NaN, infinity, or a span of 6e38, which
    // overflows float to infinity.
    for (const Case& c : {Case{1.0f, 1.0f, 0.0f, 1.0f},
                          Case{2.0f, 1.0f, 0.0f, 1.0f},
                          Case{0.0f, 1.0f, 3.0f, 3.0f},
                          Case{nan, 1.0f, 0.0f, 1.0f},
                          Case{0.0f, inf, 0.0f, 1.0f},
                          Case{-3e38f, 3e38f, 0.0f, 1.0f}})
    {
        RecordingPane pane(200, 100, -1.0f, 1.0f, 0.0f, 4.0f, 0, 0);
        pane.setScrollX(0.3f);
        pane.setRange(c.x0, c.x1, c.y0, c.y1);
        EXPECT_EQ(pane.getXMin(), -1.0f);
        EXPECT_EQ(pane.getXMax(), 1.0f);
        EXPECT_EQ(pane.getYMin(), 0.0f);
        EXPECT_EQ(pane.getYMax(), 4.0f);
        // A rejected range leaves the scroll as well as the bounds untouched.
        EXPECT_EQ(pane.getScrollX(), 0.3f) << "nothing reset";
    }
    RecordingPane pane(200, 100, -1.0f, 1.0f, 0.0f, 4.0f, 10, 20);
    pane.setZoomX(0.4f);
    pane.setScrollX(0.3f);
    // A valid range resets the x scroll to 0 and the y scroll to 0.5 but keeps the zoom. Content
    // is 200 − 20 wide and 100 − 10 high, so the last bar argument takes width and the one before
    // it takes height.
    pane.setRange(0.0f, 8.0f, -2.0f, 2.0f);
    EXPECT_EQ(pane.getXSpan(), 8.0f);
    EXPECT_EQ(pane.getYSpan(), 4.0f);
    EXPECT_EQ(pane.getScrollX(), 0.0f);
    EXPECT_EQ(pane.getScrollY(), 0.5f);
    EXPECT_EQ(pane.getZoomX(), 0.4f);
    EXPECT_EQ(pane.getContentWidth(), 180.0f);
    EXPECT_EQ(pane.getContentHeight(), 90.0f);
    EXPECT_EQ(pane.getWidth(), 200);
}

TEST(ScrollablePane, APaneNoLargerThanItsBarsDrawsNoContentAndConvertsToTheRangeCorner)
{
    // With 10-pixel bars on a 10×10 pane there is no content area. Drawing skips drawContent,
    // conversion returns the (xMin, yMax) corner, and mouse input must leave every value finite.
    RecordingPane pane(10, 10, -1.0f, 1.0f, 0.0f, 4.0f, 10, 10);
    const juce::Image image = render(pane);
    EXPECT_TRUE(pane.contents.empty());
    const auto data = pane.screenToData(5.0f, 5.0f);
    EXPECT_EQ(data.x, -1.0f);
    EXPECT_EQ(data.y, 4.0f);
    pane.mouseDown(3, 3, VSTGUI::kLButton);
    pane.mouseDragged(50, 50, VSTGUI::kLButton);
    pane.mouseUp(50, 50, VSTGUI::kLButton);
    EXPECT_TRUE(std::isfinite(pane.getScrollX()));
    EXPECT_TRUE(std::isfinite(pane.getScrollY()));
    for (const auto& call : pane.calls)
    {
        EXPECT_TRUE(std::isfinite(call.x));
        EXPECT_TRUE(std::isfinite(call.y));
    }
}

TEST(ScrollablePane, PointsFarOutsideTheRangeDrawNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 100 pixels over 0..1 at zoom 1: data 0 maps to column 0 and row 99, data 1 to column 99 and
    // row 0.
    RecordingPane pane(100, 100, 0.0f, 1.0f, 0.0f, 1.0f, 0, 0, VSTGUI::kBlackCColor);
    pane.setZoomX(1.0f);
    pane.setZoomY(1.0f);
    pane.onDraw = [&] {
        pane.setFrameColor(MakeCColor(255, 255, 255));
        pane.setFillColor(MakeCColor(255, 255, 255));
        // Huge, infinite-scale and NaN points must draw nothing at all; the image stays wholly
        // black.
        pane.drawPixel(1e30f, 0.5f);
        pane.drawPixel(nan, 0.5f);
        pane.drawDot(-1e20f, 1e20f, 3.0f, true);
        pane.drawRectangle(1e25f, 1e25f, 2e25f, 2e25f, true);
        pane.drawLine(nan, 0.0f, 0.5f, 0.5f);
        pane.drawLine(2e9f, 0.5f, 3e9f, 0.5f);
    };
    const juce::Image image = render(pane);
    EXPECT_EQ(ImageProbe::count(image, ImageProbe::whole(image), 0), 100 * 100);

    // A line to a far point still shows its visible part, on the same slope.
    pane.onDraw = [&] {
        pane.setFrameColor(MakeCColor(255, 255, 255));
        pane.drawLine(0.0f, 0.5f, 1e12f, 0.5f);
        pane.drawLine(0.0f, 0.0f, 1e6f, 1e6f);
    };
    const juce::Image lines = render(pane);
    EXPECT_EQ(ImageProbe::count(lines, PixelBox{0, 50, 100, 51}, 0xffffff), 100);
    EXPECT_EQ(ImageProbe::rgbAt(lines, 30, 69), 0xffffffu) << "the diagonal";
}

} // namespace scrollable_pane_test
