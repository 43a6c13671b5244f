// The MIDI-learn window as the editor's instrument interface opens, keeps
// and deletes it, headless over the main panel: opened by a click on a knob
// while learning, one at a time, deleted at once when closed from outside
// and only at the next idle when closed from inside (its close box, or a
// click in it that closes it). Counted with the toolkit's live components,
// so a window left behind or deleted twice shows (the AddressSanitizer build
// runs these too). A window shows its own assignment's range and opening it
// changes no other assignment.
#include <gtest/gtest.h>

#include "editor/panels/TarnBromVClosedControlPanel.h"
#include "editor/panels/TarnBromVpanel.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/params/ParamId.h"
#include "presets/midilearn/ControlManager.h"
#include "tests/support/ui/editor/PanelGestures.h"
#include "tests/support/ui/editor/PanelRig.h"
#include "tests/support/ui/widgets/RecordingLeaf.h"
#include "uidata/layout/ClosedPanelLayout.h"
#include "widgets/components/AComponent.h"
#include "widgets/controls/AButton.h"
#include "widgets/knobs/ASlider.h"
#include "widgets/learn/AMidiLearnPanel.h"
#include "widgets/learn/AMidiLearnWindow.h"

namespace tarn {
namespace {

using test::PanelGestures;
using test::PanelRig;

// The closed panel's TUNE, CUTOFF and EMPHASIS knobs (rows 1, 30 and 33).
constexpr int kTuneRow = 1;
constexpr int kCutOffRow = 30;
constexpr int kEmphasisRow = 33;

class LearnWindowOwnership : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(kClosedPanelRows[kTuneRow].parameter, param::TUNE);
        ASSERT_EQ(kClosedPanelRows[kCutOffRow].parameter, param::CUT_OFF);
        ASSERT_EQ(kClosedPanelRows[kEmphasisRow].parameter, param::EMPHASIS);
        rig.face.startLearning(-1);
        components = AComponent::getLiveCount();
    }
    TarnBromVClosedControlPanel& closed() { return *rig.root->getClosedPanel(); }
    // A user's click on the closed panel's control of `row`.
    void clickRow(int row) { clickInClosedPanel(*closed().getChild(row)); }
    void clickInClosedPanel(const AComponent& control)
    {
        PanelGestures::click(*rig.frame,
                             closed().getX() + control.getX() + control.getWidth() / 2,
                             PanelRig::kBarHeight + closed().getY() + control.getY() + control.getHeight() / 2);
    }
    // A user's click on `component` of the learn window, in the window.
    void clickInWindow(AMidiLearnWindow& window, const AComponent& component)
    {
        PanelGestures::click(*rig.frame,
                             window.getX() + component.getX() + component.getWidth() / 2,
                             PanelRig::kBarHeight + window.getY() + component.getY() + component.getHeight() / 2);
    }

    test::RecordingLeaf closer{0, 0, 20, 20}; // outlives the rig's windows
    PanelRig rig{0};
    int components = 0;
};

TEST_F(LearnWindowOwnership, AKnobOpensTheWindowBesideItAndASecondKnobReplacesIt)
{
    clickRow(kTuneRow);
    AMidiLearnWindow* first = rig.face.getLearnWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(rig.root->getPopup(), first);
    EXPECT_EQ(first->getPanel()->getParameter(), param::TUNE);
    // Right of the knob (its x is at most 500) and above it (its y is past 160).
    const AComponent* tune = closed().getChild(kTuneRow);
    EXPECT_EQ(first->getX(), closed().getX() + tune->getX() + tune->getWidth());
    EXPECT_EQ(first->getY(), closed().getY() + tune->getY() - first->getHeight());
    const int withOneWindow = AComponent::getLiveCount();
    EXPECT_GT(withOneWindow, components);

    clickRow(kCutOffRow);
    AMidiLearnWindow* second = rig.face.getLearnWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(rig.root->getPopup(), second);
    EXPECT_EQ(second->getPanel()->getParameter(), param::CUT_OFF);
    EXPECT_EQ(AComponent::getLiveCount(), withOneWindow) << "the first window is deleted";
    rig.face.deleteClosedLearnWindows();
    EXPECT_EQ(rig.face.getLearnWindow(), second) << "a shown window is kept at the idle";
}

TEST_F(LearnWindowOwnership, ClosingFromOutsideHidesAndDeletesAtOnce)
{
    clickRow(kTuneRow);
    ASSERT_NE(rig.face.getLearnWindow(), nullptr);
    // The fold button turns the page and closes the learn window.
    clickInClosedPanel(*closed().getFoldButton());
    EXPECT_EQ(rig.face.getLearnWindow(), nullptr);
    EXPECT_EQ(rig.root->getPopup(), nullptr);
    EXPECT_EQ(AComponent::getLiveCount(), components);
    EXPECT_TRUE(rig.plugin->getControlManager().isLearning());
    rig.face.closeLearnWindow(); // nothing left to close
    EXPECT_EQ(AComponent::getLiveCount(), components);
}

