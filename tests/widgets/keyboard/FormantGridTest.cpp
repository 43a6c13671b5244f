// The vocal filter's pad: where points sit for their values, what a press
// grabs and a drag writes, the background frame, and the cursor's dot and
// radius circle as drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/vstgui/drawing/CDrawContext.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/vstgui/StripPicture.h"
#include "tests/support/ui/widgets/RecordingInstrument.h"
#include "widgets/appearance/SwitchImage.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/keyboard/ADragableFormantGrid.h"
#include "widgets/keyboard/ADragableFormantGridClient.h"
#include "widgets/services/BitmapCache.h"

using tarn::test::ImageProbe;
using tarn::test::PixelBox;
using tarn::test::RecordingInstrument;

namespace {

// Checks ADragableFormantGrid, the vocal filter's pad, against a fake client that maps grid
// handles to parameters and can supply a cursor and a radius. The fixture registers a 106 by 93
// background strip of three flat frames and six flat 16 by 16 point strips, then seeds the five
// vowel points' x and y values at parameters 153 + 2p and 154 + 2p. make() builds the grid at
// (284, 15) and clears the recorded calls, so every test sees only what it causes. A value v puts
// a point at x = 284 + 109v and y = 15 + 95v, truncated; presses and drags write the inverse back,
// clamped to the pad, and drawing is probed pixel by pixel.
constexpr int kBackgroundParameter = 85;
constexpr int kListen = 186;
constexpr int kCursorX = 44;
constexpr int kCursorY = 45;
constexpr int kMoved = 244;
constexpr uint32_t kBackFrames[] = {0x202020, 0x303030, 0x404040};
constexpr uint32_t kPointColour = 0x00c0ff;

// A client with the editor's parameters unless told otherwise, and a cursor
// and radius a test sets.
class FakeClient : public ADragableFormantGridClient
{
public:
    // Only the cursor's index answers, and only while hasCursor is set; a false return leaves the
    // grid without a cursor to draw.
    bool getFormantPoint(int index, float* x, float* y) override
    {
        if (index != kCursorPoint || !hasCursor)
            return false;
        *x = cursorX;
        *y = cursorY;
        return true;
    }
    bool getFormantRadius(float* r) override
    {
        if (!hasRadius)
            return false;
        *r = radius;
        return true;
    }
    // Handles outside the table give -1.
    int getFormantGridParameter(int handle) override
    {
        if (handle < 0 || handle >= kHandleCount)
            return -1;
        return parameters[handle];
    }
    // Handle 0 is kListen, handles 1 to 10 are the five points' x and y from 153 to 162, then the
    // cursor's x and y and kMoved: 14 entries, matching the loop over handles in the first test.
    int parameters[kHandleCount] = {
        kListen, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, kCursorX, kCursorY, kMoved};
    bool hasCursor = false;
    bool hasRadius = false;
    float cursorX = 0.5f;
    float cursorY = 0.5f;
    float radius = 0.0f;
};

class FormantGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearBitmapCache();
        // Ids 8000 to 8005 give six point pictures: the five vowel points and the cursor at index
        // 5.
        tarn::test::registerStrip(9000, 106, 93, {kBackFrames[0], kBackFrames[1], kBackFrames[2]});
        for (int id = 8000; id <= 8005; ++id)
            tarn::test::registerStrip(id, 16, 16, {kPointColour});
        background = std::make_unique<SwitchImage>(getCachedBitmap(9000), 106, 93, 3, false, nullptr);
        for (int i = 0; i < 6; ++i)
            points[i] = std::make_unique<SwitchImage>(getCachedBitmap(8000 + i), 16, 16, 1, true, nullptr);
        instrument.setGuiInterface(&gui);
        // The vowel points spread along the pad's right half, away from the
        // places the tests press.
        for (int point = 0; point < 5; ++point)
        {
            // x runs 0.6, 0.68, 0.76, 0.84, 0.92 with y 0.9 for all; point 4 lands at x = 284 +
            // 100.28 → 384 and y = 15 + 85.5 → 100.
            instrument.values[153 + 2 * point] = 0.6f + 0.08f * static_cast<float>(point);
            instrument.values[154 + 2 * point] = 0.9f;
        }
    }
    void TearDown() override
    {
        // The grid is released before the cache is emptied.
        grid.reset();
        clearBitmapCache();
    }
    ADragableFormantGrid& make()
    {
        ADragableFormantGrid::Images images{background.get(),
                                            points[0].get(),
                                            points[1].get(),
                                            points[2].get(),
                                            points[3].get(),
                                            points[4].get(),
                                            points[5].get()};
        // The grid is moved after construction, then the calls are cleared so reads and writes
        // made while building do not count in the tests.
        grid = std::make_unique<ADragableFormantGrid>(images, &instrument, kBackgroundParameter, &client);
        grid->setPosition(284, 15);
        instrument.clearCalls();
        return *grid;
    }
    // Presses at a point of the panel (the grid lies at (284, 15)).
    void pressAt(int panelX, int panelY) { grid->mouseDown(panelX - 284, panelY - 15, 2); }
    void dragTo(int panelX, int panelY) { grid->mouseDragged(panelX - 284, panelY - 15, 2); }
    juce::Image paint()
    {
        // The 420 by 140 image starts transparent and is wider than the grid, so pixels right of
        // the pad stay empty and can be checked.
        VSTGUI::CDrawContext context(juce::Image(juce::Image::ARGB, 420, 140, true, juce::SoftwareImageType()));
        grid->draw(&context, 284, 15);
        return context.getImage();
    }

    tarn::test::ScopedResources resources;
    GuiInterface gui;
    RecordingInstrument instrument;
    FakeClient client;
    std::unique_ptr<SwitchImage> background;
    std::unique_ptr<SwitchImage> points[6];
    std::unique_ptr<ADragableFormantGrid> grid;
};

} // namespace

