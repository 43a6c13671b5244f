// The pictures the build drew, read back as the plug-ins embed them: every
// picture the tables ask for is there at its exact size and nothing else is,
// knobs point where their frame says, pictures fit the places they are drawn
// into, keyed pictures key cleanly, and a second run draws the same bytes.
#include "resources/controls/KnobGeometry.h"
#include "tests/support/ui/vstgui/ArtworkFolder.h"
#include "uidata/layout/ClosedPanelLayout.h"
#include "uidata/layout/KeyboardPanelLayout.h"
#include "uidata/layout/OpenPanelLayout.h"
#include "uidata/layout/TopBarLayout.h"
#include "uidata/pictures/KeyboardPictures.h"
#include "uidata/pictures/MidiLearnPictures.h"
#include "uidata/pictures/SkinPictures.h"
#include "uidata/rows/BrowserPictureRows.h"
#include "uidata/rows/ButtonImageRows.h"
#include "uidata/rows/KnobImageRows.h"
#include "uidata/rows/SliderImageRows.h"
#include "uidata/rows/SwitchImageRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tarn {
namespace {

using tarn::test::artworkFile;
using tarn::test::loadArtwork;

// Expected geometry of one picture. Frames are stacked vertically, so the image height is
// frameHeight times frames. keyed marks pictures allowed to hold the exact magenta key colour.
struct Wanted
{
    int width = 0, frameHeight = 0, frames = 1;
    bool keyed = false;
};

// Every picture the editor, the toolkit and the browser ask for, from their tables.
std::map<int, Wanted> wantedPictures()
{
    // A later table that names an id already present overwrites its entry, so each id is counted
    // once.
    std::map<int, Wanted> w;
    // Per-skin pictures sit at their base id plus each skin offset.
    for (int skin : kSkinOffsets)
    {
        w[kClosedBackground + skin] = {kBackgroundWidth, kBackgroundHeight, 1, false};
        w[kOpenBackground + skin] = {kBackgroundWidth, kBackgroundHeight, 1, false};
        // Transition frames take consecutive ids after the first frame of each skin.
        for (int i = 0; i < kTransitionFrameCount; ++i)
            w[kFirstTransitionFrame + skin + i] = {kTransitionWidth, kTransitionHeight, 1, false};
        w[kCurveEditorWindow + skin] = {kCurveEditorWidth, kCurveEditorHeight, 1, false};
    }
    // The shade is added once, not per skin.
    w[kCurveEditorShade] = {kCurveEditorWidth, kCurveEditorHeight, 1, false};
    for (const auto& k : kKnobImageRows)
        w[k.bitmap] = {k.width, k.frameHeight, k.frameCount, k.transparent};
    for (const auto& s : kSwitchImageRows)
        w[s.bitmap] = {s.width, s.frameHeight, s.frameCount, true};
    for (const auto& s : kSliderImageRows)
        w[s.handle] = {s.handleWidth, s.handleHeight, 1, true};
    for (const auto& b : kButtonImageRows)
    {
        // Rows with no width have no frames picture. The frames picture is a two-frame strip, and
        // the disabled picture is one frame of the same size.
        if (b.width > 0)
            w[b.frames] = {b.width, b.frameHeight, 2, true};
        if (b.disabled != 0)
            w[b.disabled] = {b.width, b.frameHeight, 1, true};
    }
    using K = KeyboardPictures;
    for (int id : {K::kFirstF, K::kCF, K::kD, K::kEB, K::kG, K::kA})
        w[id] = {K::kWhiteWidth, K::kWhiteHeight, K::kWhiteFrames, true};
    w[K::kTopC] = {K::kTopCWidth, K::kWhiteHeight, K::kWhiteFrames, true};
    w[K::kBlack] = {K::kBlackWidth, K::kBlackHeight, K::kBlackFrames, true};
    using M = MidiLearnPictures;
    w[M::kBackground] = {M::kBackgroundWidth, M::kBackgroundHeight, 1, false};
    w[M::kCloseButton] = {M::kCloseSize, M::kCloseSize, 2, true};
    w[M::kClearButton] = {M::kClearWidth, M::kClearHeight, 2, true};
    w[M::kCheckBox] = {M::kCheckSize, M::kCheckSize, 2, true};
    w[M::kSliderBack] = {M::kSliderWidth, M::kSliderHeight, 1, false};
    w[M::kSliderHandle] = {M::kHandleWidth, M::kHandleHeight, 1, true};
    w[kTopBarBackground] = {kTopBarWidth, kTopBarHeight, 1, false};
    for (const auto& row : kTopBarRows)
    {
        // Kick, OnOff and Lamp controls are two-frame strips, and the rest are single frames. Each
        // takes its size from the row's rectangle, and both bitmaps of a row share it.
        const bool strip = row.control == TopBarControl::Kick || row.control == TopBarControl::OnOff
                           || row.control == TopBarControl::Lamp;
        for (int id : {row.bitmap, row.secondBitmap})
            if (id != 0)
                w[id] = {row.right - row.left, row.bottom - row.top, strip ? 2 : 1, false};
    }
    // The browser table ends at the first row whose id is 0.
    for (const BrowserPictureRow* row = kBrowserPictureRows; row->id != 0; ++row)
        w[row->id] = {row->width, row->frameHeight, row->frameCount, row->keyed};
    return w;
}

// isMagenta matches only the exact key colour. nearMagenta is a wider band that catches blended
// edge pixels, and brightness is the plain channel average from 0 to 255.
bool isMagenta(juce::Colour c) { return c.getRed() == 255 && c.getGreen() == 0 && c.getBlue() == 255; }
bool nearMagenta(juce::Colour c) { return c.getRed() >= 190 && c.getGreen() <= 70 && c.getBlue() >= 190; }
float brightness(juce::Colour c) { return (c.getRed() + c.getGreen() + c.getBlue()) / 3.0f; }

TEST(Artwork, EveryWantedPictureAtItsSizeAndNothingElse)
{
    const auto wanted = wantedPictures();
    std::map<int, int> stored;
    for (const auto& [id, want] : wanted)
    {
        SCOPED_TRACE("picture " + std::to_string(id));
        // The key is the low 16 bits of the id, so two ids agreeing there would collide. For
        // example, 99000 and 33464 both give 33464, which is why picture 99000 is stored as
        // 33464.png below.
        const auto [other, fresh] = stored.emplace(id & 0xFFFF, id);
        EXPECT_TRUE(fresh) << "shares its resource number with " << other->second;
        const juce::Image image = loadArtwork(id);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), want.width);
        EXPECT_EQ(image.getHeight(), want.frameHeight * want.frames);
    }
    EXPECT_FALSE(artworkFile(4500).exists());
    EXPECT_FALSE(artworkFile(99006).exists());
    EXPECT_TRUE(artworkFile(99000).getFileName() == "33464.png" && artworkFile(99000).existsAsFile());
    // One PNG per wanted picture, with the keys checked distinct above, means no file exists
    // beyond those wanted.
    const auto files = juce::File(tarn::test::bitmapFolder()).findChildFiles(juce::File::findFiles, false, "*.png");
    EXPECT_EQ(size_t(files.size()), wanted.size());
}

