// The map buttons: the six shapes by type, the sizes JUCE gives them, and
// their pixels (gradient fill, grey or red rim, white under the mouse,
// smaller while held), drawn directly and from the cache of drawn shapes.
#include "browser/look/PresetMapButton.h"
#include "browser/look/PresetShapeCache.h"
#include "browser/look/PresetShapes.h"
#include "soundmap/InstrumentTypeColours.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/browser/SoundMapViewRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace tarn;
using tarn::test::ImageProbe;
using tarn::test::PixelBox;

namespace {

// The white that every test image starts from, and also the fill expected under the mouse. The
// grey rim is drawn when the button is off and the red rim when it is toggled on.
constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kGrey = 0x4c4c4c;
constexpr uint32_t kRed = 0xff0000;

// The record carries only a type and the name "Shape N". The tooltip check in
// SizeAndShapeFollowTheType compares against that name.
PresetMapRecord recordOfType(int type)
{
    PresetMapRecord record;
    record.instrumentType = type;
    PresetMapRecord::storeName(record.name, "Shape " + std::to_string(type));
    return record;
}

// A button of `type` at side x side on white.
juce::Image paintButton(int type, int side, bool over, bool down, bool on, PresetShapeCache* cache = nullptr)
{
    // The record lives on this function's stack, and the button keeps a pointer to it. Only the
    // painted image leaves the function, never the button.
    PresetMapRecord record = recordOfType(type);
    PresetMapButton button(&record, 0);
    button.setSize(side, side);
    button.setToggleState(on, juce::dontSendNotification);
    button.setShapeCache(cache);
    // The image is filled white before painting, so any pixel the button leaves alone reads back
    // as kWhite.
    juce::Image image = ImageProbe::filled(side, side, kWhite);
    juce::Graphics g(image);
    button.paintButton(g, over, down);
    return image;
}

// The colour over white at alpha 0.7, as the button blends it.
uint32_t overWhite(InstrumentTypeColours::Shade shade, int type)
{
    // overlaidWith composites the shade's colour, with its own alpha, over opaque white. The mask
    // drops the alpha byte so the result compares directly with ImageProbe::rgbAt.
    return juce::Colours::white.overlaidWith(InstrumentTypeColours::colour(shade, type)).getARGB() & 0xffffffu;
}

// Each test constructs a fresh SoundMapViewRig before its body runs; no test in this file refers
// to it by name.
class MapButton : public ::testing::Test
{
protected:
    tarn::test::SoundMapViewRig rig;
};

} // namespace

TEST_F(MapButton, SizeAndShapeFollowTheType)
{
    // Types 0 to 11 run through the six shapes twice, because type % 6 picks the shape. Types 5
    // and 11 get the bar. In every case the size is one more than the shape's bounds: 16 gives 17,
    // and the bar's 11 gives 12.
    for (int type = 0; type < 12; ++type)
    {
        SCOPED_TRACE(type);
        PresetMapRecord record = recordOfType(type);
        PresetMapButton button(&record, 0);
        EXPECT_EQ(button.getWidth(), 17);
        EXPECT_EQ(button.getHeight(), type % 6 == 5 ? 12 : 17) << "the bar is 11 high";
        EXPECT_EQ(button.getType(), type);
        EXPECT_EQ(button.getTooltip(), juce::String("Shape " + std::to_string(type)));
        // Comparing addresses checks that typeShape hands back the table entry itself, not a copy
        // of it.
        EXPECT_EQ(&typeShape(type), &kTypeShapes[static_cast<std::size_t>(type % 6)]);
    }
    const struct
    {
        int shape;
        juce::Rectangle<float> bounds;
    } bounds[] = {
        {0, {0, 0, 16, 16}},
        {1, {0, 0, 16, 16}},
        {2, {0, 0, 16, 16}},
        {3, {0, 0, 16, 16}},
        {4, {0, 0, 16, 16}},
        {5, {0, 5, 16, 11}},
    };
    // Shapes 0 to 4 fill the full 16 by 16 square. The bar starts at y 5, so its bottom edge lines
    // up with the others' at 16.
    for (const auto& b : bounds)
        EXPECT_EQ(kTypeShapes[static_cast<std::size_t>(b.shape)].getBounds(), b.bounds) << b.shape;
    // Down-pointing and up-pointing triangles.
    EXPECT_TRUE(kTypeShapes[2].contains(8.0f, 14.0f) && !kTypeShapes[2].contains(8.0f, 17.0f));
    // The corner point (1, 1) lies in shape 2 but not in shape 3. So the top corners belong to the
    // down-pointing triangle, and (8, 17) lies below every shape's bounds.
    EXPECT_TRUE(kTypeShapes[2].contains(1.0f, 1.0f) && !kTypeShapes[3].contains(1.0f, 1.0f));
    EXPECT_FALSE(kTypeShapes[4].contains(1.0f, 1.0f)) << "a diamond leaves its corners free";
}

