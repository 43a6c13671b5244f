// The motion-curve editor window on a real plug-in object: its picture and
// children, the tool buttons and the editor's tool menu following each
// other, the close box, and what the big editor draws (curve colours, the
// highlighted preview, the shade outside the loop, the markers), probed in
// the window shown where the open control panel shows it.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/curves/AutomationBigCurveEdit.h"
#include "editor/curves/AutomationCurveEditWindow.h"
#include "plugin/params/ParamId.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/editor/CurveEditorRig.h"
#include "tests/support/ui/widgets/WidgetScene.h"
#include "uidata/pictures/CurveEditorWindowLayout.h"
#include "widgets/controls/AButton.h"
#include "widgets/controls/AButtonGroup.h"
#include "widgets/controls/ACloseButton.h"
#include "widgets/panes/TarnACurvePane.h"

using L = tarn::CurveEditorWindowLayout;
using tarn::test::ImageProbe;

namespace {

// Mouse downs in these tests pass this left-button flag, while mouse ups sent to the scene root
// pass 0 and the editor's own contentMouseUp passes it again.
constexpr int kLeft = VSTGUI::kLButton;
// Where the editor's content lies in the scene while the window is shown.
constexpr int kEditorLeft = L::kPanelX + L::kEditorX;
// The editor's top left in scene coordinates is the window's place (the panel position that show()
// uses) plus the editor's offset inside the window. Every probe and click below relies on the
// window sitting exactly there.
constexpr int kEditorTop = L::kPanelY + L::kEditorY;

// Packs red, green and blue into 0xRRGGBB and drops alpha, so a colour can be compared with the
// value ImageProbe::rgbAt returns. For example, (1, 2, 3) becomes 0x010203.
uint32_t rgb(const VSTGUI::CColor& c) { return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue; }
// Sums the three channels to a value from 0 to 765. It is used only to say which of two pixels is
// darker, never to match a colour.
int brightness(uint32_t c) { return int((c >> 16) & 0xff) + int((c >> 8) & 0xff) + int(c & 0xff); }

// Pixel column and row of a data point in the shown editor.
int columnOf(float x) { return kEditorLeft + int((x + 1.0f) * 0.5f * (L::kEditorWidth - 1) + 0.5f); }
// columnOf and rowOf map data from -1..1 onto the editor's pixels, rounding by adding 0.5 and
// truncating. rowOf flips y so that +1 is the top row. With the 364 x 168 editor asserted below, x
// = 0 gives 0.5 * 363 + 0.5 = 182, so kEditorLeft + 182, and y = 0 gives 0.5 * 167 + 0.5 = 84, so
// kEditorTop + 84.
int rowOf(float y) { return kEditorTop + int((1.0f - y) * 0.5f * (L::kEditorHeight - 1) + 0.5f); }

// The window is built but not shown. Tests that click through the scene or paint it must call
// show() first. Tests that drive the editor's content calls directly can skip show().
class CurveEditWindow : public ::testing::Test
{
protected:
    // The window takes pointers into rig, which works only because rig is declared before window.
    // Members are initialised in declaration order, so swapping those fields would hand the window
    // pointers to an unbuilt rig.
    explicit CurveEditWindow(int skin = 0) : window(&rig.instrument, &rig.gui, 0, skin) {}

    void show()
    {
        // The window is placed before it is shown so that the kEditorLeft/kEditorTop and click
        // coordinates computed from L::kPanelX/Y land on it.
        window.setPosition(L::kPanelX, L::kPanelY);
        // An ASSERT inside this void helper ends only the helper. The calling test keeps running
        // after a failed showPopup.
        ASSERT_TRUE(scene.root->showPopup(&window));
    }
    AutomationBigCurveEdit& editor() { return *window.getEditor(); }
    // Callers pass 0 to 6, the seven buttons whose count the placement test asserts.
    AButton* toolButton(int i) { return window.getToolGroup()->getButtons()[static_cast<size_t>(i)]; }

    tarn::test::CurveEditorRig rig;
    // The scene is large enough to hold the 448 x 238 window at the panel's offset.
    tarn::test::WidgetScene scene{1016, 712};
    AutomationCurveEditWindow window;
};

} // namespace

// All four skins give a window of 448 x 238 that is not transient.
TEST(AutomationCurveEditWindowSkins, TakesItsPicturesSizeOr448By238WithoutOne)
{
    tarn::test::CurveEditorRig rig;
    for (const int skin : {0, 100, 200, 300})
    {
        AutomationCurveEditWindow window(&rig.instrument, &rig.gui, 0, skin);
        EXPECT_EQ(window.getWidth(), 448) << skin;
        EXPECT_EQ(window.getHeight(), 238) << skin;
        EXPECT_FALSE(window.isTransient());
    }
}

