// The motion-curve editor window: its picture and size per skin, and the
// close box that hides it.
#include <gtest/gtest.h>

#include "editor/AutomationCurveEditWindow.h"
#include "editor/CurveEditorWindowLayout.h"
#include "tests/support/ImageProbe.h"
#include "tests/support/WidgetScene.h"

using L = tarn::CurveEditorWindowLayout;

namespace {

struct WindowRig
{
    explicit WindowRig(int skin = 0) : window(&scene.instrument, &scene.gui, 0, skin) {}

    // Shows the window as the root's popup at its place on the open panel.
    void show()
    {
        window.setPosition(L::kPanelX, L::kPanelY);
        ASSERT_TRUE(scene.root->showPopup(&window));
    }

    tarn::test::WidgetScene scene{1016, 712};
    AutomationCurveEditWindow window;
};

} // namespace

TEST(AutomationCurveEditWindow, TakesItsPicturesSizeOr448By238WithoutOne)
{
    for (const int skin : {0, 100, 200, 300})
    {
        WindowRig rig(skin);
        EXPECT_EQ(rig.window.getWidth(), 448) << skin;
        EXPECT_EQ(rig.window.getHeight(), 238) << skin;
        EXPECT_FALSE(rig.window.isTransient());
    }
}

TEST(AutomationCurveEditWindow, ThePictureIsDrawnUnderTheChildren)
{
    WindowRig rig;
    rig.show();
    const juce::Image& shot = rig.scene.paint();
    // The window's frame differs from the scene's plain background.
    EXPECT_NE(tarn::test::ImageProbe::rgbAt(shot, L::kPanelX + 2, L::kPanelY + 10),
              tarn::test::WidgetScene::kBackground);
}

TEST(AutomationCurveEditWindow, TheCloseBoxAndCloseHideTheWindow)
{
    WindowRig rig;
    rig.show();
    const int boxX = L::kPanelX + L::kCloseX + 5;
    const int boxY = L::kPanelY + L::kCloseY + 5;
    EXPECT_TRUE(rig.scene.root->mouseDown(boxX, boxY, VSTGUI::kLButton));
    rig.scene.root->mouseUp(boxX, boxY, 0);
    EXPECT_EQ(rig.scene.root->getPopup(), nullptr);

    rig.show();
    rig.window.close();
    EXPECT_EQ(rig.scene.root->getPopup(), nullptr);
    rig.window.close(); // already hidden: nothing
    EXPECT_EQ(rig.scene.root->getPopup(), nullptr);
}