TEST_F(FormantGrid, ReadsItsParametersOnceAndListensToThem)
{
    make();
    EXPECT_EQ(grid->getWidth(), 106);
    EXPECT_EQ(grid->getHeight(), 93);
    for (int handle = 0; handle < 14; ++handle)
        EXPECT_EQ(grid->getGridParameter(handle), client.parameters[handle]);
    // Changed after construction; the grid still answers 153, so the map was read once and kept.
    client.parameters[1] = 999; // asked once only
    EXPECT_EQ(grid->getGridParameter(1), 153);
    // kMoved is written on every move but has no receptor.
    for (int index : {kListen, kBackgroundParameter, kCursorX, kCursorY, 153, 162})
        EXPECT_EQ(gui.countReceptors(index), 1) << index;
    EXPECT_EQ(gui.countReceptors(kMoved), 0);
    // Placed from the parameters at construction.
    EXPECT_EQ(grid->getPointX(0), static_cast<int>(276 + 109 * 0.6f) + 8);
    // 15 + 85.5 truncates to 100.
    EXPECT_EQ(grid->getPointY(0), static_cast<int>(15 + 95 * 0.9f));
}

TEST_F(FormantGrid, ValuesPlacePointsOnThePad)
{
    make();
    struct Case
    {
        float x, y;
        int cx, cy;
    };
    for (const Case& c : {Case{0.0f, 0.0f, 284, 15}, Case{1.0f, 1.0f, 393, 110}, Case{0.5f, 0.5f, 338, 62}})
    {
        // 155 and 156 are point 1's x and y; the point moves as soon as the parameter does.
        instrument.setParameter(155, c.x);
        instrument.setParameter(156, c.y);
        EXPECT_EQ(grid->getPointX(1), c.cx) << c.x;
        EXPECT_EQ(grid->getPointY(1), c.cy) << c.y;
    }
    // The flag is set by hand so that the change of kListen, which places no point, must be what
    // clears it.
    grid->setUpToDate(true);
    instrument.setParameter(kListen, 0.0f);
    EXPECT_FALSE(grid->isUpToDate()) << "every registered parameter redraws the grid";
}

TEST_F(FormantGrid, APressAwayFromThePointsMovesTheCursorThere)
{
    make();
    // (300, 50) is (16, 35) inside the grid, so the cursor is written as 16/109 and 35/95, then
    // kMoved is written as 0; no begin or end edit wraps the writes.
    pressAt(300, 50);
    EXPECT_EQ(grid->getDraggedPoint(), ADragableFormantGrid::kCursor);
    const auto writes = instrument.callsNamed("setParameter");
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].index, kCursorX);
    EXPECT_FLOAT_EQ(writes[0].value, 16.0f / 109.0f);
    EXPECT_EQ(writes[1].index, kCursorY);
    EXPECT_FLOAT_EQ(writes[1].value, 35.0f / 95.0f);
    EXPECT_EQ(writes[2].index, kMoved);
    EXPECT_EQ(writes[2].value, 0.0f);
    EXPECT_EQ(grid->getPointX(5), 300);
    EXPECT_EQ(grid->getPointY(5), 50);
    EXPECT_EQ(instrument.count("beginEdit") + instrument.count("endEdit"), 0);
}