TEST_F(CurveEditWindow, PlacesTheEditorTheCloseBoxAndTheSevenToolButtons)
{
    // Bounds here are relative to the window. The editor is 364 x 168 at (67, 50) and the close
    // box is 12 x 12 at (424, 13).
    EXPECT_EQ(editor().getBounds(), VSTGUI::CRect(67, 50, 67 + 364, 50 + 168));
    EXPECT_EQ(window.getCloseBox()->getBounds(), VSTGUI::CRect(424, 13, 436, 25));
    EXPECT_EQ(window.getCloseBox()->getId(), AutomationCurveEditWindow::kCloseId);
    ASSERT_EQ(window.getToolGroup()->getButtons().size(), 7u);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(toolButton(i)->getX(), L::kToolX[i]) << i;
        EXPECT_EQ(toolButton(i)->getY(), 29) << i;
        EXPECT_EQ(toolButton(i)->getId(), i);
        // Only button 0 starts pressed, which agrees with the editor starting in free drawing.
        EXPECT_EQ(toolButton(i)->getState(), i == 0 ? 1 : 0) << i;
    }
    EXPECT_EQ(editor().getTool(), TarnACurvePane::kFreeDrawing);
}

TEST_F(CurveEditWindow, ToolButtonsAndTheEditorsToolMenuFollowEachOther)
{
    show();
    // The pane's tool codes by menu index.
    const int codes[] = {0, 7, 1, 2, 5, 4, 6};
    // Button i is clicked 5 pixels inside its corner, shifted by the panel position into scene
    // coordinates. The editor must then report codes[i], so button order and the pane's codes
    // differ: button 1 gives 7 and button 4 gives 5.
    for (int i = 0; i < 7; ++i)
    {
        const int cx = L::kPanelX + toolButton(i)->getX() + 5;
        const int cy = L::kPanelY + toolButton(i)->getY() + 5;
        scene.root->mouseDown(cx, cy, kLeft);
        scene.root->mouseUp(cx, cy, 0);
        EXPECT_EQ(editor().getTool(), codes[i]) << i;
    }
    // Setting the tool from the editor's side must light exactly button 2 and clear the other six.
    editor().setTool(2); // "Line" from the editor's menu
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(toolButton(i)->getState(), i == 2 ? 1 : 0) << i;
    EXPECT_EQ(editor().getTool(), TarnACurvePane::kLine);
}

TEST_F(CurveEditWindow, TheHookDropsAPendingBend)
{
    // A press, drag and release with tool 3 leaves the pane in kParableBend, waiting for the bend.
    // windowHook must bring it back to kParable.
    editor().setTool(3);
    editor().contentMouseDown(-0.5f, 0.0f, kLeft);
    editor().contentMouseDragged(0.5f, 0.5f, kLeft);
    editor().contentMouseUp(0.5f, 0.5f, kLeft);
    ASSERT_EQ(editor().getTool(), TarnACurvePane::kParableBend);
    window.windowHook();
    EXPECT_EQ(editor().getTool(), TarnACurvePane::kParable);
}

TEST_F(CurveEditWindow, TheCloseBoxAndCloseHideTheWindowWhichShowsAgainWithItsState)
{
    // Tool 5 is set before hiding, so showing again must find the same tool (read back as kSine).
    // This shows the window object keeps its state across a hide.
    show();
    editor().setTool(5);
    const int boxX = L::kPanelX + L::kCloseX + 5;
    const int boxY = L::kPanelY + L::kCloseY + 5;
    // The click is 5 pixels inside the close box's corner. The mouse down must be consumed and the
    // mouse up must remove the popup.
    EXPECT_TRUE(scene.root->mouseDown(boxX, boxY, kLeft));
    scene.root->mouseUp(boxX, boxY, 0);
    EXPECT_EQ(scene.root->getPopup(), nullptr);

    show();
    EXPECT_EQ(editor().getTool(), TarnACurvePane::kSine);
    window.close();
    EXPECT_EQ(scene.root->getPopup(), nullptr);
    window.close(); // hidden already: nothing
    EXPECT_EQ(scene.root->getPopup(), nullptr);
}

TEST_F(CurveEditWindow, EachTrackIsDrawnInItsColourInsideTheLoop)
{
    show();
    for (int k = 0; k < 4; ++k)
    {
        // Each round selects track k and fills its curve at 0.5. The probe at x = 0.2, y = 0.5
        // must then be exactly that track's colour, with no blending.
        rig.instrument.setSelectedTrack(k);
        rig.fillCurve(k, 0.5f);
        const juce::Image& shot = scene.paint();
        EXPECT_EQ(ImageProbe::rgbAt(shot, columnOf(0.2f), rowOf(0.5f)), rgb(AutomationBigCurveEdit::kCurveColours[k]))
            << k;
    }
}