TEST_F(LearnWindowOwnership, TheCloseBoxHidesAtOnceAndTheNextIdleDeletes)
{
    clickRow(kCutOffRow);
    AMidiLearnWindow* window = rig.face.getLearnWindow();
    ASSERT_NE(window, nullptr);
    clickInWindow(*window, *window->getCloseButton());
    EXPECT_EQ(rig.root->getPopup(), nullptr) << "hidden at once";
    EXPECT_TRUE(rig.plugin->getControlManager().isLearning());
    EXPECT_GT(AComponent::getLiveCount(), components) << "not deleted inside its own click";
    rig.face.deleteClosedLearnWindows();
    EXPECT_EQ(rig.face.getLearnWindow(), nullptr);
    EXPECT_EQ(AComponent::getLiveCount(), components);
}

TEST_F(LearnWindowOwnership, AClickInTheWindowThatClosesItLeavesTheDeletionToTheIdle)
{
    clickRow(kTuneRow);
    AMidiLearnWindow* window = rig.face.getLearnWindow();
    ASSERT_NE(window, nullptr);
    window->add(&closer);
    closer.onMouseDown = [this] { rig.face.closeLearnWindow(); };
    clickInWindow(*window, closer);
    ASSERT_EQ(closer.countOf("down"), 1);
    EXPECT_EQ(rig.face.getLearnWindow(), nullptr) << "forgotten at once";
    EXPECT_EQ(rig.root->getPopup(), nullptr) << "hidden at once";
    EXPECT_GT(AComponent::getLiveCount(), components) << "still alive until the idle";
    rig.face.deleteClosedLearnWindows();
    EXPECT_EQ(AComponent::getLiveCount(), components);
}

TEST_F(LearnWindowOwnership, OpeningAtAPointShowsInThePanelOrNowhere)
{
    rig.face.openLearnWindowAt(rig.root, VSTGUI::CPoint(100, 120), param::VOLUME);
    AMidiLearnWindow* shown = rig.face.getLearnWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(rig.root->getPopup(), shown);
    EXPECT_EQ(shown->getX(), 100);
    EXPECT_EQ(shown->getY(), 120);
    EXPECT_EQ(shown->getPanel()->getParameter(), param::VOLUME);
    // Without a panel the window is made but never shown: the idle drops it.
    rig.face.openLearnWindowAt(nullptr, VSTGUI::CPoint(0, 0), param::VOLUME);
    EXPECT_EQ(rig.root->getPopup(), nullptr);
    rig.face.deleteClosedLearnWindows();
    EXPECT_EQ(rig.face.getLearnWindow(), nullptr);
    EXPECT_EQ(AComponent::getLiveCount(), components);
}

TEST_F(LearnWindowOwnership, ANewWindowShowsItsOwnRangeAndLeavesThePreviousAssignmentsRangeAlone)
{
    ControlManager& learn = rig.plugin->getControlManager();
    learn.createMap("Rig");
    constexpr int kCutOffController = 20;
    constexpr int kEmphasisController = 21;
    // EMPHASIS is on a controller with the upper bound 0.8.
    learn.selectLearnParameter(param::EMPHASIS);
    learn.assignController(1, kEmphasisController, param::EMPHASIS);
    learn.setLearnMax(0.8f);

    // CUTOFF learnt with its window, the upper bound dragged to 0.6.
    clickRow(kCutOffRow);
    rig.face.assignController(1, kCutOffController, param::CUT_OFF);
    rig.face.getLearnWindow()->getPanel()->getHighSlider()->setValue(0.6f);
    ASSERT_FLOAT_EQ(learn.getLearnMax(1, kCutOffController, param::CUT_OFF), 0.6f);

    // Learn switched off and on again (the bar's button), then EMPHASIS.
    learn.setLearning(false);
    rig.face.closeLearnWindow();
    learn.setLearning(true);
    clickRow(kEmphasisRow);

    AMidiLearnPanel* shown = rig.face.getLearnWindow()->getPanel();
    EXPECT_EQ(shown->getParameter(), param::EMPHASIS);
    EXPECT_EQ(shown->getHighSlider()->getHandlePosition(), shown->getHighSlider()->positionFor(0.8f));
    EXPECT_FLOAT_EQ(learn.getLearnMax(1, kCutOffController, param::CUT_OFF), 0.6f) << "CUTOFF keeps its range";
    EXPECT_FLOAT_EQ(learn.getLearnMax(1, kEmphasisController, param::EMPHASIS), 0.8f);
}

} // namespace
} // namespace tarn
