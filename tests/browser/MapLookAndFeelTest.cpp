// The browser's look-and-feel: its colours, the flat tick box of toggle
// buttons, the dark table header with its sort triangles, and the scroll
// bars' width.
#include "browser/look/CMapLookAndFeel.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/browser/SoundMapViewRig.h"

#include <gtest/gtest.h>

using tarn::CMapLookAndFeel;
using tarn::test::ImageProbe;
using tarn::test::PixelBox;

namespace {

// The dark and light colours of the table, and the two brighter ones that brightDark() and
// brightLight() return.
constexpr uint32_t kDark = 0x292b2a;
constexpr uint32_t kLight = 0xdce0df;
constexpr uint32_t kBrightDark = 0x666766;
constexpr uint32_t kBrightLight = 0xe6e8e8;

// The look-and-feel and header are members so that every column() call draws against the same
// header. The header has no columns until a test adds them.
class MapLookAndFeel : public ::testing::Test
{
protected:
    // The tick box of a toggle button `height` pixels high, on black, its
    // text colour white.
    juce::Image toggle(int height, bool on)
    {
        // The button has no parent and both mouse flags are false, so only the look-and-feel's
        // idle drawing ends up in the image.
        juce::ToggleButton button;
        button.setSize(100, height);
        button.setToggleState(on, juce::dontSendNotification);
        button.setColour(juce::ToggleButton::textColourId, juce::Colours::white);
        // On black, with white text, every pixel the box draws differs from the background, so
        // inkBounds finds the box.
        juce::Image image = ImageProbe::filled(100, height, 0x000000);
        juce::Graphics g(image);
        lookAndFeel.drawToggleButton(g, button, false, false);
        return image;
    }

    // One header column 100 x height over a known colour.
    juce::Image column(int height, int flags, bool over = false, bool down = false)
    {
        // A pixel still at 0x123456 after drawing shows where the column painted nothing.
        juce::Image image = ImageProbe::filled(100, height, 0x123456);
        juce::Graphics g(image);
        // The column name is empty, so only the fill and any sort triangle can leave ink. The
        // column id is 1 and the width is 100.
        lookAndFeel.drawTableHeaderColumn(g, header, {}, 1, 100, height, over, down, flags);
        return image;
    }

    tarn::test::SoundMapViewRig rig;
    CMapLookAndFeel lookAndFeel;
    juce::TableHeaderComponent header;
};

// How many pixels of row y differ from the background.
int inkInRow(const juce::Image& image, int y, uint32_t background)
{
    // count gives the pixels equal to the background in this one-row box; subtracting it from the
    // width leaves the inked pixels.
    return image.getWidth() - ImageProbe::count(image, {0, y, image.getWidth(), y + 1}, background);
}

} // namespace

TEST_F(MapLookAndFeel, ColourTableReadsBack)
{
    EXPECT_EQ(CMapLookAndFeel::brightDark().getARGB(), 0xff000000u | kBrightDark);
    EXPECT_EQ(CMapLookAndFeel::brightLight().getARGB(), 0xff000000u | kBrightLight);
    const struct
    {
        int id;
        uint32_t argb;
    } expected[] = {
        {0x1000100, 0x00000000},          {0x1000101, 0xff000000 | kBrightDark}, {0x1000103, 0xff000000 | kBrightLight},
        {0x1000102, 0xff000000 | kLight}, {0x1000202, 0xff000000 | kBrightDark}, {0x1001b00, 0xff777779},
        {0x1001c00, 0xff000000 | kLight}, {0x1000400, 0xff000000 | kLight},      {0x1000300, 0xff000000 | kDark},
        {0x1000b00, 0xff000000 | kDark},  {0x1000c00, 0xff000000 | kLight},      {0x1000d00, 0xff000000 | kLight},
        {0x1000a00, 0xff000000 | kLight}, {0x1002800, 0xff000000 | kDark},       {0x1002810, 0xff000000 | kLight},
        {0x1002820, 0xff000000 | kLight}, {0x1000600, 0xff000000 | kLight},      {0x1000700, 0xff000000 | kDark},
        {0x1000800, 0xff000000 | kLight}, {0x1000900, 0xff000000 | kBrightDark}, {0x1001800, 0xff000000 | kDark},
        {0x1001810, 0xff000000 | kLight}, {0x1001820, 0xff000000 | kLight},      {0x1001310, 0xff808080},
    };
    // Asserting the size first ties the table's length to the list below. Each entry is then read
    // back through findColour by its id.
    ASSERT_EQ(CMapLookAndFeel::colourTable().size(), std::size(expected));
    for (const auto& e : expected)
        EXPECT_EQ(lookAndFeel.findColour(e.id).getARGB(), e.argb) << std::hex << e.id;
    // The 14-pixel width is what MapNavigator relies on to turn a 512-pixel viewport into 498
    // visible pixels.
    EXPECT_EQ(lookAndFeel.getDefaultScrollbarWidth(), 14);
    // Two calls return the same object, so the browser shares one look-and-feel instance.
    EXPECT_EQ(&tarn::getMapLookAndFeel(), &tarn::getMapLookAndFeel());
}