TEST(Artwork, KnobPointersAtTheirFramesAngle)
{
    for (int bitmap : {2001, 2038, 3030, 3057, 3046})
    {
        const KnobImageRow* row = nullptr;
        for (const auto& k : kKnobImageRows)
            if (k.bitmap == bitmap)
                row = &k;
        ASSERT_NE(row, nullptr);
        const juce::Image strip = loadArtwork(bitmap);
        ASSERT_TRUE(strip.isValid());
        // The geometry gives the knob's centre and the inner and outer radii of its pointer.
        const auto k = art::KnobGeometry::continuous(row->width, row->frameHeight);
        for (int frame : {0, 31, 63})
        {
            SCOPED_TRACE("knob " + std::to_string(bitmap) + " frame " + std::to_string(frame));
            const double angle = art::KnobGeometry::angle(frame, row->frameCount);
            auto at = [&](double a, float radius) {
                // At angle 0 the point lies straight below the centre, since image y grows
                // downward. Adding frame times frameHeight moves into that frame of the strip.
                const float x = k.centreX - float(std::sin(a)) * radius;
                const float y = k.centreY + float(std::cos(a)) * radius + frame * row->frameHeight;
                return strip.getPixelAt(juce::roundToInt(x), juce::roundToInt(y));
            };
            // The sample point is midway along the pointer, pushed out one pixel.
            const float r = (k.pointerInner + k.pointerOuter) / 2.0f + 1.0f;
            // The pointer must be bright at its own angle and dark 0.7 radians to either side, so
            // a pointer drawn at the wrong angle fails.
            EXPECT_GT(brightness(at(angle, r)), 140.0f);
            EXPECT_LT(brightness(at(angle + 0.7, r)), 110.0f);
            EXPECT_LT(brightness(at(angle - 0.7, r)), 110.0f);
        }
    }
}

