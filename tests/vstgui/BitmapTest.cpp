// Bitmaps by resource id and their four ways of drawing; offscreen copies.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/vstgui/bitmaps/BitmapResources.h"
#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/drawing/COffscreenContext.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/vstgui/StripPicture.h"

using namespace VSTGUI;
using tarn::test::BitmapRef;
using tarn::test::ImageProbe;
using tarn::test::PixelBox;

namespace {

// Checks CBitmap, loaded by resource id or built from a juce::Image, as it draws onto a
// CDrawContext's pixels through draw, drawTransparent and drawAlphaBlend. Results are read back
// with ImageProbe counts, single pixels and ink bounds. Test pictures are registered as strips or
// raw PNG bytes before a CBitmap with that id is made, and a missing or unusable resource yields
// an empty 0×0 bitmap. A second group reads the pictures embedded in the build, whose bands are
// decoded only when a draw or pixel read needs them and can be released. COffscreenContext's copy
// into another context is checked against offset, clip and buffer edges.
constexpr uint32_t kBackground = 0x0064fa; // (0, 100, 250)
constexpr uint32_t kMagenta = 0xff00ff;

class Bitmaps : public ::testing::Test
{
protected:
    tarn::test::ScopedResources resources;
    // Each test gets a fresh 64×64 context filled with kBackground, so any pixel that differs from
    // it was drawn by that test.
    CDrawContext context{ImageProbe::filled(64, 64, kBackground)};
};

TEST_F(Bitmaps, AMissingResourceIsEmptyAndDrawsNothing)
{
    // Id 4500 has no picture registered here. The bitmap is 0×0 and not loaded, and all three
    // draws leave all 4096 pixels at the background.
    BitmapRef missing(new CBitmap(4500));
    EXPECT_EQ(missing->getWidth(), 0);
    EXPECT_EQ(missing->getHeight(), 0);
    EXPECT_FALSE(missing->isLoaded());
    missing->draw(&context, CRect(0, 0, 64, 64));
    missing->drawTransparent(&context, CRect(0, 0, 64, 64));
    missing->drawAlphaBlend(&context, CRect(0, 0, 64, 64));
    EXPECT_EQ(ImageProbe::count(context.getImage(), {0, 0, 64, 64}, kBackground), 64 * 64);
}

TEST_F(Bitmaps, IdsAreLookedUpInSixteenBits)
{
    // The picture is registered under 33464, which is 99000 - 65536. CBitmap(99000) keeps 99000 as
    // its id but finds the 7×5 picture, so the lookup uses only the low 16 bits.
    tarn::test::registerStrip(33464, 7, 5, {0x112233});
    BitmapRef big(new CBitmap(99000));
    EXPECT_EQ(big->getResourceID(), 99000);
    EXPECT_EQ(big->getWidth(), 7);
    EXPECT_EQ(big->getHeight(), 5);
    big->draw(&context, CRect(0, 0, 7, 5));
    EXPECT_EQ(ImageProbe::count(context.getImage(), {0, 0, 7, 5}, 0x112233), 35);
}

TEST_F(Bitmaps, TheTransparentColourIsSkippedOnlyWhenKeyed)
{
    // A fully opaque 4×1 row that alternates the magenta key with red and blue.
    juce::Image row(juce::Image::ARGB, 4, 1, false);
    const uint32_t colours[] = {kMagenta, 0xff0000, kMagenta, 0x0000ff};
    for (int x = 0; x < 4; ++x)
        row.setPixelAt(x, 0, juce::Colour(0xff000000u | colours[x]));
    BitmapRef bitmap(new CBitmap(row));

    bitmap->drawTransparent(&context, CRect(0, 0, 4, 1)); // no key set: a plain copy
    EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), 0, 0), kMagenta);

    // With the key set, magenta pixels are skipped, so row 1 shows the background at x 0 and 2.
    bitmap->setTransparentColor(kMagentaCColor);
    bitmap->drawTransparent(&context, CRect(0, 1, 4, 2));
    EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), 0, 1), kBackground);
    EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), 1, 1), 0xff0000u);
    EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), 2, 1), kBackground);
    EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), 3, 1), 0x0000ffu);

    bitmap->draw(&context, CRect(0, 2, 4, 3)); // draw copies the key colour too
    EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), 0, 2), kMagenta);
    // Alpha blending at 255 also skips the key while copying the other colours exactly.
    bitmap->drawAlphaBlend(&context, CRect(0, 3, 4, 4), CPoint(0, 0), 255);
    EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), 0, 3), kBackground);
    EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), 1, 3), 0xff0000u);
}