TEST_F(FormantGrid, DragsKeepTheGrabOffsetAndStayOnThePad)
{
    make();
    // At 0.5 point 0 sits at 284 + 54.5 → 338 and 15 + 47.5 → 62.
    instrument.setParameter(153, 0.5f);
    instrument.setParameter(154, 0.5f); // point 0 at (338, 62)
    // The press lands 3 right of and 2 above the centre, and that offset is kept: a drag to (351,
    // 70) puts the centre at (348, 72).
    pressAt(341, 60);
    ASSERT_EQ(grid->getDraggedPoint(), 0);
    EXPECT_EQ(grid->getPointX(0), 338) << "a press does not move the grabbed point";
    instrument.clearCalls();
    dragTo(351, 70);
    EXPECT_EQ(grid->getPointX(0), 348);
    EXPECT_EQ(grid->getPointY(0), 72);
    // Far outside, the point stops at the pad's edge (393, 110) and both values clamp to 1; far to
    // the other side it stops at (284, 15) with values 0.
    dragTo(900, 900);
    EXPECT_EQ(grid->getPointX(0), 393);
    EXPECT_EQ(grid->getPointY(0), 110);
    EXPECT_NEAR(instrument.values[153], 1.0f, 1e-6f);
    EXPECT_NEAR(instrument.values[154], 1.0f, 1e-6f);
    dragTo(-500, -500);
    EXPECT_EQ(grid->getPointX(0), 284);
    EXPECT_EQ(grid->getPointY(0), 15);
    EXPECT_EQ(instrument.values[153], 0.0f);
    EXPECT_EQ(instrument.values[154], 0.0f);
    EXPECT_EQ(instrument.callsNamed("setParameter").back().index, kMoved);
}

TEST_F(FormantGrid, OverlappingPointsGoToTheCursorThenTheHighestNumber)
{
    make();
    // Points 1 and 3 both end up at 0.2, which is x = 284 + 21.8 → 305 and y = 15 + 19 → 34.
    for (int index : {155, 159})
        instrument.setParameter(index, 0.2f); // points 1 and 3
    for (int index : {156, 160})
        instrument.setParameter(index, 0.2f);
    const int cx = grid->getPointX(1);
    const int cy = grid->getPointY(1);
    // 7 pixels from the centre is inside each 16-pixel square, and of the two points the
    // higher-numbered one, 3, is grabbed.
    pressAt(cx + 7, cy - 7); // inside both, strictly
    EXPECT_EQ(grid->getDraggedPoint(), 3);
    // The release ends the grab before the next press.
    grid->mouseUp(0, 0, 2);

    instrument.setParameter(kCursorX, 0.2f);
    instrument.setParameter(kCursorY, 0.2f);
    // With the cursor on the same spot, it is grabbed before either point.
    pressAt(cx, cy);
    EXPECT_EQ(grid->getDraggedPoint(), ADragableFormantGrid::kCursor);
    grid->mouseUp(0, 0, 2);

    // 8 pixels from the centre hits no square, so the press counts as a miss on all of them.
    pressAt(cx + 8, cy); // on the edge: a miss, the cursor jumps there
    EXPECT_EQ(grid->getPointX(5), cx + 8);
}

TEST_F(FormantGrid, AfterTheReleaseDragsMoveNothing)
{
    make();
    pressAt(300, 50);
    // After the release, the dragged point is -1, drags write nothing and the cursor stays at x =
    // 300.
    grid->mouseUp(16, 35, 2);
    instrument.clearCalls();
    dragTo(320, 60);
    EXPECT_EQ(grid->getDraggedPoint(), -1);
    EXPECT_EQ(instrument.count("setParameter"), 0);
    EXPECT_EQ(grid->getPointX(5), 300);
}