TEST_F(MapLookAndFeel, TickBoxFollowsTheButtonsHeight)
{
    // The box starts at x 4 in both cases and is centred vertically. At height 20, y 6 to 14
    // leaves 6 above and 6 below. At height 40, y 12 to 27 leaves 12 above and 13 below.
    const struct
    {
        int height;
        PixelBox box;
    } cases[] = {
        {20, {4, 6, 12, 14}},  // 8 pixels: the height less 12
        {40, {4, 12, 19, 27}}, // at most 15
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        // Only the box lies left of the text, which starts 9 pixels after it.
        const PixelBox left{0, 0, c.box.x1 + 4, c.height};
        const juce::Image off = toggle(c.height, false);
        EXPECT_EQ(ImageProbe::inkBounds(off, left, 0x000000), c.box);
        const int side = c.box.x1 - c.box.x0;
        // A one-pixel square outline of side s has 4s − 4 pixels: 28 for side 8 and 56 for side
        // 15.
        EXPECT_EQ(ImageProbe::count(off, c.box, 0xffffff), 4 * side - 4) << "an outline only";

        const juce::Image on = toggle(c.height, true);
        EXPECT_EQ(ImageProbe::inkBounds(on, left, 0x000000), c.box);
        // Three pixels in from each edge there is a solid fill: 2 × 2 = 4 pixels for side 8 and 9
        // × 9 = 81 for side 15.
        const PixelBox inner{c.box.x0 + 3, c.box.y0 + 3, c.box.x1 - 3, c.box.y1 - 3};
        EXPECT_EQ(ImageProbe::count(on, inner, 0xffffff), (side - 6) * (side - 6)) << "filled inside";
        EXPECT_EQ(ImageProbe::rgbAt(on, c.box.x0 + 1, c.box.y0 + 1), 0x000000u) << "a gap inside the outline";
    }
}

TEST_F(MapLookAndFeel, SortTrianglePointsUpForwardsAndDownBackwards)
{
    using Header = juce::TableHeaderComponent;
    // At 40 pixels high, the rows 0.35 h and 0.65 h are 14 and 26, matching the ink bounds below.
    constexpr int h = 40;
    // f = 20, w = 96: the triangle spans x 71..91; its apex row is 0.35 h
    // (14) forwards and 0.65 h (26) backwards, its base the other.
    const juce::Image forwards = column(h, Header::sortedForwards);
    const juce::Image backwards = column(h, Header::sortedBackwards);
    const PixelBox all = ImageProbe::whole(forwards);
    EXPECT_EQ(ImageProbe::inkBounds(forwards, all, 0x123456), (PixelBox{71, 14, 91, 26}));
    EXPECT_EQ(ImageProbe::inkBounds(backwards, all, 0x123456), (PixelBox{71, 14, 91, 26}));
    // The apex row carries fewer than 4 inked pixels and a base row more than 16 of the triangle's
    // 20-pixel span. That is how the checks tell up from down.
    EXPECT_LT(inkInRow(forwards, 14, 0x123456), 4) << "apex on top";
    EXPECT_GT(inkInRow(forwards, 25, 0x123456), 16) << "base below";
    EXPECT_LT(inkInRow(backwards, 25, 0x123456), 4) << "apex below";
    EXPECT_GT(inkInRow(backwards, 14, 0x123456), 16) << "base on top";
    // Black at 0x99 over the header.
    EXPECT_EQ(ImageProbe::rgbAt(forwards, 81, 22),
              juce::Colour(0xff123456).overlaidWith(juce::Colour(0x99000000)).getARGB() & 0xffffffu);
}

TEST_F(MapLookAndFeel, ColumnFillFollowsTheMouse)
{
    // With no flags and no mouse the column paints nothing, so all 2400 pixels keep the
    // background. Hovering fills the column with the bright dark colour, and pressing with the
    // mouse over it fills it with the dark colour instead.
    const juce::Image idle = column(24, 0);
    EXPECT_EQ(ImageProbe::count(idle, ImageProbe::whole(idle), 0x123456), 100 * 24) << "the header shows through";
    const juce::Image over = column(24, 0, true);
    EXPECT_EQ(ImageProbe::count(over, ImageProbe::whole(over), kBrightDark), 100 * 24);
    const juce::Image down = column(24, 0, true, true);
    EXPECT_EQ(ImageProbe::count(down, ImageProbe::whole(down), kDark), 100 * 24);
}

TEST_F(MapLookAndFeel, HeaderBackgroundIsDarkWithThinDividers)
{
    // The columns are 50 and 30 wide, which leaves 20 pixels on the right that belong to no
    // column.
    header.addColumn("A", 1, 50);
    header.addColumn("B", 2, 30);
    header.setSize(100, 20);
    juce::Image image = ImageProbe::filled(100, 20, 0xff00ff);
    {
        juce::Graphics g(image);
        lookAndFeel.drawTableHeaderBackground(g, header);
    }
    // The divider colour is white at alpha 0x33 over the dark fill; countNear accepts 1 step of
    // difference per channel.
    const uint32_t line = juce::Colour(0xff000000 | kDark).overlaidWith(juce::Colour(0x33ffffff)).getARGB() & 0xffffffu;
    // The magenta background must be fully covered by the dark fill.
    EXPECT_EQ(ImageProbe::rgbAt(image, 10, 5), kDark);
    EXPECT_EQ(ImageProbe::countNear(image, {0, 19, 100, 20}, line, 1), 100) << "bottom edge";
    EXPECT_EQ(ImageProbe::countNear(image, {49, 0, 50, 19}, line, 1), 19) << "first divider";
    EXPECT_EQ(ImageProbe::countNear(image, {79, 0, 80, 19}, line, 1), 19) << "second divider";
    // Above the bottom row, 19 + 19 = 38: only the two divider columns, x 49 and x 79, carry the
    // line. The unused 20 pixels on the right get none.
    EXPECT_EQ(ImageProbe::countNear(image, {0, 0, 100, 19}, line, 1), 38);
}