TEST_F(Bitmaps, AlphaBlendMixesByTheAlpha)
{
    juce::Image source = ImageProbe::filled(8, 8, 0xc86400); // (200, 100, 0)
    source.setPixelAt(0, 0, juce::Colour(0xffff00ffu));
    BitmapRef bitmap(new CBitmap(source));
    bitmap->setTransparentColor(kMagentaCColor);
    // At alpha 128 each channel is about source·128/255 + background·127/255. Red is 200·128/255 ≈
    // 100, green stays 100, and blue is 250·127/255 ≈ 125; the checks allow one unit of rounding.
    bitmap->drawAlphaBlend(&context, CRect(0, 0, 8, 8), CPoint(0, 0), 128);
    const uint32_t mixed = ImageProbe::rgbAt(context.getImage(), 4, 4);
    EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xff), 100, 1);
    EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xff), 100, 1);
    EXPECT_NEAR(static_cast<int>(mixed & 0xff), 125, 1);
    EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), 0, 0), kBackground); // the key is honoured

    // Alpha 0 leaves the background untouched, and alpha 255 copies the source colour exactly.
    bitmap->drawAlphaBlend(&context, CRect(10, 0, 18, 8), CPoint(0, 0), 0);
    EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), 14, 4), kBackground);
    bitmap->drawAlphaBlend(&context, CRect(20, 0, 28, 8), CPoint(0, 0), 255);
    EXPECT_EQ(ImageProbe::rgbAt(context.getImage(), 24, 4), 0xc86400u);
}

TEST_F(Bitmaps, FilmStripFramesAreDrawnFromTheirOffset)
{
    const std::vector<uint32_t> frames = {0x101010, 0x202080, 0x30c030, 0xf04040};
    // Four 12×9 frames stacked vertically, so the strip is 36 rows tall and frame k starts at
    // source row k·9.
    tarn::test::registerStrip(20, 12, 9, frames);
    BitmapRef strip(new CBitmap(20));
    ASSERT_EQ(strip->getHeight(), 36);
    for (int k = 0; k < 4; ++k)
    {
        const CRect dest(k * 14, 0, k * 14 + 12, 9);
        // Each frame is drawn into its own 12×9 box, with boxes 14 pixels apart, from source
        // offset (0, k·9).
        strip->draw(&context, dest, CPoint(0, k * 9));
        EXPECT_EQ(ImageProbe::count(context.getImage(), {k * 14, 0, k * 14 + 12, 9}, frames[k]), 12 * 9) << k;
    }
    // A source running past the picture draws only what lies inside it.
    strip->draw(&context, CRect(0, 20, 12, 40), CPoint(6, 30));
    // Only source x 6..11 and y 30..35 lie inside the 12×36 strip. These 6×6 pixels land at x 0..5
    // and y 20..25 of the 12×20 destination.
    EXPECT_EQ(ImageProbe::inkBounds(context.getImage(), {0, 20, 64, 64}, kBackground), (PixelBox{0, 20, 6, 26}));
    // So does a source starting before it: the picture lands where its pixels belong.
    strip->draw(&context, CRect(30, 30, 50, 50), CPoint(-4, -2));
    // Offset (-4, -2) puts picture pixel (0, 0) at (34, 32). Its 12 columns end before x 46, and
    // its rows run until the destination's bottom at 50.
    EXPECT_EQ(ImageProbe::inkBounds(context.getImage(), {30, 30, 64, 64}, kBackground), (PixelBox{34, 32, 46, 50}));
    tarn::test::TestOutput::savePng(context.getImage(), "film-strip-frames");
}