TEST_F(MapButton, IconWithoutARecord)
{
    // A button built from a name has no record. It takes type 0, zoom 1 and the default 17-pixel
    // square until it is told otherwise.
    PresetMapButton icon("icon");
    EXPECT_EQ(icon.getRecord(), nullptr);
    EXPECT_EQ(icon.getType(), 0);
    EXPECT_EQ(icon.getZoom(), 1.0f);
    EXPECT_EQ(icon.getBounds(), juce::Rectangle<int>(0, 0, 17, 17));
    EXPECT_TRUE(icon.getTooltip().isEmpty());
    icon.setSize(32, 32);
    icon.setType(5);
    EXPECT_EQ(icon.getType(), 5);
    EXPECT_EQ(icon.getBounds(), juce::Rectangle<int>(0, 0, 32, 32)) << "a new type keeps the size";
}

TEST_F(MapButton, RimAndFillShowTheState)
{
    // A square (type 1) at 16 x 16: outline 2, its left edge over x 0..2.
    const juce::Image off = paintButton(1, 16, false, false, false);
    // Each image differs from off in one flag only. Toggling on turns the rim red, while hovering
    // changes the fill but leaves the rim grey.
    const juce::Image on = paintButton(1, 16, false, false, true);
    const juce::Image over = paintButton(1, 16, true, false, false);
    // Pixel (1, 8) lies in the middle of the 2-pixel outline on the square's left edge, halfway
    // down.
    EXPECT_EQ(ImageProbe::rgbAt(off, 1, 8), kGrey);
    EXPECT_EQ(ImageProbe::rgbAt(on, 1, 8), kRed);
    EXPECT_EQ(ImageProbe::rgbAt(over, 1, 8), kGrey);
    // Pixel (7, 7) has its centre at (7.5, 7.5), about 0.71 from the gradient's start, or roughly
    // 5% of the way along. The tolerance of 12 absorbs that small drift from the pure light
    // colour.
    EXPECT_TRUE(ImageProbe::near(ImageProbe::rgbAt(off, 7, 7), overWhite(InstrumentTypeColours::light, 1), 12))
        << std::hex << ImageProbe::rgbAt(off, 7, 7);
    EXPECT_EQ(ImageProbe::rgbAt(over, 7, 7), kWhite) << "white under the mouse";
    // The radial gradient runs from the light colour at (8, 8) to the base
    // colour at (17.6, 17.6): pixel (12, 12), centre (12.5, 12.5), lies
    // 0.468 of the way.
    const juce::Colour lightOverWhite(0xff000000u | overWhite(InstrumentTypeColours::light, 1));
    const juce::Colour baseOverWhite(0xff000000u | overWhite(InstrumentTypeColours::base, 1));
    // The distances are hypot(4.5, 4.5) ≈ 6.36 and hypot(9.6, 9.6) ≈ 13.58. The tolerance of 4
    // covers float and 8-bit rounding in the interpolation.
    const float along = std::hypot(4.5f, 4.5f) / std::hypot(9.6f, 9.6f);
    EXPECT_TRUE(ImageProbe::near(
        ImageProbe::rgbAt(off, 12, 12), lightOverWhite.interpolatedWith(baseOverWhite, along).getARGB() & 0xffffffu, 4))
        << std::hex << ImageProbe::rgbAt(off, 12, 12);

    // Held: the shape's top-left corner moves in by 1.5 pixels.
    const juce::Image held = paintButton(1, 16, false, true, false);
    // Only the near edges move when the button is held; the far edges stay at 15. So column 0
    // turns white and the grey rim now reaches column 2.
    EXPECT_EQ(ImageProbe::inkBounds(off, ImageProbe::whole(off), kWhite), (PixelBox{0, 0, 15, 15}));
    EXPECT_EQ(ImageProbe::inkBounds(held, ImageProbe::whole(held), kWhite), (PixelBox{1, 1, 15, 15}));
    EXPECT_EQ(ImageProbe::rgbAt(held, 0, 8), kWhite);
    EXPECT_EQ(ImageProbe::rgbAt(held, 2, 8), kGrey);

    // A disabled button shows neither hover nor press.
    PresetMapRecord record = recordOfType(1);
    // The disabled button is painted with both over and down set. A difference of 0 from off means
    // it draws exactly like an idle, untoggled button.
    PresetMapButton disabled(&record, 0);
    disabled.setSize(16, 16);
    disabled.setEnabled(false);
    juce::Image image = ImageProbe::filled(16, 16, kWhite);
    {
        juce::Graphics g(image);
        disabled.paintButton(g, true, true);
    }
    EXPECT_EQ(ImageProbe::largestDifference(image, off), 0);
}

