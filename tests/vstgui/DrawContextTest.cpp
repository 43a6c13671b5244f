// The drawing context's pixels: corners included, whole-pixel lines and
// dots, the clip, opaque colours, XOR, dashes, text placement, and nothing
// written outside the image.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/vstgui/drawing/CDrawContext.h"
#include "platform/vstgui/fonts/FontFaces.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"

using namespace VSTGUI;
using tarn::test::ImageProbe;
using tarn::test::PixelBox;

namespace draw_context_test {

// Checks the pixels CDrawContext writes into a juce::Image. A parameterised table draws shapes in
// one ink colour and compares the box and count of ink pixels with expected values. Separate tests
// cover opaque colours, clip replacement, XOR, dashes, closed outlines and text. Shape rectangles
// include both corners, so CRect(2, 3, 7, 9) covers 6×7 pixels. Results are read back through
// ImageProbe, mostly as the box of pixels that differ from a known background. The text checks
// skip when FontFaces reports no font available.
constexpr uint32_t kBackground = 0x202020;
constexpr CColor kInk{250, 200, 10, 255};
// kInk packed as 0xRRGGBB: 250 is 0xfa, 200 is 0xc8 and 10 is 0x0a.
constexpr uint32_t kInkRgb = 0xfac80a;

// One shape case: draw paints with the frame and fill colours already set to kInk. ink is
// half-open, so {2, 3, 8, 10} covers x 2..7 and y 3..9.
struct InkCase
{
    const char* name;
    std::function<void(CDrawContext&)> draw;
    PixelBox ink; // where something must be drawn, and nothing outside
    int pixels;   // how many pixels, or -1 when not counted
};

class DrawContextPixels : public ::testing::TestWithParam<InkCase>
{};

TEST_P(DrawContextPixels, InkLandsExactlyWhereExpected)
{
    const InkCase& c = GetParam();
    CDrawContext context(ImageProbe::filled(64, 48, kBackground));
    context.setFrameColor(kInk);
    context.setFillColor(kInk);
    c.draw(context);
    const juce::Image& image = context.getImage();
    // The box must equal c.ink exactly, so ink that stops short of an edge fails just as ink
    // beyond it does.
    EXPECT_EQ(ImageProbe::inkBounds(image, ImageProbe::whole(image), kBackground), c.ink) << c.name;
    if (c.pixels >= 0)
    {
        EXPECT_EQ(ImageProbe::count(image, ImageProbe::whole(image), kInkRgb), c.pixels) << c.name;
    }
}

// A right triangle whose legs are 20 pixels long; when filled, its ink must reach x 30 and y 30
// inclusive.
const CPoint kTriangle[] = {{10, 10}, {30, 10}, {10, 30}};

INSTANTIATE_TEST_SUITE_P(
    Shapes, DrawContextPixels,
    ::testing::Values(
        InkCase{"stroked rectangle includes both corners",
                [](CDrawContext& c) { c.drawRect(CRect(2, 3, 7, 9)); },
                {2, 3, 8, 10},
                2 * 6 + 2 * 5},
        InkCase{"filled rectangle includes both corners",
                [](CDrawContext& c) { c.fillRect(CRect(2, 3, 7, 9)); },
                {2, 3, 8, 10},
                6 * 7},
        InkCase{"rectangle corners given in reverse",
                [](CDrawContext& c) { c.fillRect(CRect(7, 9, 2, 3)); },
                {2, 3, 8, 10},
                6 * 7},
        InkCase{"one-pixel rectangle", [](CDrawContext& c) { c.fillRect(CRect(5, 5, 5, 5)); }, {5, 5, 6, 6}, 1},
        InkCase{"filled ellipse touches its box's edges",
                [](CDrawContext& c) { c.fillEllipse(CRect(10, 10, 30, 22)); },
                {10, 10, 31, 23},
                -1},
        InkCase{"stroked ellipse touches its box's edges",
                [](CDrawContext& c) { c.drawEllipse(CRect(10, 10, 30, 22)); },
                {10, 10, 31, 23},
                -1},
        InkCase{
            "dot of radius one", [](CDrawContext& c) { c.fillEllipse(CRect(40, 40, 40, 40)); }, {40, 40, 41, 41}, 1},
        InkCase{"width-4 dot",
                [](CDrawContext& c) {
                    // A zero-length line of width 4 stamps a 4×4 square over 19..22, one pixel
                    // before the point and two after it.
                    c.setLineWidth(4);
                    c.moveTo(CPoint(20, 20));
                    c.lineTo(CPoint(20, 20));
                },
                {19, 19, 23, 23},
                16},
        InkCase{"diagonal includes both ends",
                [](CDrawContext& c) {
                    // 10 across and 5 down: one pixel per column gives 11, with both ends
                    // included.
                    c.moveTo(CPoint(5, 5));
                    c.lineTo(CPoint(15, 10));
                },
                {5, 5, 16, 11},
                11},
        InkCase{"steep line includes both ends",
                [](CDrawContext& c) {
                    // 38 rows up and 3 across: one pixel per row gives 39.
                    c.moveTo(CPoint(30, 40));
                    c.lineTo(CPoint(27, 2));
                },
                {27, 2, 31, 41},
                39},
        InkCase{"filled polygon holds its vertices",
                [](CDrawContext& c) { c.drawPolygon(kTriangle, 3, kDrawFilled); },
                {10, 10, 31, 31},
                -1},
        InkCase{"drawing half outside the image",
                [](CDrawContext& c) {
                    // Each piece runs off the image. The rectangle reaches the top-left corner,
                    // the ellipse reaches the right and bottom edges, and the line fills the last
                    // row, so the box is the whole 64×48 image.
                    c.fillRect(CRect(-10, -10, 5, 5));
                    c.fillEllipse(CRect(50, 30, 90, 70));
                    c.moveTo(CPoint(-100, 47));
                    c.lineTo(CPoint(100, 47));
                },
                {0, 0, 64, 48},
                -1},
        InkCase{"offset moves everything",
                [](CDrawContext& c) {
                    // The offset shifts drawing by (20, 10). The 1×1 rectangle includes both
                    // corners, so 2×2 = 4 pixels land at x 20..21 and y 10..11.
                    c.setOffset(CPoint(20, 10));
                    c.fillRect(CRect(0, 0, 1, 1));
                },
                {20, 10, 22, 12},
                4}));

TEST(DrawContext, PenAndFillColoursAreOpaqueWhateverTheirAlpha)
{
    CDrawContext context(ImageProbe::filled(20, 20, kBackground));
    // Alpha 0 is ignored. The line's 20 pixels and the rectangle's 20×3 = 60 pixels are painted at
    // full strength, and the alpha written is 255.
    context.setFrameColor(MakeCColor(10, 200, 30, 0));
    context.moveTo(CPoint(0, 5));
    context.lineTo(CPoint(19, 5));
    context.setFillColor(MakeCColor(100, 0, 0, 0));
    context.fillRect(CRect(0, 10, 19, 12));
    EXPECT_EQ(ImageProbe::count(context.getImage(), {0, 5, 20, 6}, 0x0ac81e), 20);
    EXPECT_EQ(ImageProbe::count(context.getImage(), {0, 10, 20, 13}, 0x640000), 60);
    EXPECT_EQ(context.getImage().getPixelAt(3, 5).getAlpha(), 255);
}

TEST(DrawContext, ClipIsReplacedAndMayGrowAgain)
{
    CDrawContext context(ImageProbe::filled(50, 50, kBackground));
    context.setFillColor(kInk);
    // A clip smaller than the fill cuts the fill to 10×10.
    context.setClipRect(CRect(0, 0, 10, 10));
    context.fillRect(CRect(0, 0, 49, 49));
    EXPECT_EQ(ImageProbe::inkBounds(context.getImage(), {0, 0, 50, 50}, kBackground), (PixelBox{0, 0, 10, 10}));

    // A larger clip replaces the old one instead of intersecting with it, so the fill now reaches
    // 30×30.
    context.setClipRect(CRect(0, 0, 30, 30));
    CRect clip;
    EXPECT_EQ(context.getClipRect(clip), CRect(0, 0, 30, 30));
    context.fillRect(CRect(0, 0, 49, 49));
    EXPECT_EQ(ImageProbe::inkBounds(context.getImage(), {0, 0, 50, 50}, kBackground), (PixelBox{0, 0, 30, 30}));

    // The clip is read back in the coordinates it was set in.
    context.setOffset(CPoint(5, 5));
    context.setClipRect(CRect(0, 0, 4, 4));
    EXPECT_EQ(context.getClipRect(clip), CRect(0, 0, 4, 4));
    // A reset makes the clip the whole 50×50 image in offset coordinates: (0, 0, 50, 50) minus (5,
    // 5) gives (-5, -5, 45, 45).
    context.resetClipRect();
    EXPECT_EQ(context.getClipRect(clip), CRect(-5, -5, 45, 45));
}

TEST(DrawContext, XorTwiceRestoresAndFlipsEachPixelOnce)
{
    // A flat colour with a green diagonal, so the XOR result differs from pixel to pixel.
    juce::Image start = ImageProbe::filled(40, 40, 0x123456);
    for (int x = 0; x < 40; ++x)
        start.setPixelAt(x, x, juce::Colour(0xff00ff00u));
    // The context draws on a copy, which leaves start untouched as the reference.
    CDrawContext context(start.createCopy());
    context.setDrawMode(kXorMode);
    context.setFrameColor(MakeCColor(0xff, 0x00, 0xff));
    context.setFillColor(MakeCColor(0x0f, 0xf0, 0x0f));
    context.setLineWidth(3);
    const CPoint star[] = {{5, 5}, {35, 8}, {20, 35}, {2, 30}};
    auto drawAll = [&] {
        context.drawRect(CRect(3, 3, 20, 20), kDrawFilledAndStroked);
        context.drawPolygon(star, 4, kDrawFilledAndStroked);
        context.moveTo(CPoint(0, 39));
        context.lineTo(CPoint(39, 0));
    };
    // (38, 1) lies on the line x + y = 39 and outside both the rectangle and the star, so after
    // one pass it holds 0x123456 ^ 0xff00ff. If the thick line flipped it twice, it would still
    // read 0x123456.
    drawAll();
    // One pass: a pixel inside the thick line took its colour once.
    EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), 38, 1), 0x123456u ^ 0xff00ffu);
    // A second identical pass must undo the first at every pixel, which requires both passes to
    // touch the same pixels with the same colours.
    drawAll();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(ImageProbe::rgbAt(context.getImage(), x, y), ImageProbe::rgbAt(start, x, y)) << x << "," << y;
}