TEST_F(FormantGrid, EachPointsYGoesToItsOwnYParameter)
{
    // Handle 2 is point 0's y parameter.
    client.parameters[2] = 170; // point 0's y is not the parameter after its x
    make();
    instrument.setParameter(153, 0.5f);
    instrument.setParameter(170, 0.5f);
    // The press lands on the centre exactly, so the drag moves the centre by the full mouse step.
    pressAt(338, 62);
    ASSERT_EQ(grid->getDraggedPoint(), 0);
    dragTo(340, 70);
    // y = 70 - 15 = 55 inside the grid, and 0.010526316 is 1/95, so the written value is 55/95.
    EXPECT_FLOAT_EQ(instrument.values[170], 55.0f * 0.010526316f);
    for (const auto& call : instrument.callsNamed("setParameter"))
        EXPECT_NE(call.index, 154);
}

TEST_F(FormantGrid, TheBackgroundParameterPicksTheFrame)
{
    make();
    struct Case
    {
        float value;
        int frame;
    };
    // The frame is the value times three, truncated and kept within 0 to 2: 0.5 gives 1, 0.99
    // gives 2, 1.0 would give 3 and stays at 2, while -3 and NaN give 0.
    for (const Case& c : {Case{0.0f, 0},
                          Case{0.5f, 1},
                          Case{0.99f, 2},
                          Case{1.0f, 2},
                          Case{-3.0f, 0},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0}})
    {
        // Set directly, not through setParameter, so the frame is picked when the grid is drawn.
        instrument.values[kBackgroundParameter] = c.value;
        const juce::Image image = paint();
        EXPECT_EQ(ImageProbe::rgbAt(image, 284 + 2, 15 + 2), kBackFrames[c.frame]) << c.value;
        EXPECT_EQ(ImageProbe::rgbAt(image, 284 + 105, 15 + 20), kBackFrames[c.frame]) << c.value;
        // The pad is 106 pixels wide: x = 105 is still inside it, x = 106 is untouched transparent
        // black.
        EXPECT_EQ(ImageProbe::rgbAt(image, 284 + 106, 15 + 20), 0x000000u) << "106 wide";
    }
}

TEST_F(FormantGrid, PointsAreKeyedSquaresAroundTheirCentres)
{
    make();
    // Points 1 to 4 go to x = 1.0, at 393, out of the probed box that stops at x = 370.
    for (int point = 1; point < 5; ++point)
        instrument.setParameter(153 + 2 * point, 1.0f);
    // 0.25 puts point 0 at 284 + 27.25 → 311 and 15 + 23.75 → 38, so the picture spans 303 to 319
    // and 30 to 46.
    instrument.setParameter(153, 0.25f);
    instrument.setParameter(154, 0.25f);
    const int cx = grid->getPointX(0);
    const int cy = grid->getPointY(0);
    const juce::Image image = paint();
    const PixelBox box = ImageProbe::inkBounds(image, {284, 15, 370, 70}, kBackFrames[0]);
    EXPECT_EQ(box, (PixelBox{cx - 8, cy - 8, cx + 8, cy + 8}));
}

TEST_F(FormantGrid, TheCursorIsARedDotAndTheRadiusADarkRedEllipse)
{
    make();
    for (int point = 0; point < 5; ++point)
    {
        instrument.setParameter(153 + 2 * point, 1.0f);
        instrument.setParameter(154 + 2 * point, 1.0f);
    }
    // With the cursor at 0.1 and 0.2, its centre is 284 + 10.9 → 294 and 15 + 19 → 34.
    client.hasCursor = true;
    client.cursorX = 0.1f;
    client.cursorY = 0.2f;
    client.hasRadius = true;
    client.radius = 0.25f;
    const juce::Image image = paint();
    const int cx = static_cast<int>(284 + 109 * 0.1f);
    const int cy = static_cast<int>(15 + 95 * 0.2f);
    EXPECT_EQ(grid->getPointX(5), cx) << "the cursor follows the client at every draw";
    EXPECT_EQ(grid->getPointY(5), cy);

    // Each box starts inverted, so the first matching pixel sets all four edges.
    PixelBox red{image.getWidth(), image.getHeight(), 0, 0};
    PixelBox darkRed = red;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            PixelBox* box = nullptr;
            const uint32_t rgb = ImageProbe::rgbAt(image, x, y);
            // Only exact colours count; blended edge pixels of other shades are left out of both
            // boxes.
            if (rgb == 0xff0000)
                box = &red;
            if (rgb == 0x7f0000)
                box = &darkRed;
            if (box == nullptr)
                continue;
            box->x0 = std::min(box->x0, x);
            box->y0 = std::min(box->y0, y);
            box->x1 = std::max(box->x1, x + 1);
            box->y1 = std::max(box->y1, y + 1);
        }
    // The dot is 4 by 4 pixels and covers the cursor's centre.
    EXPECT_EQ(red.x1 - red.x0, 4);
    EXPECT_EQ(red.y1 - red.y0, 4);
    EXPECT_TRUE(red.x0 <= cx && cx < red.x1 && red.y0 <= cy && cy < red.y1);
    // R = 28: (339 - 28, 63 - 25.2) to (339 + 28, 63 + 25.2), edges truncated
    // and both included.
    EXPECT_EQ(darkRed, (PixelBox{311, 37, 368, 89}));
}

