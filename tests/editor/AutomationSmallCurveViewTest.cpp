// The motion-curve overview: the track it selects (here and in the
// instrument interface), and the click that asks for the curve editor window.
#include <gtest/gtest.h>

#include "editor/AutomationSmallCurveView.h"
#include "tests/support/WidgetScene.h"

namespace {

constexpr int kWidth = 136;
constexpr int kHeight = 97;

struct OverviewRig
{
    // Places the view at (131, 14) in the scene, so a root click at (171, 54) lands at the view's
    // own point (40, 40).
    OverviewRig() : view(&scene.instrument, kWidth, kHeight) { scene.add(&view, 131, 14); }

    tarn::test::WidgetScene scene{400, 300};
    AutomationSmallCurveView view;
};

} // namespace

TEST(AutomationSmallCurveView, SelectingATrackKeepsItsLowTwoBitsHereAndInTheInterface)
{
    OverviewRig rig;
    EXPECT_EQ(rig.view.getSelectedTrack(), 0);
    // Each pair is the track asked for and the one expected, its low two bits: 6 gives 2, 4 gives
    // 0, and -1, all ones in two's complement, gives 3.
    for (const auto& [asked, selected] : {std::pair{6, 2}, {3, 3}, {4, 0}, {-1, 3}})
    {
        rig.view.selectTrack(asked);
        EXPECT_EQ(rig.view.getSelectedTrack(), selected) << asked;
        EXPECT_EQ(rig.scene.instrument.getSelectedTrack(), selected) << asked;
    }
}

TEST(AutomationSmallCurveView, AClickAsksForTheCurveEditorOnlyWhileEnabled)
{
    OverviewRig rig;
    rig.view.setEnabled(false);
    // Disabled, the view refuses a press handed to it directly and sends the instrument nothing.
    EXPECT_FALSE(rig.view.mouseDown(40, 40, VSTGUI::kLButton));
    EXPECT_EQ(rig.scene.instrument.count("setParameter"), 0);

    rig.view.setEnabled(true);
    // This press goes through the root with the view's offset added, so it also passes the scene's
    // hit testing.
    EXPECT_TRUE(rig.scene.root->mouseDown(131 + 40, 14 + 40, VSTGUI::kLButton));
    rig.scene.root->mouseUp(131 + 40, 14 + 40, 0);
    const auto calls = rig.scene.instrument.callsNamed("setParameter");
    // The click yields exactly one setParameter call, which sets the show-curve-editor parameter
    // to 1.0.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].index, AutomationSmallCurveView::kShowCurveEditorParam);
    EXPECT_EQ(calls[0].value, 1.0f);
}