TEST(DrawContext, DashedLinesLeaveRegularGaps)
{
    CDrawContext context(ImageProbe::filled(40, 4, kBackground));
    context.setFrameColor(kInk);
    // The dash is 4 pixels on and 4 off, starting on at the line's start: x 0..3 on, 4..7 off,
    // 8..11 on.
    context.setLineStyle(kLineOnOffDash);
    context.moveTo(CPoint(0, 1));
    context.lineTo(CPoint(39, 1));
    for (int x = 0; x < 40; ++x)
    {
        const bool on = x % 8 < 4;
        EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), x, 1), on ? kInkRgb : kBackground) << x;
    }
    // The pattern goes on across joined segments.
    CDrawContext joined(ImageProbe::filled(40, 4, kBackground));
    joined.setFrameColor(kInk);
    joined.setLineStyle(kLineOnOffDash);
    joined.moveTo(CPoint(0, 1));
    joined.lineTo(CPoint(5, 1));
    // If the pattern restarted at x 5, x 13 would be at offset 8 and drawn. Carried on from x 0,
    // it is at 13 % 8 = 5, which is a gap.
    joined.lineTo(CPoint(20, 1));
    EXPECT_EQ(ImageProbe::rgbAt(joined.getImage(), 8, 1), kInkRgb);
    EXPECT_EQ(ImageProbe::rgbAt(joined.getImage(), 13, 1), kBackground);
}

