// The motion-curve overview on a real plug-in object: the window of the
// curves it shows, its display copies in quantise cells, the track it
// selects, the click that asks for the curve editor window, and the colours
// it draws the tracks in.
#include <gtest/gtest.h>

#include "editor/curves/AutomationSmallCurveView.h"
#include "plugin/params/ParamId.h"
#include "plugin/params/PseudoParamId.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/editor/CurveEditorRig.h"
#include "tests/support/ui/widgets/WidgetScene.h"

namespace param = tarn::param;
using tarn::test::ImageProbe;

namespace {

// The view's place and size in the scene. kX and kY turn view coordinates into scene coordinates
// for clicks and probes.
constexpr int kX = 131;
constexpr int kY = 14;
constexpr int kWidth = 136;
constexpr int kHeight = 97;

class SmallCurveView : public ::testing::Test
{
protected:
    // rig is declared before view, which takes a pointer into it. The view is added to the scene
    // at (kX, kY) so that paints and root clicks reach it.
    SmallCurveView() : view(&rig.instrument, kWidth, kHeight) { scene.add(&view, kX, kY); }

    // Sets a track's loop: its start goes at index track and its end at index 4 + track, for
    // tracks 0 to 3.
    void loop(int track, float start, float end)
    {
        rig.loops()[track] = start;
        rig.loops()[4 + track] = end;
    }

    tarn::test::CurveEditorRig rig;
    tarn::test::WidgetScene scene{400, 300};
    AutomationSmallCurveView view;
};

} // namespace