TEST_F(CurveEditWindow, MarkersAreLightColumnsAndTheCurveOutsideTheLoopIsShaded)
{
    show();
    rig.fillCurve(0, -0.5f);
    // loops() holds each track's loop start at index k and its end at index 4 + k, so these two
    // lines set track 0's loop to -0.5..0.5.
    rig.loops()[0] = -0.5f;
    rig.loops()[4] = 0.5f;
    const juce::Image& shot = scene.paint();
    for (const float marker : {-0.5f, 0.5f})
        for (int row = rowOf(0.85f); row < rowOf(-0.4f); ++row)
            ASSERT_EQ(ImageProbe::rgbAt(shot, columnOf(marker), row), 0xC8C8C8u) << marker << " " << row;
    // The same paper (off its grid lines) outside the loop and inside it.
    const int paperRow = rowOf(0.27f);
    // Paper at x = -0.8 and x = 0.8 lies outside the loop, and paper at x = 0.1 lies inside it.
    // The pixels outside must be the darker ones.
    for (const float outside : {-0.8f, 0.8f})
        EXPECT_LT(brightness(ImageProbe::rgbAt(shot, columnOf(outside), paperRow)),
                  brightness(ImageProbe::rgbAt(shot, columnOf(0.1f), paperRow)))
            << outside;
}

TEST_F(CurveEditWindow, AStrokeInProgressIsDrawnHighlighted)
{
    show();
    rig.fillCurve(0, 0.0f);
    // The drag runs from (-0.6, 0) to (0.4, 0.6) and is not released before painting, so the
    // stroke is still a preview. Both probes on the preview, one at level -0.6 and one at 0.6,
    // must be the highlight colour. x = 0.7 lies past the drag's end, so the stored flat curve
    // there shows in track 0's colour.
    editor().setTool(6); // square
    editor().contentMouseDown(-0.6f, 0.0f, kLeft);
    editor().contentMouseDragged(0.4f, 0.6f, kLeft);
    const juce::Image& shot = scene.paint();
    const uint32_t highlight = rgb(TarnACurvePane::kDefaultHighlightColour);
    EXPECT_EQ(ImageProbe::rgbAt(shot, columnOf(-0.4f), rowOf(-0.6f)), highlight);
    EXPECT_EQ(ImageProbe::rgbAt(shot, columnOf(0.2f), rowOf(0.6f)), highlight);
    EXPECT_EQ(ImageProbe::rgbAt(shot, columnOf(0.7f), rowOf(0.0f)), rgb(AutomationBigCurveEdit::kCurveColours[0]));
    // The window's area is cut out of the scene shot and written as a PNG for a person to look at.
    tarn::test::TestOutput::savePng(
        shot.getClippedImage({L::kPanelX, L::kPanelY, window.getWidth(), window.getHeight()}), "curve-editor-window");
    // Releasing ends the stroke so it is not left pending when the fixture is torn down.
    editor().contentMouseUp(0.4f, 0.6f, kLeft);
}

TEST_F(CurveEditWindow, TheMarkersAreThePlugInsLoopPointsWhoeverWritesThem)
{
    show();
    rig.instrument.setSelectedTrack(2);
    // A preset or the host sets the loop end; the engine ends a recording.
    rig.plugin->setParameter(tarn::param::curve(2, tarn::param::COURBE_STOP), 0.25f);
    EXPECT_FLOAT_EQ(rig.loops()[6], 0.25f);
    // The start is written straight into the loop array. Both ways of writing the loop must show
    // up as marker columns at mid height.
    rig.loops()[2] = -0.75f;
    const juce::Image& shot = scene.paint();
    EXPECT_EQ(ImageProbe::rgbAt(shot, columnOf(0.25f), rowOf(0.5f)), 0xC8C8C8u);
    EXPECT_EQ(ImageProbe::rgbAt(shot, columnOf(-0.75f), rowOf(0.5f)), 0xC8C8C8u);
    // Dragged in the editor, the plug-in has it at once.
    editor().contentMouseDown(0.25f, 0.95f, kLeft);
    editor().contentMouseDragged(0.5f, 0.95f, kLeft);
    editor().contentMouseUp(0.5f, 0.95f, kLeft);
    EXPECT_FLOAT_EQ(rig.plugin->getCurveLoopPoints()[6], 0.5f);
}