// True when a 4-connected fill from `from` through background pixels
// reaches `to`: a closed outline keeps them apart.
bool connected(const juce::Image& image, CPoint from, CPoint to, uint32_t background)
{
    // seen marks pixels already filled, indexed as v·width + h, so each pixel is expanded at most
    // once.
    std::vector<bool> seen(static_cast<size_t>(image.getWidth() * image.getHeight()), false);
    std::vector<CPoint> todo{from};
    while (!todo.empty())
    {
        const CPoint p = todo.back();
        todo.pop_back();
        // Neighbours outside the image are pushed and then dropped here, not checked before
        // pushing.
        if (p.h < 0 || p.v < 0 || p.h >= image.getWidth() || p.v >= image.getHeight())
            continue;
        const size_t i = static_cast<size_t>(p.v * image.getWidth() + p.h);
        // Ink pixels stop the fill. A target that is not background is never reached, so the
        // answer is then false.
        if (seen[i] || ImageProbe::rgbAt(image, p.h, p.v) != background)
            continue;
        if (p == to)
            return true;
        seen[i] = true;
        // Only the four edge neighbours are pushed, so the fill cannot slip through the
        // corner-to-corner step of a diagonal outline.
        todo.insert(todo.end(), {{p.h + 1, p.v}, {p.h - 1, p.v}, {p.h, p.v + 1}, {p.h, p.v - 1}});
    }
    return false;
}