TEST_F(FormantGrid, NoCursorOrRadiusFromTheClientDrawsNeither)
{
    make();
    for (int point = 0; point < 5; ++point)
        instrument.setParameter(153 + 2 * point, 1.0f);
    // Each bad radius is tried together with a NaN cursor x; neither a cursor nor a ring may be
    // drawn.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), -0.5f, std::numeric_limits<float>::infinity()};
    for (float radius : bad)
    {
        client.hasCursor = true;
        client.cursorX = std::numeric_limits<float>::quiet_NaN();
        client.hasRadius = true;
        client.radius = radius;
        const juce::Image image = paint();
        // The points sit at x = 393 and y = 100, so their squares start at 385 and 92 and lie
        // outside the probed box's right edge.
        EXPECT_EQ(ImageProbe::inkBounds(image, {284, 15, 385, 100}, kBackFrames[0]), PixelBox{}) << radius;
    }
    client.hasCursor = false;
    client.hasRadius = false;
    const juce::Image image = paint();
    EXPECT_EQ(ImageProbe::inkBounds(image, {284, 15, 385, 100}, kBackFrames[0]), PixelBox{});
}

// Stands alone, without the fixture, to save a picture of the pad with five spread vowel points, a
// cursor and a radius.
TEST(FormantGridArtwork, TheDrawnPadWithItsCursorAndRadius)
{
    clearBitmapCache();
    GuiInterface gui;
    RecordingInstrument instrument;
    instrument.setGuiInterface(&gui);
    const float vowels[5][2] = {{0.2f, 0.2f}, {0.8f, 0.25f}, {0.5f, 0.5f}, {0.25f, 0.8f}, {0.75f, 0.8f}};
    for (int point = 0; point < 5; ++point)
    {
        instrument.values[153 + 2 * point] = vowels[point][0];
        instrument.values[154 + 2 * point] = vowels[point][1];
    }
    FakeClient client;
    client.hasCursor = true;
    client.cursorX = 0.62f;
    client.cursorY = 0.4f;
    client.hasRadius = true;
    client.radius = 0.3f;
    SwitchImage background(getCachedBitmap(9000), 106, 93, 2, false, nullptr);
    std::unique_ptr<SwitchImage> points[6];
    for (int i = 0; i < 6; ++i)
        points[i] = std::make_unique<SwitchImage>(getCachedBitmap(8000 + i), 16, 16, 1, true, nullptr);
    {
        // The grid lives in its own block so it is gone before the cache is emptied below.
        ADragableFormantGrid grid({&background,
                                   points[0].get(),
                                   points[1].get(),
                                   points[2].get(),
                                   points[3].get(),
                                   points[4].get(),
                                   points[5].get()},
                                  &instrument,
                                  kBackgroundParameter,
                                  &client);
        // The image is exactly the pad's size and the grid draws at its origin.
        VSTGUI::CDrawContext context(juce::Image(juce::Image::ARGB, 106, 93, true, juce::SoftwareImageType()));
        grid.draw(&context, 0, 0);
        const juce::Image& image = context.getImage();
        EXPECT_TRUE(tarn::test::TestOutput::savePng(image, "formant-grid"));
        // Both exact reds must appear: the cursor's dot and the radius ring.
        EXPECT_GT(ImageProbe::count(image, ImageProbe::whole(image), 0xff0000), 0) << "the cursor";
        EXPECT_GT(ImageProbe::count(image, ImageProbe::whole(image), 0x7f0000), 0) << "the radius";
    }
    clearBitmapCache();
}