TEST_F(Bitmaps, ClipAndImageEdgesBoundEveryDraw)
{
    tarn::test::registerStrip(21, 30, 30, {0xabcdef});
    BitmapRef bitmap(new CBitmap(21));
    // With the clip at 10..20, only that square of the 30×30 picture lands.
    context.setClipRect(CRect(10, 10, 20, 20));
    bitmap->draw(&context, CRect(0, 0, 30, 30));
    EXPECT_EQ(ImageProbe::inkBounds(context.getImage(), {0, 0, 64, 64}, kBackground), (PixelBox{10, 10, 20, 20}));
    context.resetClipRect();
    // After the reset, the blend and the copy both run past the image and are cut at 64. The copy
    // starting at x -20 shows only its right 10 columns, and with no key set it is a plain copy.
    bitmap->drawAlphaBlend(&context, CRect(50, 50, 80, 80), CPoint(0, 0), 100);
    bitmap->drawTransparent(&context, CRect(-20, 40, 10, 70));
    // The probe starts at row 21 to leave out the clipped square, so the box is the union of the
    // two later draws: x 0..64 and y 40..64.
    EXPECT_EQ(ImageProbe::inkBounds(context.getImage(), {0, 21, 64, 64}, kBackground), (PixelBox{0, 40, 64, 64}));
}