TEST(DrawContext, OutlinesAreClosed)
{
    CDrawContext context(ImageProbe::filled(220, 120, kBackground));
    context.setFrameColor(kInk);
    context.drawEllipse(CRect(10, 10, 100, 50));
    // A 6-pixel-wide ellipse checks that thin outlines stay closed too.
    context.drawEllipse(CRect(120, 10, 126, 100));
    const CPoint spiky[] = {{20, 70}, {100, 62}, {60, 110}, {55, 80}};
    context.drawPolygon(spiky, 4);
    context.setLineWidth(2);
    context.setFillColor(MakeCColor(40, 90, 200));
    // Width 2 and filled-and-stroked: the fill shows inside at (170, 60) as 0x285ac8, and the
    // stroke covers x 141 next to the left edge.
    context.drawEllipse(CRect(140, 20, 200, 100), kDrawFilledAndStroked);
    context.setLineStyle(kLineOnOffDash);
    context.drawRect(CRect(135, 5, 210, 110));
    tarn::test::TestOutput::savePng(context.getImage(), "outlines");
    const juce::Image& image = context.getImage();
    // Each start point lies inside one outline; reaching the image corner from it would mean the
    // outline has a gap.
    EXPECT_FALSE(connected(image, CPoint(55, 30), CPoint(0, 0), kBackground));
    EXPECT_FALSE(connected(image, CPoint(123, 55), CPoint(0, 0), kBackground));
    EXPECT_FALSE(connected(image, CPoint(60, 75), CPoint(0, 119), kBackground));
    EXPECT_EQ(ImageProbe::rgbAt(image, 170, 60), 0x285ac8u);
    EXPECT_EQ(ImageProbe::rgbAt(image, 141, 60), kInkRgb);
}

class DrawContextText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the font faces, the text checks skip rather than fail.
        if (!FontFaces::available())
            GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    // Draws black text on a 240×60 white image with the given alignment and font, saves it when
    // shot is given, and returns the box of non-white pixels. style -1 is passed to setFont
    // unchanged.
    static PixelBox inkOf(CHoriTxtAlign align, const char* text, const CRect& box, CFontRef font = kNormalFont,
                          int32_t style = -1, const char* shot = nullptr)
    {
        CDrawContext context(ImageProbe::filled(240, 60, 0xffffff));
        context.setFontColor(kBlackCColor);
        context.setFont(font, 0, style);
        context.drawString(text, box, false, align);
        if (shot != nullptr)
            tarn::test::TestOutput::savePng(context.getImage(), shot);
        return ImageProbe::inkBounds(context.getImage(), ImageProbe::whole(context.getImage()), 0xffffff);
    }
};

