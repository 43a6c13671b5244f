// The open and closed control panels inside the main panel, headless over a
// plug-in object: each built from its layout rows, every control edited by a
// user's gesture through the frame (or handed to MIDI learn while learning),
// the fold bands, the open panel's section requests, matrix switch, motion
// tracks and curve editor window, and the record states it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/curves/AutomationCurveEditWindow.h"
#include "editor/curves/AutomationSmallCurveView.h"
#include "editor/panels/TarnBromVClosedControlPanel.h"
#include "editor/panels/TarnBromVKeyboardPanel.h"
#include "editor/panels/TarnBromVOpenControlPanel.h"
#include "editor/panels/TarnBromVpanel.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/params/ParamId.h"
#include "tests/support/ui/editor/PanelGestures.h"
#include "tests/support/ui/editor/PanelRig.h"
#include "tests/support/ui/editor/PanelRowsCheck.h"
#include "tests/support/ui/vstgui/PopupRecorder.h"
#include "uidata/layout/ClosedPanelLayout.h"
#include "uidata/layout/KeyboardPanelLayout.h"
#include "uidata/layout/OpenPanelLayout.h"
#include "widgets/binding/AParameterReceptor.h"
#include "widgets/components/AFrame.h"
#include "widgets/controls/AButton.h"
#include "widgets/controls/AButtonGroup.h"
#include "widgets/controls/AChoice.h"
#include "widgets/controls/ALamp.h"
#include "widgets/knobs/AKnob.h"
#include "widgets/learn/AMidiLearnWindow.h"