struct PageRows
{
    const PanelControlRow* rows;
    int count;
    int top; // the panel's first row in the window
};

TEST(Artwork, BackgroundsAreFlatUnderEveryKnobInEverySkin)
{
    // Page 0 is the closed panel and page 1 the open one. Both include the keyboard panel, shifted
    // down by kKeyboardPanelY below the panel top.
    const std::vector<PageRows> pages[2] = {
        {{kClosedPanelRows, kClosedPanelRowCount, 31},
         {kKeyboardPanelRows, kKeyboardPanelRowCount, 31 + kKeyboardPanelY}},
        {{kOpenPanelRows, kOpenPanelRowCount, 31}, {kKeyboardPanelRows, kKeyboardPanelRowCount, 31 + kKeyboardPanelY}}};
    for (int skin : kSkinOffsets)
    {
        for (int page = 0; page < 2; ++page)
        {
            // Page 1 loads the id one past kClosedBackground as the open background.
            const juce::Image background = loadArtwork(kClosedBackground + page + skin);
            ASSERT_TRUE(background.isValid());
            for (const auto& panel : pages[page])
            {
                for (int i = 0; i < panel.count; ++i)
                {
                    const auto& row = panel.rows[i];
                    if (row.kind != ControlKind::Knob && row.kind != ControlKind::DoubleKnob)
                        continue;
                    const KnobImageRow& knob = kKnobImageRows[row.image];
                    // The knob picture's top-left pixel is taken as its backdrop colour. Every
                    // background pixel under the knob's rectangle must match it exactly.
                    const juce::Colour corner = loadArtwork(knob.bitmap).getPixelAt(0, 0);
                    int stray = 0;
                    for (int y = 0; y < knob.frameHeight; ++y)
                        for (int x = 0; x < knob.width; ++x)
                            stray += background.getPixelAt(row.x + x, panel.top + row.y + y) != corner;
                    EXPECT_EQ(stray, 0) << "knob " << knob.bitmap << " at " << row.x << "," << row.y
                                        << " on background " << kClosedBackground + page + skin;
                }
            }
        }
    }
}

TEST(Artwork, KeyedPicturesHaveHardEdgesAndOpaqueOnesNoKey)
{
    for (const auto& [id, want] : wantedPictures())
    {
        const juce::Image image = loadArtwork(id);
        ASSERT_TRUE(image.isValid()) << id;
        // BitmapData reads the pixels once, instead of one getPixelAt lookup per pixel.
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
        int fringe = 0, key = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const juce::Colour c = pixels.getPixelColour(x, y);
                key += isMagenta(c);
                // Pixels close to magenta but not exact would show as a coloured fringe once the
                // exact key colour is removed.
                fringe += !isMagenta(c) && nearMagenta(c);
            }
        EXPECT_EQ(fringe, 0) << "picture " << id << " has near-magenta pixels";
        // Only keyed pictures may hold the exact key colour.
        if (!want.keyed)
        {
            EXPECT_EQ(key, 0) << "opaque picture " << id << " holds magenta";
        }
    }
}

// A lit toggle shows amber; the reversed strips store the lit picture first.
TEST(Artwork, ReversedStripsStoreTheLastPositionFirst)
{
    // Counts amber pixels in one frame of a strip: red above 200, green between 110 and 200, blue
    // below 110.
    auto litPixels = [](const juce::Image& strip, int frame, int height) {
        int lit = 0;
        for (int y = frame * height; y < (frame + 1) * height; ++y)
            for (int x = 0; x < strip.getWidth(); ++x)
            {
                const juce::Colour c = strip.getPixelAt(x, y);
                lit += c.getRed() > 200 && c.getGreen() > 110 && c.getGreen() < 200 && c.getBlue() < 110;
            }
        return lit;
    };
    for (int entry : {16, 33, 32, 15})
    {
        const SwitchImageRow& row = kSwitchImageRows[entry];
        SCOPED_TRACE("switch " + std::to_string(row.bitmap));
        const juce::Image strip = loadArtwork(row.bitmap);
        // A reversed strip holds its lit picture in frame 0, and others hold it in frame 1.
        const int onFrame = row.reversed ? 0 : 1;
        EXPECT_GT(litPixels(strip, onFrame, row.frameHeight), 10);
        // The unlit frame must hold no amber at all.
        EXPECT_EQ(litPixels(strip, 1 - onFrame, row.frameHeight), 0);
    }
}