TEST_F(DrawContextText, InkFollowsTheAlignment)
{
    const CRect box(20, 10, 220, 40);
    const PixelBox left = inkOf(kLeftText, "Tarn", box, kNormalFont, -1, "text-left");
    const PixelBox centre = inkOf(kCenterText, "Tarn", box, kNormalFont, -1, "text-centre");
    const PixelBox right = inkOf(kRightText, "Tarn", box, kNormalFont, -1, "text-right");
    ASSERT_FALSE(left.empty());
    // The left ink starts within 2 pixels of the box's left edge, and the right ink ends within 2
    // pixels of its right edge.
    EXPECT_LE(left.x0 - box.left, 2);
    EXPECT_LE(box.right - right.x1, 2);
    EXPECT_NEAR((centre.x0 + centre.x1) / 2.0, (box.left + box.right) / 2.0, 2.0);
    // Vertically centred: the capitals sit around the box's middle.
    EXPECT_NEAR((left.y0 + left.y1) / 2.0, (box.top + box.bottom) / 2.0, 3.0);
    // The same ink, moved (anti-aliased edges may differ by a pixel).
    EXPECT_NEAR(left.y0, right.y0, 1);
    EXPECT_NEAR(left.x1 - left.x0, right.x1 - right.x0, 1);
}

TEST_F(DrawContextText, TextIsCutAtItsRectangleAndMeasured)
{
    const CRect narrow(30, 10, 60, 40);
    const PixelBox ink = inkOf(kLeftText, "MWMWMWMWMWMW", narrow);
    ASSERT_FALSE(ink.empty());
    // Twelve wide letters are far wider than the 30-pixel box, so the ink is cut at the box yet
    // still reaches within 3 pixels of its right edge.
    EXPECT_GE(ink.x0, narrow.left);
    EXPECT_LE(ink.x1, narrow.right);
    EXPECT_GE(ink.x1, narrow.right - 3); // the line goes on past the edge
    EXPECT_GE(ink.y0, narrow.top);
    EXPECT_LE(ink.y1, narrow.bottom);

    CDrawContext context(ImageProbe::filled(10, 10, 0));
    context.setFont(kNormalFont);
    // getStringWidth in the plain font matches the drawn ink width within 3 pixels. Bold measures
    // wider, the small font measures narrower, and an empty string measures 0.
    const CCoord plain = context.getStringWidth("Tarn V2");
    const PixelBox drawn = inkOf(kLeftText, "Tarn V2", CRect(0, 0, 200, 30));
    EXPECT_NEAR(plain, drawn.x1 - drawn.x0, 3);
    context.setFont(kNormalFont, 0, kBoldFace);
    EXPECT_GT(context.getStringWidth("Tarn V2"), plain);
    context.setFont(kNormalFontSmall);
    EXPECT_LT(context.getStringWidth("Tarn V2"), plain);
    EXPECT_EQ(context.getStringWidth(""), 0);
}

TEST_F(DrawContextText, OpaqueTextFillsItsRectangleFirst)
{
    CDrawContext context(ImageProbe::filled(100, 40, 0xffffff));
    context.setFillColor(MakeCColor(0, 0, 200));
    context.setFontColor(kWhiteCColor);
    // The fill covers x 10..49 and y 10..29: (11, 11) is inside, (9, 11) lies left of it, and the
    // far corner (50, 30) stays white, so here the right and bottom edges are not filled.
    context.drawString("x", CRect(10, 10, 50, 30), true);
    EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), 11, 11), 0x0000c8u);
    EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), 9, 11), 0xffffffu);
    EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), 50, 30), 0xffffffu);
}

} // namespace draw_context_test