namespace tarn {
namespace {

using namespace param;
using test::PanelGestures;
using test::PanelRig;

// Drives the editor's control panels through a PanelRig: its frame takes the gestures, its root
// holds the panels, and its face keeps the parameter sets (`sets`, `setsOf`) and learn windows
// that each test reads and clears. Gestures from PanelGestures go to the frame at window points
// computed from a row's rectangle plus the panel's top. A test therefore reaches whichever control
// is drawn at that point instead of calling the widget. Tests clear `sets` before each gesture so
// only that gesture's sets are judged. The OpenPanel fixture starts on page 1 and finds controls
// by parameter through the open panel's rows. kKeyboardTop places the keyboard panel below the bar
// at its layout offset.
constexpr int kKeyboardTop = PanelRig::kBarHeight + kKeyboardPanelY;

// The window point at the centre of a row's control in a panel whose top
// edge is at window row `top`.
VSTGUI::CPoint centreOf(const PanelControlRow& row, int top)
{
    // The row rectangle is relative to its panel, so only the vertical centre is shifted by `top`.
    const VSTGUI::CRect rect = PanelGestures::rowRect(row);
    // For example, a row spanning 10 to 30 vertically in a panel whose top is 40 gives v = 40 + 20
    // = 60.
    return VSTGUI::CPoint((rect.left + rect.right) / 2, top + (rect.top + rect.bottom) / 2);
}

// Hears parameters for a test.
struct Listener : AParameterReceptor
{
    // Keeps every change in arrival order, so the record-state test can match entry k to track k.
    void parameterChanged(int index, float value) override { heard.emplace_back(index, value); }
    // Learn-state changes are ignored, since only parameter notifications are counted.
    void learnStateChanged(float) override {}
    std::vector<std::pair<int, float>> heard;
};

// Page 0: every closed-panel child must be visible and enabled.
TEST(ControlPanels, TheClosedPanelIsBuiltFromItsRows)
{
    PanelRig rig(0);
    TarnBromVClosedControlPanel* closed = rig.root->getClosedPanel();
    test::expectBuiltFromRows(*closed, kClosedPanelRows, kClosedPanelRowCount);
    for (int i = 0; i < closed->getChildCount(); ++i)
    {
        EXPECT_TRUE(closed->getChild(i)->isVisible()) << i;
        EXPECT_TRUE(closed->getChild(i)->isEnabled()) << i;
    }
    // The fold button is expected as the last child, the one drawn over the others.
    EXPECT_EQ(closed->getChild(kClosedPanelRowCount - 1), closed->getFoldButton()) << "the band is topmost";
    // The lamp starts off on a freshly built panel.
    EXPECT_EQ(closed->getLamp()->getState(), 0);
}

TEST(ControlPanels, TheOpenPanelIsBuiltFromItsRowsWithTrackZeroShown)
{
    PanelRig rig(1);
    TarnBromVOpenControlPanel* open = rig.root->getOpenPanel();
    test::expectBuiltFromRows(*open, kOpenPanelRows, kOpenPanelRowCount);
    // Matrix rows are expected to be enabled only while TRAPPE_MODUL reads above one half.
    const bool matrixOn = rig.face.getParameter(TRAPPE_MODUL) > 0.5f;
    for (int i = 0; i < kOpenPanelRowCount; ++i)
    {
        const PanelControlRow& row = kOpenPanelRows[i];
        SCOPED_TRACE("row " + std::to_string(i));
        AComponent* child = open->getChild(i);
        bool shown = true;
        // With track 0 selected, the quant, loop, amount and speed rows of tracks 1 and up must be
        // hidden, and every other row shown.
        for (int k = 1; k < kCurveTracks; ++k)
            for (CurveOffset offset : {COURBE_QUANT, COURBE_LOOP, COURBE_AMOUNT, COURBE_SPEED})
                if (row.parameter == curve(k, offset))
                    shown = false;
        EXPECT_EQ(child->isVisible(), shown);
        bool matrix = false;
        // A row counts as a matrix row if its parameter is the amount, input or output of any
        // slot.
        for (int slot = 0; slot < kMatrixSlots; ++slot)
            if (row.parameter == matrixAmount(slot) || row.parameter == matrixInput(slot)
                || row.parameter == matrixOutput(slot))
                matrix = true;
        EXPECT_EQ(child->isEnabled(), !matrix || matrixOn);
    }
    EXPECT_EQ(open->getSelectedTrack(), 0);
    // There is one button per track, and each button's id equals its track index.
    EXPECT_EQ(open->getTrackGroup()->getButtons().size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(open->getTrackGroup()->getButtons()[static_cast<size_t>(k)]->getId(), k);
    // Only button 0 is checked here, matching the selected track 0.
    EXPECT_EQ(open->getTrackGroup()->getButtons()[0]->getState(), 1);
}

// Operates every control of a panel with a parameter and expects the
// parameter, and only it, set through the interface (page 1: tracks 1-3's
// controls once their track is selected).
void sweep(PanelRig& rig, APanel& panel, const PanelControlRow* rows, int count, int top)
{
    test::PopupRecorder popups;
    for (int i = 0; i < count; ++i)
    {
        const PanelControlRow& row = rows[i];
        // Rows without a parameter, such as labels or bands, have nothing to edit.
        if (row.parameter == kNoParameter)
            continue;
        SCOPED_TRACE("parameter " + std::to_string(row.parameter));
        // A per-track control is only visible while its track is selected, so the track is
        // selected before the click can reach that control.
        for (int k = 0; k < kCurveTracks; ++k)
            for (CurveOffset offset : {COURBE_QUANT, COURBE_LOOP, COURBE_AMOUNT, COURBE_SPEED})
                if (row.parameter == curve(k, offset))
                    rig.root->getOpenPanel()->selectTrack(k);
        // Captured before the gesture so the test can tell whether any set value differs from it.
        const float before = rig.face.getParameter(row.parameter);
        rig.face.sets.clear();
        const VSTGUI::CPoint at = centreOf(row, top);
        // The gesture gets the widget as well as the point, along with the recorder that answers
        // any popup the control opens.
        PanelGestures::operate(*rig.frame, at.h, at.v, panel.getChild(i), popups);
        const std::vector<float> values = rig.face.setsOf(row.parameter);
        EXPECT_FALSE(values.empty());
        // Passes as long as at least one set value differs from `before`. Repeated sets of the
        // same value are allowed.
        EXPECT_NE(std::count(values.begin(), values.end(), before), static_cast<long>(values.size()));
        for (const auto& [parameter, value] : rig.face.sets)
            EXPECT_TRUE(parameter == row.parameter || parameter >= 244) << parameter;
    }
}

TEST(ControlPanels, EveryControlOnPageZeroEditsItsParameter)
{
    PanelRig rig(0);
    // The closed panel sits directly under the bar, while the keyboard panel uses kKeyboardTop.
    sweep(rig, *rig.root->getClosedPanel(), kClosedPanelRows, kClosedPanelRowCount, PanelRig::kBarHeight);
    sweep(rig, *rig.root->getKeyboardPanel(), kKeyboardPanelRows, kKeyboardPanelRowCount, kKeyboardTop);
    // Editing controls must not turn the page.
    EXPECT_EQ(rig.plugin->getPanelState(), 0);
}

TEST(ControlPanels, EveryControlOnPageOneEditsItsParameter)
{
    PanelRig rig(1);
    // The matrix switch is turned on first; otherwise the disabled matrix controls would set
    // nothing and the sweep would fail on them.
    rig.face.setParameter(TRAPPE_MODUL, 1.0f);
    sweep(rig, *rig.root->getOpenPanel(), kOpenPanelRows, kOpenPanelRowCount, PanelRig::kBarHeight);
    sweep(rig, *rig.root->getKeyboardPanel(), kKeyboardPanelRows, kKeyboardPanelRowCount, kKeyboardTop);
    EXPECT_EQ(rig.plugin->getPanelState(), 1);
}

TEST(ControlPanels, WhileLearningEveryControlOpensTheLearnWindowInstead)
{
    for (int page : {0, 1})
    {
        PanelRig rig(page);
        rig.face.setParameter(TRAPPE_MODUL, 1.0f);
        const PanelControlRow* rows = page == 0 ? kClosedPanelRows : kOpenPanelRows;
        const int count = page == 0 ? kClosedPanelRowCount : kOpenPanelRowCount;
        // Learning starts with -1 as the argument; from then on a click is expected to open a
        // learn window rather than set a value.
        rig.face.startLearning(-1);
        for (int i = 0; i < count; ++i)
        {
            const PanelControlRow& row = rows[i];
            // Choice rows are skipped, along with rows that have no parameter.
            if (row.parameter == kNoParameter || row.kind == ControlKind::Choice)
                continue;
            SCOPED_TRACE("page " + std::to_string(page) + ", parameter " + std::to_string(row.parameter));
            if (!rig.root->getOpenPanel()->isVisible())
                continue;
            for (int k = 0; k < kCurveTracks; ++k)
                for (CurveOffset offset : {COURBE_LOOP, COURBE_AMOUNT, COURBE_SPEED})
                    if (row.parameter == curve(k, offset))
                        rig.root->getOpenPanel()->selectTrack(k);
            rig.face.sets.clear();
            rig.face.learnWindows.clear();
            // The last control's learn window may cover this one.
            rig.face.closeLearnWindow();
            const VSTGUI::CPoint at = centreOf(row, PanelRig::kBarHeight);
            PanelGestures::click(*rig.frame, at.h, at.v);
            // A learning click must not change the value.
            EXPECT_TRUE(rig.face.setsOf(row.parameter).empty());
            // Exactly one learn window is requested, and it is for this row's parameter.
            ASSERT_EQ(rig.face.learnWindows.size(), 1u);
            EXPECT_EQ(rig.face.learnWindows[0], row.parameter);
            ASSERT_NE(rig.face.getLearnWindow(), nullptr);
            // The learn window is shown as the root's popup.
            EXPECT_EQ(rig.root->getPopup(), rig.face.getLearnWindow());
        }
        rig.face.stopLearning();
    }
}

TEST(ControlPanels, TheFoldBandsTurnThePage)
{
    // Two band points, given relative to the bar, and each must fold page 0 open with a forward
    // transition.
    for (const VSTGUI::CPoint& band : {VSTGUI::CPoint(10, 140), VSTGUI::CPoint(1006, 183)})
    {
        PanelRig rig(0);
        PanelGestures::click(*rig.frame, band.h, PanelRig::kBarHeight + band.v);
        EXPECT_EQ(rig.plugin->getPanelState(), 1) << band.h;
        // After the turn, the closed panel is no longer a child of the root.
        EXPECT_FALSE(rig.root->contains(rig.root->getClosedPanel()));
        EXPECT_EQ(rig.root->getTransitionDirection(), 1);
    }
    PanelRig rig(1);
    // On page 1, a click at (500, 190) below the bar folds back to page 0 with direction -1.
    PanelGestures::click(*rig.frame, 500, PanelRig::kBarHeight + 190);
    EXPECT_EQ(rig.plugin->getPanelState(), 0);
    EXPECT_EQ(rig.root->getTransitionDirection(), -1);
}

TEST(ControlPanels, ACutOffMovedOnOnePanelShowsOnTheOther)
{
    PanelRig rig(0);
    // Returns the first knob whose main parameter matches, or null when the panel has none.
    auto knobOf = [](APanel& panel, int parameter) -> AKnob* {
        for (int i = 0; i < panel.getChildCount(); ++i)
            if (auto* knob = dynamic_cast<AKnob*>(panel.getChild(i)); knob && knob->getMainParameter() == parameter)
                return knob;
        return nullptr;
    };
    AKnob* closed = knobOf(*rig.root->getClosedPanel(), CUT_OFF);
    AKnob* open = knobOf(*rig.root->getOpenPanel(), CUT_OFF);
    ASSERT_NE(closed, nullptr);
    ASSERT_NE(open, nullptr);
    rig.face.setParameter(CUT_OFF, 0.2f);
    const VSTGUI::CPoint at = centreOf(kClosedPanelRows[30], PanelRig::kBarHeight);
    // The row index is confirmed to be CUT_OFF before the drag, so the test fails here if the
    // table moves.
    ASSERT_EQ(kClosedPanelRows[30].parameter, CUT_OFF);
    PanelGestures::drag(*rig.frame, at.h, at.v, 0, -40);
    // Dragging 40 pixels upward is expected to add 40/128: 0.2 + 0.3125 = 0.5125.
    EXPECT_NEAR(rig.face.getParameter(CUT_OFF), 0.2f + 40.0f / 128.0f, 1e-4f);
    EXPECT_EQ(open->getFrame(), closed->getFrame());
    // Both knobs show frame int(64 × 0.5125) = int(32.8) = 32. This shows the change reached the
    // other panel's knob too.
    EXPECT_EQ(open->getFrame(), static_cast<int>(64 * rig.face.getParameter(CUT_OFF)));
}

class OpenPanel : public ::testing::Test
{
protected:
    PanelRig rig{1};
    // Declared after `rig` so that `rig` is built first; members are initialised in declaration
    // order.
    TarnBromVOpenControlPanel* open = rig.root->getOpenPanel();
    test::PopupRecorder popups;

    AComponent* widgetOf(int parameter)
    {
        for (int i = 0; i < kOpenPanelRowCount; ++i)
            if (kOpenPanelRows[i].parameter == parameter)
                return open->getChild(i);
        return nullptr;
    }
    VSTGUI::CPoint centreOfParameter(int parameter)
    {
        for (int i = 0; i < kOpenPanelRowCount; ++i)
            if (kOpenPanelRows[i].parameter == parameter)
                return centreOf(kOpenPanelRows[i], PanelRig::kBarHeight);
        // (-1, -1) is returned when no open-panel row has the parameter.
        return VSTGUI::CPoint(-1, -1);
    }
};

TEST_F(OpenPanel, AChorusKnobAsksForTheChorusOnItsRelease)
{
    const VSTGUI::CPoint at = centreOfParameter(SPEED_CHORUS);
    // Raw frame events are used so the test can look between the move and the release.
    rig.frame->onMouseDown(at, VSTGUI::kLButton);
    rig.frame->onMouseMoved(VSTGUI::CPoint(at.h, at.v - 10), VSTGUI::kLButton);
    EXPECT_TRUE(rig.face.setsOf(247).empty()) << "not before the release";
    rig.frame->onMouseUp(VSTGUI::CPoint(at.h, at.v - 10), VSTGUI::kLButton);
    // The release sets 247 exactly once, to 1.
    EXPECT_EQ(rig.face.setsOf(247), std::vector<float>{1.0f});
    EXPECT_FALSE(rig.face.setsOf(SPEED_CHORUS).empty());
}

TEST_F(OpenPanel, SectionOperationsBecomeRequestsToTheTopBar)
{
    // Operations 101 to 105 each become a single set of request 244 to 248 to 1.
    const std::pair<int, int> cases[] = {{101, 244}, {102, 245}, {103, 246}, {104, 247}, {105, 248}};
    for (const auto& [operation, request] : cases)
    {
        rig.face.sets.clear();
        open->componentOperation(operation, -1);
        EXPECT_EQ(rig.face.sets, (std::vector<std::pair<int, float>>{{request, 1.0f}})) << operation;
    }
    rig.face.sets.clear();
    // 100 and 106, just outside that range, set nothing.
    open->componentOperation(100, -1);
    open->componentOperation(106, -1);
    EXPECT_TRUE(rig.face.sets.empty());
}

TEST_F(OpenPanel, ADestinationPickSelectsItsTrack)
{
    auto* choice = dynamic_cast<AChoice*>(widgetOf(curve(2, COURBE_DEST)));
    ASSERT_NE(choice, nullptr);
    const ChoiceItemList* list = choice->getChoiceList();
    // Picks the label after the current one, wrapping around, so the pick always changes the
    // value. With three items and index 2 selected, index 0 is picked.
    popups.pick({list->getLabel((choice->getSelectedIndex() + 1) % list->getCount())});
    const VSTGUI::CPoint at = centreOfParameter(curve(2, COURBE_DEST));
    PanelGestures::click(*rig.frame, at.h, at.v);
    EXPECT_EQ(open->getSelectedTrack(), 2);
    EXPECT_EQ(rig.face.setsOf(245), std::vector<float>{1.0f});
    EXPECT_FALSE(rig.face.setsOf(curve(2, COURBE_DEST)).empty());
    // Selecting track 2 shows its speed knob and hides track 0's.
    EXPECT_TRUE(widgetOf(curve(2, COURBE_SPEED))->isVisible());
    EXPECT_FALSE(widgetOf(curve(0, COURBE_SPEED))->isVisible());
    // The face's selected track follows as well.
    EXPECT_EQ(rig.face.getSelectedTrack(), 2) << "the curve editors follow";
}

TEST_F(OpenPanel, ATrackButtonSelectsItsTrackAndAsksForTheRecorder)
{
    // The test expects this point, (54, 117) below the bar, to fall on track 3's button.
    PanelGestures::click(*rig.frame, 45 + 9, PanelRig::kBarHeight + 108 + 9);
    EXPECT_EQ(open->getSelectedTrack(), 3);
    EXPECT_EQ(rig.face.setsOf(245), std::vector<float>{1.0f});
    rig.face.sets.clear();
    // Index 5 lies past the four tracks; the test expects track 1 to be selected and button 1 lit.
    open->selectTrack(5);
    EXPECT_EQ(open->getSelectedTrack(), 1);
    EXPECT_TRUE(rig.face.sets.empty()) << "selecting from the code tells nobody";
    EXPECT_EQ(open->getTrackGroup()->getButtons()[1]->getState(), 1);
}

TEST_F(OpenPanel, TheMatrixSwitchEnablesTheMatrixControls)
{
    const VSTGUI::CPoint at = centreOfParameter(matrixAmount(0));
    // With the switch off, a drag on the slot-0 amount knob must set nothing. Turning the switch
    // on enables the matrix widgets without a redraw.
    rig.face.setParameter(TRAPPE_MODUL, 0.0f);
    rig.face.sets.clear();
    PanelGestures::drag(*rig.frame, at.h, at.v, 0, -20);
    EXPECT_TRUE(rig.face.setsOf(matrixAmount(0)).empty());
    EXPECT_FALSE(widgetOf(matrixInput(3))->isEnabled());
    rig.face.setParameter(TRAPPE_MODUL, 1.0f);
    EXPECT_TRUE(widgetOf(matrixInput(3))->isEnabled());
    PanelGestures::drag(*rig.frame, at.h, at.v, 0, -20);
    EXPECT_FALSE(rig.face.setsOf(matrixAmount(0)).empty());
}

TEST_F(OpenPanel, PseudoParametersShowTheCurveEditorWindow)
{
    // The window is made lazily, so no window exists until a pseudo parameter shows it.
    EXPECT_EQ(open->getCurveEditorWindow(), nullptr) << "made when first shown";
    // Setting 239 shows the window on track 1 at the expected position (164, 146), as the root's
    // popup.
    rig.face.setParameter(239, 1.0f);
    AutomationCurveEditWindow* window = open->getCurveEditorWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(rig.root->getPopup(), window);
    EXPECT_EQ(window->getTrack(), 1);
    EXPECT_EQ(window->getX(), 164);
    EXPECT_EQ(window->getY(), 146);
    open->closeCurveEditor();
    EXPECT_EQ(rig.root->getPopup(), nullptr);
    // After closing, setting 237 reshows the same window without changing its track. Setting 240
    // then moves it to track 2.
    rig.face.setParameter(237, 1.0f);
    EXPECT_EQ(rig.root->getPopup(), window);
    EXPECT_EQ(window->getTrack(), 1) << "237 keeps the track";
    rig.face.setParameter(240, 1.0f);
    EXPECT_EQ(window->getTrack(), 2);
    // The panel, its overview and the editor show the same track.
    EXPECT_EQ(open->getSelectedTrack(), 2);
    EXPECT_EQ(open->getCurveView()->getSelectedTrack(), 2);
    EXPECT_TRUE(widgetOf(curve(2, COURBE_SPEED))->isVisible());
    EXPECT_FALSE(widgetOf(curve(1, COURBE_SPEED))->isVisible());
}

TEST_F(OpenPanel, TheOverviewClickOpensTheCurveEditorOnItsTrack)
{
    // A click inside the small curve overview sends 237 and opens the editor as the popup.
    PanelGestures::click(*rig.frame, 131 + 68, PanelRig::kBarHeight + 14 + 48);
    EXPECT_EQ(rig.face.setsOf(237), std::vector<float>{1.0f});
    EXPECT_EQ(rig.root->getPopup(), open->getCurveEditorWindow());
}

TEST_F(OpenPanel, TheFirstIdleShowsEveryRecordStateWithoutTouchingThePreset)
{
    Listener listener;
    // One listener hears every track's record-state parameter.
    for (int k = 0; k < kCurveTracks; ++k)
        rig.gui.registerReceptor(curve(k, COURBE_RECORD_STATE), &listener);
    // The plug-in's stored values are kept so the test can show that idle leaves them unchanged.
    std::vector<float> stored;
    for (int k = 0; k < kCurveTracks; ++k)
        stored.push_back(rig.plugin->getParameter(curve(k, COURBE_RECORD_STATE)));
    rig.idle();
    ASSERT_EQ(listener.heard.size(), 4u);
    for (int k = 0; k < kCurveTracks; ++k)
    {
        EXPECT_EQ(listener.heard[static_cast<size_t>(k)].first, curve(k, COURBE_RECORD_STATE));
        // Each heard value is the plug-in's motion record state for that track, reported to
        // receptors without going through the face.
        EXPECT_EQ(listener.heard[static_cast<size_t>(k)].second,
                  static_cast<float>(rig.plugin->getMotionRecordState(k)));
        EXPECT_TRUE(rig.face.setsOf(curve(k, COURBE_RECORD_STATE)).empty());
        EXPECT_EQ(rig.plugin->getParameter(curve(k, COURBE_RECORD_STATE)), stored[static_cast<size_t>(k)]);
    }
    rig.idle();
    // A second idle reports nothing new while no record state changes, but 186 is set again on
    // each of the two idles.
    EXPECT_EQ(listener.heard.size(), 4u) << "only changes after the first";
    EXPECT_EQ(rig.face.setsOf(186).size(), 2u) << "the vocal pad redraws at every idle";
}

TEST_F(OpenPanel, TheCurveEditorWindowIsHiddenBeforeThePanelGoes)
{
    // 238 shows the curve editor as the root's popup before the page is changed.
    rig.face.setParameter(238, 1.0f);
    ASSERT_EQ(rig.root->getPopup(), open->getCurveEditorWindow());
    rig.face.setParameter(0, 0.5f);
    // Folding to page 0 closes it first.
    rig.gui.setPage(0);
    EXPECT_EQ(rig.root->getPopup(), nullptr);
}

} // namespace
} // namespace tarn