TEST_F(MapButton, TypeSixIsAnEllipseInItsOwnColours)
{
    // Type 6 uses shape 6 % 6 = 0, the same ellipse as type 0, so the outline pixels match. The
    // colours come from the type rather than the shape, so the inside differs.
    const juce::Image six = paintButton(6, 16, false, false, false);
    const juce::Image zero = paintButton(0, 16, false, false, false);
    EXPECT_EQ(ImageProbe::rgbAt(six, 1, 1), kWhite) << "an ellipse leaves the corners free";
    EXPECT_EQ(ImageProbe::rgbAt(six, 1, 7), kGrey) << "its rim on the left";
    EXPECT_TRUE(ImageProbe::near(ImageProbe::rgbAt(six, 7, 7), overWhite(InstrumentTypeColours::light, 6), 12))
        << std::hex << ImageProbe::rgbAt(six, 7, 7);
    // The same outline as type 0, other colours inside.
    for (const auto& p : {juce::Point<int>(1, 1), juce::Point<int>(1, 7), juce::Point<int>(8, 1)})
        EXPECT_EQ(ImageProbe::rgbAt(six, p.x, p.y), ImageProbe::rgbAt(zero, p.x, p.y));
    EXPECT_NE(ImageProbe::rgbAt(six, 7, 7), ImageProbe::rgbAt(zero, 7, 7));
    // The picture is enlarged to 128 a side for a person to inspect; no check reads the saved
    // file.
    tarn::test::TestOutput::savePng(six.rescaled(128, 128, juce::Graphics::lowResamplingQuality), "map-button-type6");
}

TEST_F(MapButton, CachedShapesMatchDirectDrawing)
{
    // One cache is shared by every iteration, so its entries accumulate across types, sides and
    // states.
    PresetShapeCache cache;
    for (int type = 0; type < 12; ++type)
        for (int side : {8, 9, 16, 32})
            for (int state = 0; state < 8; ++state)
            {
                // Bit 0 is over, bit 1 is down and bit 2 is on. The values 0 to 7 cover every
                // combination of the three.
                const bool over = state & 1, down = state & 2, on = state & 4;
                const juce::Image direct = paintButton(type, side, over, down, on);
                const juce::Image cached = paintButton(type, side, over, down, on, &cache);
                // Cached and direct drawing may differ by at most 2 per channel, which allows for
                // rounding.
                EXPECT_LE(ImageProbe::largestDifference(direct, cached), 2)
                    << "type " << type << " side " << side << " state " << state;
            }
    // 12 × 4 × 8 = 384 entries, one per type, side and state. Types that share a shape, such as 0
    // and 6, still count separately.
    EXPECT_EQ(cache.size(), 12u * 4u * 8u);
    // Repainting a combination that is already cached must not add an entry.
    paintButton(3, 16, false, false, true, &cache);
    EXPECT_EQ(cache.size(), 12u * 4u * 8u) << "drawn once";
}