// Compares rows over a's width, starting at the given top rows, and stops at the first differing
// pixel. b must be at least as wide and tall as the span read.
bool sameRows(const juce::Image& a, int aTop, const juce::Image& b, int bTop, int rows)
{
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, aTop + y) != b.getPixelAt(x, bTop + y))
                return false;
    return true;
}

TEST(Artwork, PagesShareTheKeyboardAndTheFoldJoinsBothPages)
{
    for (int skin : kSkinOffsets)
    {
        SCOPED_TRACE("skin " + std::to_string(skin));
        const juce::Image closed = loadArtwork(kClosedBackground + skin);
        const juce::Image open = loadArtwork(kOpenBackground + skin);
        // Below the fold frames (window rows 440 on) both pages are the same picture.
        EXPECT_TRUE(sameRows(closed, 440, open, 440, kBackgroundHeight - 440));
        // Transition frames cover the window from row 31 plus kTransitionTop. The first frame must
        // equal the closed page there and the last must equal the open page.
        const int top = 31 + kTransitionTop;
        EXPECT_TRUE(sameRows(loadArtwork(kFirstTransitionFrame + skin), 0, closed, top, kTransitionHeight));
        EXPECT_TRUE(sameRows(
            loadArtwork(kFirstTransitionFrame + skin + kTransitionFrameCount - 1), 0, open, top, kTransitionHeight));
        // The frames between move from one page to the other.
        EXPECT_FALSE(sameRows(loadArtwork(kFirstTransitionFrame + skin + 5), 0, closed, top, kTransitionHeight));
        EXPECT_FALSE(sameRows(loadArtwork(kFirstTransitionFrame + skin + 5), 0, open, top, kTransitionHeight));
    }
    // Skins change the frame, not the plates: the same knob's place is the same plate in all three.
    const auto& tune = kClosedPanelRows[1];
    // The same point on the tune knob's plate is compared between the base skin and offset 200,
    // while a point near the left edge must differ between the base and offset 100.
    EXPECT_EQ(loadArtwork(kClosedBackground).getPixelAt(tune.x, 31 + tune.y),
              loadArtwork(kClosedBackground + 200).getPixelAt(tune.x, 31 + tune.y));
    EXPECT_NE(loadArtwork(kClosedBackground).getPixelAt(2, 100),
              loadArtwork(kClosedBackground + 100).getPixelAt(2, 100));
}

TEST(Artwork, ASecondRunDrawsTheSameBytes)
{
    // The temporary file name is turned into a directory for the generator's output.
    const juce::File again = juce::File::createTempFile("artwork");
    ASSERT_TRUE(again.createDirectory());
    // Both paths are quoted so spaces survive the shell, the generator's output is discarded, and
    // a zero exit status is required.
    const std::string command = std::string("\"") + TARN_ARTWORK_GENERATOR + "\" --out \""
                                + again.getFullPathName().toStdString() + "\" --fonts \"" + TARN_FONT_DIR
                                + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto files = again.getChildFile("bitmaps").findChildFiles(juce::File::findFiles, false, "*.png");
    EXPECT_EQ(size_t(files.size()), wantedPictures().size());
    for (const auto& file : files)
    {
        juce::MemoryBlock mine, theirs;
        file.loadFileAsData(mine);
        // Each new file is matched to the stored picture by the number in its file name, and the
        // bytes must be identical.
        artworkFile(file.getFileNameWithoutExtension().getIntValue()).loadFileAsData(theirs);
        EXPECT_TRUE(mine == theirs) << file.getFileName();
    }
    again.deleteRecursively();
}

} // namespace
} // namespace tarn