// window(a, b) reports the smallest start and the largest end over the four tracks. In the first
// case, tracks 1 and 3 keep -0.99..0.99, so the narrower loops of tracks 0 and 2 do not shrink the
// result.
TEST_F(SmallCurveView, ShowsTheUnionOfTheLoopRegions)
{
    for (int k = 0; k < 4; ++k)
        loop(k, -0.99f, 0.99f);
    loop(0, -0.5f, 0.2f);
    loop(2, 0.1f, 0.8f);
    float a = 0.0f;
    float b = 0.0f;
    view.window(a, b);
    EXPECT_FLOAT_EQ(a, -0.99f);
    EXPECT_FLOAT_EQ(b, 0.99f);

    for (int k = 0; k < 4; ++k)
        loop(k, -0.5f, 0.5f);
    view.window(a, b);
    EXPECT_FLOAT_EQ(a, -0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);

    // Nothing to show between the markers: the whole curve instead.
    for (int k = 0; k < 4; ++k)
        loop(k, 0.3f, 0.3f);
    view.window(a, b);
    EXPECT_FLOAT_EQ(a, -1.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
}

TEST_F(SmallCurveView, QuantiseShowsTheCurveInCells)
{
    float* curve = rig.curve(1);
    // Each point holds its own index, so the value shown at a point tells which stored point it
    // was copied from.
    for (int i = 0; i < 384; ++i)
        curve[i] = static_cast<float>(i);
    // A quantise setting of 7 gives 2.0 steps and cells of 24 points, 16 cells over 384 points.
    // Every point shows its cell's first point, so j = 30 shows 24.
    rig.gui.parameterChanged(param::curve(1, param::COURBE_QUANT), 7.0f);
    EXPECT_EQ(view.getQuantiseSteps(1), 2.0f);
    const std::vector<float>& shown = view.getDisplayCopy(1);
    ASSERT_EQ(shown.size(), 384u);
    for (int j = 0; j < 384; ++j)
        ASSERT_EQ(shown[static_cast<size_t>(j)], static_cast<float>((j / 24) * 24)) << j;

    // A recorder notice refreshes from the stored curve.
    curve[25] = -1.0f;
    // Changing point 25 changes nothing at point 30, because the cell 24..47 copies point 24. Only
    // after point 24 changes and the recorder notice comes again does point 30 show -1.
    rig.gui.parameterChanged(param::curve(1, param::COURBE_RECORDER), 1.0f);
    EXPECT_EQ(view.getDisplayCopy(1)[30], 24.0f);
    curve[24] = -1.0f;
    rig.gui.parameterChanged(param::curve(1, param::COURBE_RECORDER), 1.0f);
    EXPECT_EQ(view.getDisplayCopy(1)[30], -1.0f);

    // With quantise at 0, the copy follows the stored curve point by point again, so point 25
    // shows its own -1.
    rig.gui.parameterChanged(param::curve(1, param::COURBE_QUANT), 0.0f);
    EXPECT_EQ(view.getDisplayCopy(1)[25], -1.0f);
}

TEST_F(SmallCurveView, SelectingATrackKeepsItsLowTwoBitsHereAndInTheInterface)
{
    EXPECT_EQ(view.getSelectedTrack(), 0);
    // Only the low two bits of the requested track are kept, in both the view and the instrument.
    // 6 gives 2, 4 gives 0, and -1 gives 3 because the two's-complement -1 has both low bits set.
    for (const auto& [asked, selected] : {std::pair{6, 2}, {3, 3}, {4, 0}, {-1, 3}})
    {
        view.selectTrack(asked);
        EXPECT_EQ(view.getSelectedTrack(), selected) << asked;
        EXPECT_EQ(rig.instrument.getSelectedTrack(), selected) << asked;
    }
}

TEST_F(SmallCurveView, AClickAsksForTheCurveEditorOnlyWhileEnabled)
{
    view.setEnabled(false);
    // These are view coordinates sent to the view directly. The later call uses scene coordinates
    // through the root.
    EXPECT_FALSE(view.mouseDown(40, 40, VSTGUI::kLButton));
    EXPECT_TRUE(rig.instrument.valuesSet(param::SHOW_CURVE_EDITOR).empty());

    view.setEnabled(true);
    // While enabled, one click through the scene must write SHOW_CURVE_EDITOR exactly once with
    // the value 1.
    EXPECT_TRUE(scene.root->mouseDown(kX + 40, kY + 40, VSTGUI::kLButton));
    scene.root->mouseUp(kX + 40, kY + 40, 0);
    EXPECT_EQ(rig.instrument.valuesSet(param::SHOW_CURVE_EDITOR), std::vector<float>{1.0f});
}

TEST_F(SmallCurveView, EachTrackIsDrawnInItsColourTheSelectedOneBrighter)
{
    view.selectTrack(1);
    const float values[4] = {0.75f, 0.25f, -0.25f, -0.75f};
    for (int k = 0; k < 4; ++k)
    {
        rig.fillCurve(k, values[k]);
        // The recorder notice refreshes each track's display copy, as in the quantise test, so the
        // paint sees the filled curves.
        rig.gui.parameterChanged(param::curve(k, param::COURBE_RECORDER), 1.0f);
    }
    const juce::Image& shot = scene.paint();
    tarn::test::TestOutput::savePng(shot.getClippedImage({kX - 10, kY - 10, kWidth + 20, kHeight + 20}),
                                    "curve-overview");
    // The panel's picture laid over at 60 / 255.
    const auto veiled = [](const VSTGUI::CColor& c) {
        const uint32_t bg = tarn::test::WidgetScene::kBackground;
        // Mixes the colour with the scene background at 195 : 60 out of 255, rounding by adding
        // 127. For example, 255 over a background of 0 gives (49725 + 127) / 255 = 195.
        const auto mix = [](int colour, int back) { return uint32_t((colour * 195 + back * 60 + 127) / 255); };
        return (mix(c.red, int(bg >> 16)) << 16) | (mix(c.green, int((bg >> 8) & 0xff)) << 8)
               | mix(c.blue, int(bg & 0xff));
    };
    for (int k = 0; k < 4; ++k)
    {
        // Uses the same -1..1 to pixel mapping with the view's height. 0.75 gives 0.125 * 96 + 0.5
        // = 12.5, so row kY + 12.
        const int row = kY + int((1.0f - values[k]) * 0.5f * (kHeight - 1) + 0.5f);
        const VSTGUI::CColor expected =
            k == 1 ? AutomationSmallCurveView::kSelectedColours[k] : AutomationSmallCurveView::kOtherColours[k];
        // The middle column is probed, with a tolerance of 2 from ImageProbe::near. Track 1 must
        // use the selected palette and the other tracks the other palette.
        EXPECT_TRUE(ImageProbe::near(ImageProbe::rgbAt(shot, kX + kWidth / 2, row), veiled(expected), 2))
            << k << " " << std::hex << ImageProbe::rgbAt(shot, kX + kWidth / 2, row);
    }
}