TEST_F(Bitmaps, ResourcesThatAreNoUsablePngAreEmpty)
{
    juce::MemoryOutputStream png;
    // A valid 40×40 PNG encoded by juce; its bytes are the base for the broken resources below.
    juce::PNGImageFormat().writeImageToStream(tarn::test::stripPicture(40, 40, {0x808080}), png);
    const auto* bytes = static_cast<const uint8_t*>(png.getData());
    std::vector<uint8_t> whole(bytes, bytes + png.getDataSize());

    // Id 30 holds only the first half of the file, and id 31 holds bytes that are not PNG at all.
    BitmapResources::registerForTest(30, std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
    BitmapResources::registerForTest(31, std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    std::vector<uint8_t> damaged = whole;
    // Every 7th byte from offset 40 is flipped. The first 40 bytes, which include PNG's 8-byte
    // signature and the 25-byte header chunk, stay intact, so the damage falls after the header.
    for (size_t i = 40; i < damaged.size(); i += 7)
        damaged[i] ^= 0x5a;
    BitmapResources::registerForTest(32, damaged);
    // A picture one pixel wider than kMaxSide is refused, and one exactly kMaxSide wide is
    // accepted.
    BitmapResources::registerForTest(33, tarn::test::stripPicture(BitmapResources::kMaxSide + 1, 1, {0x808080}));
    BitmapResources::registerForTest(34, tarn::test::stripPicture(BitmapResources::kMaxSide, 1, {0x808080}));
    // Each broken or oversized resource yields a 0×0 bitmap.
    for (int id : {30, 31, 32, 33})
    {
        BitmapRef bitmap(new CBitmap(id));
        EXPECT_EQ(bitmap->getWidth(), 0) << id;
        EXPECT_EQ(bitmap->getHeight(), 0) << id;
    }
    BitmapRef widest(new CBitmap(34));
    EXPECT_EQ(widest->getWidth(), BitmapResources::kMaxSide);
}

TEST(OffscreenContext, CopiesItsBufferIntoAnotherContext)
{
    // The 40×30 buffer starts filled with (10, 20, 30), which packs to 0x0a141e.
    COffscreenContext offscreen(nullptr, 40, 30, MakeCColor(10, 20, 30));
    EXPECT_EQ(ImageProbe::rgbAt(offscreen.getImage(), 39, 29), 0x0a141eu);
    offscreen.setFillColor(MakeCColor(255, 255, 255));
    // fillRect includes both corners, so rows 10..19 across all 40 columns turn white.
    offscreen.fillRect(CRect(0, 10, 39, 19));

    CDrawContext frame(ImageProbe::filled(60, 60, kBackground));
    offscreen.copyFrom(&frame, CRect(5, 5, 45, 25), CPoint(0, 10)); // rows 10..29 of the buffer
    // Buffer rows 10..19 are white and land in frame rows 5..14. Rows 20..29 keep the base colour
    // and land in rows 15..24.
    EXPECT_EQ(ImageProbe::count(frame.getImage(), {5, 5, 45, 15}, 0xffffff), 40 * 10);
    EXPECT_EQ(ImageProbe::count(frame.getImage(), {5, 15, 45, 25}, 0x0a141e), 40 * 10);
    EXPECT_EQ(ImageProbe::inkBounds(frame.getImage(), {0, 0, 60, 60}, kBackground), (PixelBox{5, 5, 45, 25}));

    // The destination's offset and clip apply; nothing lands past the buffer.
    frame.setOffset(CPoint(40, 40));
    frame.setClipRect(CRect(0, 0, 10, 30));
    // With offset (40, 40), the clip covers frame x 40..50 and y 40..70. The source starts at (35,
    // 25), which leaves only 5×5 buffer pixels, and they land at 40..45 on both axes.
    offscreen.copyFrom(&frame, CRect(0, 0, 100, 100), CPoint(35, 25));
    EXPECT_EQ(ImageProbe::inkBounds(frame.getImage(), {30, 30, 60, 60}, kBackground), (PixelBox{40, 40, 45, 45}));
}

} // namespace

namespace {

// The first embedded picture of at least three bands (a film strip).
int pictureOfThreeBands()
{
    for (int id : BitmapResources::embeddedIds())
        if (BitmapResources::layout(id).bandCount() >= 3)
            return id;
    // 0 tells the caller that no embedded picture has three bands.
    return 0;
}

TEST(EmbeddedPictures, ABitmapDecodesOnlyTheBandsItsDrawsRead)
{
    const int id = pictureOfThreeBands();
    // A build without embedded pictures skips this check instead of failing it.
    if (id == 0)
        GTEST_SKIP() << "no pictures drawn in this build";
    const BitmapResources::Layout layout = BitmapResources::layout(id);
    // The whole decode is the reference that each draw is compared against.
    const juce::Image whole = BitmapResources::decode(id);
    ASSERT_TRUE(whole.isValid());
    BitmapRef bitmap(new CBitmap(id));
    EXPECT_EQ(bitmap->getWidth(), layout.width);
    EXPECT_EQ(bitmap->getHeight(), layout.height);
    EXPECT_EQ(bitmap->getDecodedRows(), 0) << "made, not drawn: nothing decoded";

    // Two rows across the border of the second and third bands.
    const int top = 2 * layout.bandRows - 1;
    // With bands of bandRows rows, top is the last row of band 1 and top + 1 is the first row of
    // band 2; for bandRows 32 these are rows 63 and 64. At most 64 columns are compared.
    const int width = std::min(layout.width, 64);
    CDrawContext window(ImageProbe::filled(width, 2, kBackground));
    // Draws the two rows starting at source row top and counts the pixels that differ from the
    // reference.
    auto drawAndCompare = [&] {
        bitmap->draw(&window, CRect(0, 0, width, 2), CPoint(0, top));
        int differing = 0;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x)
                if (ImageProbe::rgbAt(window.getImage(), x, y) != ImageProbe::rgbAt(whole, x, top + y))
                    ++differing;
        return differing;
    };
    EXPECT_EQ(drawAndCompare(), 0);
    // Exactly the two bands the draw touched are decoded, not band 0 above them.
    EXPECT_EQ(bitmap->getDecodedRows(), layout.rowsOf(1) + layout.rowsOf(2));

    // Releasing drops every decoded row; the next draw decodes the same two bands again.
    bitmap->releasePixels();
    EXPECT_EQ(bitmap->getDecodedRows(), 0);
    EXPECT_EQ(drawAndCompare(), 0) << "decoded again when drawn again";
    // getPixel answers opaque ARGB and decodes band 0, which holds its pixel, adding band 0's rows
    // to the count.
    EXPECT_EQ(bitmap->getPixel(0, 0), 0xff000000u | ImageProbe::rgbAt(whole, 0, 0));
    EXPECT_EQ(bitmap->getDecodedRows(), layout.rowsOf(0) + layout.rowsOf(1) + layout.rowsOf(2));
}

TEST(EmbeddedPictures, EveryEmbeddedPictureDecodes)
{
    const std::vector<int> ids = BitmapResources::embeddedIds();
    if (ids.empty())
        GTEST_SKIP() << "no pictures drawn in this build";
    // Embedded ids come back in ascending order.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    for (int id : ids)
    {
        BitmapRef bitmap(new CBitmap(id));
        EXPECT_TRUE(bitmap->isLoaded()) << id;
        // Pixel (0, 0) of each picture is fully opaque: its top byte is 255.
        EXPECT_EQ(bitmap->getPixel(0, 0) >> 24, 255u) << id;
    }
    // The open page's background, as the editor will draw it.
    BitmapRef background(new CBitmap(1001));
    // Skipped when the build has no picture with id 1001.
    if (background->isLoaded())
    {
        CDrawContext window(ImageProbe::filled(background->getWidth(), background->getHeight(), 0));
        background->draw(&window, CRect(0, 0, background->getWidth(), background->getHeight()));
        tarn::test::TestOutput::savePng(window.getImage(), "embedded-1001");
    }
}

} // namespace
