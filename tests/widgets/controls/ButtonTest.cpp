// Buttons: frames by state and sub-state, the disabled picture, momentary
// presses, the tooltip's timing and placement, the close box, and button
// groups' exclusive and shift selection.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/vstgui/SolidStrip.h"
#include "tests/support/ui/widgets/FrozenClock.h"
#include "tests/support/ui/widgets/WidgetScene.h"
#include "widgets/appearance/ButtonImage.h"
#include "widgets/controls/AButton.h"
#include "widgets/controls/AButtonGroup.h"
#include "widgets/controls/AButtonGroupListener.h"
#include "widgets/controls/AButtonListener.h"
#include "widgets/controls/ACloseButton.h"
#include "widgets/popups/ANamePopup.h"

using tarn::test::FrozenClock;
using tarn::test::ImageProbe;
using tarn::test::SolidStrip;
using tarn::test::WidgetScene;

namespace button_test {

// Past 2^32 ms, so times cut to 32 bits would go wrong.
constexpr int64_t kStart = 5000000000;
// Each frame in the strip is kWidth x kFrameHeight.
constexpr int kWidth = 20;
constexpr int kFrameHeight = 10;
// Root coordinates start kBarHeight rows below the window's top, as in the tooltip placement
// cases.
constexpr int kBarHeight = 31;

// Logs the button flags of each press and -1 for each release.
struct Presses : AButtonListener
{
    void buttonPressed(AButton*, int buttons) override { log.push_back(buttons); }
    void buttonReleased(AButton*) override { log.push_back(-1); }
    std::vector<int> log;
};

// A button of four frames in an editor-sized scene below the bar.
struct ButtonRig
{
    // Four frames in distinct colours and a one-frame grey disabled picture. The image starts with
    // no disabled picture, and the button sits at (100, 100) in root.
    ButtonRig()
        : strip(kWidth, kFrameHeight, {0x400000, 0x004000, 0x000040, 0x404000}),
          disabledPicture(kWidth, kFrameHeight, {0x808080}),
          image(strip.get(), kWidth, kFrameHeight, nullptr, nullptr)
    {
        button = std::make_unique<AButton>(&image, &scene.instrument);
        button->setTooltip("Save preset");
        button->setListener(&presses);
        scene.add(button.get(), 100, 100);
    }
    // (105, 105) is inside the button placed at (100, 100), so this returns the colour of the
    // frame on screen.
    uint32_t shown()
    {
        scene.paint();
        return scene.pixel(105, 105);
    }
    bool tooltipShown()
    {
        // The root's one popup must be non-null and be this button's own tooltip.
        return scene.root->getPopup() != nullptr && scene.root->getPopup() == button->getTooltipPopup();
    }

    // Declared first, so the clock exists before the scene and the button are built.
    FrozenClock clock{kStart};
    WidgetScene scene{1016, 712, kBarHeight};
    SolidStrip strip;
    SolidStrip disabledPicture;
    ButtonImage image;
    Presses presses;
    std::unique_ptr<AButton> button;
};

// Not transient, so a transient popup such as the tooltip cannot replace it.
class StayingPopup : public AWindow
{
public:
    StayingPopup() { setBounds(0, 0, 50, 50); }
    bool isTransient() override { return false; }
    void draw(VSTGUI::CDrawContext*, int, int) override {}
};

TEST(Button, FramesByStateAndSubStateAndTheDisabledPicture)
{
    ButtonRig rig;
    struct Case
    {
        int state;
        int subState;
        uint32_t colour;
    };
    // With no sub-state, states 0 and 1 show frames 0 and 1, 5 shows the last frame and -2 the
    // first. State 0 with sub-state 1 shows frame 1, and state 1 with sub-states 0 and 1 shows
    // frames 2 and 3.
    for (const Case& c : {Case{0, -1, 0x400000},
                          Case{1, -1, 0x004000},
                          Case{0, 1, 0x004000},
                          Case{1, 0, 0x000040},
                          Case{1, 1, 0x404000},
                          Case{5, -1, 0x404000},
                          Case{-2, -1, 0x400000}})
    {
        rig.button->setState(c.state);
        rig.button->setSubState(c.subState);
        EXPECT_EQ(rig.shown(), c.colour) << c.state << " " << c.subState;
    }
    rig.button->setState(0);
    rig.button->setSubState(-1);
    rig.button->setEnabled(false);
    EXPECT_EQ(rig.shown(), 0x400000u) << "no disabled picture: the normal frame";
    // Once the image has a disabled picture, a disabled button shows it instead of frame 0.
    rig.image.disabled = rig.disabledPicture.get();
    EXPECT_EQ(rig.shown(), 0x808080u);
}

TEST(Button, StateChangesMarkTheButtonOnlyWhenTheyChangeSomething)
{
    ButtonRig rig;
    rig.button->setUpToDate(true);
    // Setting the state it already has leaves the button up to date.
    rig.button->setState(0);
    EXPECT_TRUE(rig.button->isUpToDate());
    rig.button->setState(1);
    EXPECT_FALSE(rig.button->isUpToDate());
    rig.button->setUpToDate(true);
    rig.button->setSubState(-1);
    EXPECT_FALSE(rig.button->isUpToDate()) << "a sub-state always repaints";
}

TEST(Button, MomentaryPressesAndDisabledButtons)
{
    ButtonRig rig;
    rig.button->setMomentary(true);
    // Momentary: the press sets state 1, the release puts it back to 0, and the listener gets the
    // press's flags and then -1.
    EXPECT_TRUE(rig.scene.root->mouseDown(105, 105, VSTGUI::kLButton | VSTGUI::kShift));
    EXPECT_EQ(rig.button->getState(), 1);
    EXPECT_TRUE(rig.scene.root->mouseUp(105, 105, 0));
    EXPECT_EQ(rig.button->getState(), 0);
    EXPECT_EQ(rig.presses.log, (std::vector<int>{VSTGUI::kLButton | VSTGUI::kShift, -1}));

    rig.button->setEnabled(false);
    EXPECT_FALSE(rig.button->mouseDown(5, 5, VSTGUI::kLButton));
    EXPECT_EQ(rig.button->getState(), 0);
    EXPECT_TRUE(rig.button->mouseUp(5, 5, 0)) << "a release is taken also while disabled";
    // Disabled, the press is refused, but the release is still taken and logged, making three
    // entries.
    EXPECT_EQ(rig.presses.log.size(), 3u);
    EXPECT_FALSE(rig.button->mouseMoved(5, 5));
}

TEST(Button, TheTooltipShowsAtTheFirstIdleAfterMoreThanASecond)
{
    ButtonRig rig;
    EXPECT_TRUE(rig.button->mouseMoved(5, 5));
    rig.clock.advance(500);
    // Moves while the timer runs do not restart it, so the delay still counts from the first move.
    EXPECT_TRUE(rig.button->mouseMoved(6, 5)) << "moves while the timer runs do not restart it";
    rig.clock.advance(500);
    rig.button->idle();
    EXPECT_FALSE(rig.tooltipShown()) << "1000 ms are not enough";
    // The tooltip shows only once more than 1000 ms have passed, at the next idle.
    rig.clock.advance(1);
    rig.button->idle();
    ASSERT_TRUE(rig.tooltipShown());
    EXPECT_FALSE(rig.button->isHoverTimerRunning());
    EXPECT_EQ(rig.button->getTooltipPopup()->getText(), "Save preset");
    // Exiting hides the tooltip and drops it, so both the root's popup and the button's are null.
    EXPECT_TRUE(rig.button->mouseExited());
    EXPECT_EQ(rig.scene.root->getPopup(), nullptr);
    EXPECT_EQ(rig.button->getTooltipPopup(), nullptr);
}

TEST(Button, ATooltipHiddenLessThan50MsAgoLetsTheNextShowAtOnce)
{
    // A tooltip hidden 49 ms before shows the next button's tooltip on its first move; at 50 ms
    // the next button starts its timer instead.
    for (int64_t gap : {49, 50})
    {
        ButtonRig rig;
        AButton next(&rig.image, &rig.scene.instrument);
        next.setTooltip("Load preset");
        rig.scene.add(&next, 200, 100);
        rig.button->showTooltip();
        ASSERT_TRUE(rig.tooltipShown());
        rig.button->mouseExited();
        rig.clock.advance(gap);
        next.mouseMoved(2, 2);
        const bool shown = next.getTooltipPopup() != nullptr && rig.scene.root->getPopup() == next.getTooltipPopup();
        EXPECT_EQ(shown, gap < 50) << gap;
        EXPECT_EQ(next.isHoverTimerRunning(), gap >= 50) << gap;
    }
}

TEST(Button, NoTooltipWithoutTextOrWhenTheInstrumentDoesNotWantIt)
{
    ButtonRig rig;
    // With empty text the timer starts on the move but stops at the idle, and no popup appears.
    rig.button->setTooltip("");
    rig.button->mouseMoved(5, 5);
    rig.clock.advance(1001);
    rig.button->idle();
    EXPECT_EQ(rig.scene.root->getPopup(), nullptr);
    EXPECT_FALSE(rig.button->isHoverTimerRunning()) << "the timer stops at that idle";

    rig.button->setTooltip("Save preset");
    // With hover popups turned off, or with no instrument at all, the move is still taken but no
    // timer starts.
    rig.scene.instrument.hoverPopups = false;
    EXPECT_TRUE(rig.button->mouseMoved(5, 5));
    EXPECT_FALSE(rig.button->isHoverTimerRunning());
    AButton withoutInstrument(&rig.image, nullptr);
    withoutInstrument.setTooltip("x");
    EXPECT_TRUE(withoutInstrument.mouseMoved(1, 1));
    EXPECT_FALSE(withoutInstrument.isHoverTimerRunning());
}

TEST(Button, TheTooltipOpensTowardsTheMiddleOfTheWindow)
{
    struct Case
    {
        int windowX, windowY;
        int popupX, popupY; // root coordinates
    };
    const int height = kFrameHeight;
    // In window coordinates, x up to 700 opens the tooltip to the button's right and 701 to its
    // left by the popup's width. y up to 400 opens it below the button and 401 above it by the
    // popup's height.
    const Case cases[] = {
        {700, 400, 700 + kWidth, 400 - kBarHeight + height},
        {701, 400, 701 - ANamePopup::kWidth, 400 - kBarHeight + height},
        {700, 401, 700 + kWidth, 401 - kBarHeight - ANamePopup::kHeight},
        {701, 401, 701 - ANamePopup::kWidth, 401 - kBarHeight - ANamePopup::kHeight},
    };
    for (const Case& c : cases)
    {
        ButtonRig rig;
        // The position is given in root coordinates, so the bar height is taken off the window y.
        rig.button->setPosition(c.windowX, c.windowY - kBarHeight);
        rig.button->showTooltip();
        ASSERT_TRUE(rig.tooltipShown());
        EXPECT_EQ(rig.button->getTooltipPopup()->getX(), c.popupX) << c.windowX << "," << c.windowY;
        EXPECT_EQ(rig.button->getTooltipPopup()->getY(), c.popupY) << c.windowX << "," << c.windowY;
    }
}

TEST(Button, ARefusedTooltipIsDeletedOnceAndADeletedButtonLeavesNoPopupBehind)
{
    ButtonRig rig;
    StayingPopup learnWindow;
    ASSERT_TRUE(rig.scene.root->showPopup(&learnWindow));
    rig.button->showTooltip();
    // The root refuses the tooltip over the staying popup, and the button deletes it at once.
    EXPECT_EQ(rig.button->getTooltipPopup(), nullptr) << "refused and deleted";
    EXPECT_EQ(rig.scene.root->getPopup(), &learnWindow);
    rig.button->hideTooltip();
    // A second try after hideTooltip is refused in the same way and leaves the shown popup in
    // place.
    rig.button->showTooltip();
    EXPECT_EQ(rig.scene.root->getPopup(), &learnWindow);
    rig.scene.root->hidePopup(&learnWindow);

    rig.button->showTooltip();
    ASSERT_TRUE(rig.tooltipShown());
    rig.button.reset();
    // Destroying the button with its tooltip shown clears the root's popup.
    EXPECT_EQ(rig.scene.root->getPopup(), nullptr) << "the button hid its tooltip before deleting it";
}

TEST(Button, TheTooltipIsPaintedOverThePanel)
{
    ButtonRig rig;
    rig.button->showTooltip();
    rig.scene.paint();
    const ANamePopup* popup = rig.button->getTooltipPopup();
    ASSERT_NE(popup, nullptr);
    // One pixel in from the tooltip's corner shows the tooltip's fill, not the panel's.
    EXPECT_EQ(rig.scene.pixel(popup->getX() + 1, popup->getY() + 1), 0xe0d0a0u);
}

TEST(CloseButton, AWhiteBoxFramedInBlackWithBothDiagonals)
{
    WidgetScene scene;
    ACloseButton close;
    EXPECT_EQ(close.getWidth(), 12);
    EXPECT_EQ(close.getHeight(), 12);
    scene.add(&close, 50, 50);
    scene.paint();
    // The black points are the four corners, points on the edges, and points on both diagonals.
    for (auto [x, y] : {std::pair{0, 0}, {11, 11}, {11, 0}, {0, 11}, {5, 5}, {6, 5}, {5, 0}, {0, 6}, {2, 2}, {9, 2}})
        EXPECT_EQ(scene.pixel(50 + x, 50 + y), 0x000000u) << x << "," << y;
    for (auto [x, y] : {std::pair{5, 2}, {2, 5}, {8, 4}, {4, 8}})
        EXPECT_EQ(scene.pixel(50 + x, 50 + y), 0xffffffu) << x << "," << y;
    // x 62 is 50 + 12, the first column past the box.
    EXPECT_EQ(scene.pixel(62, 50), WidgetScene::kBackground);
    close.setDrawn(false);
    scene.paint();
    // Once setDrawn(false) is called, the box's centre shows the scene background.
    EXPECT_EQ(scene.pixel(55, 55), WidgetScene::kBackground);
}

namespace {

struct GroupRig : AButtonGroupListener
{
    // Three buttons with no image or instrument get ids 10, 11 and 12, except that the middle one
    // is given -1.
    GroupRig()
    {
        for (int i = 0; i < 3; ++i)
        {
            buttons.push_back(std::make_unique<AButton>(nullptr, nullptr));
            group.addButton(buttons.back().get(), i == 1 ? -1 : 10 + i);
        }
        group.setListener(this);
    }
    void buttonSelected(AButtonGroup*, AButton* button) override { reports.push_back({"selected", button}); }
    void selectionToggled(AButtonGroup*, AButton* button) override { reports.push_back({"toggled", button}); }
    std::vector<int> states() const
    {
        std::vector<int> out;
        for (const auto& b : buttons)
            out.push_back(b->getState());
        return out;
    }
    AButton* at(int i) { return buttons[static_cast<size_t>(i)].get(); }

    std::vector<std::unique_ptr<AButton>> buttons;
    AButtonGroup group;
    std::vector<std::pair<const char*, AButton*>> reports;
};

} // namespace

TEST(ButtonGroup, AClickSelectsOneButtonAlone)
{
    GroupRig rig;
    EXPECT_EQ(rig.at(0)->getId(), 10);
    EXPECT_EQ(rig.at(1)->getId(), 0) << "-1 leaves the id alone";
    // A press alone selects, with no release needed.
    rig.at(2)->mouseDown(1, 1, VSTGUI::kLButton);
    EXPECT_EQ(rig.states(), (std::vector<int>{0, 0, 1}));
    rig.at(0)->mouseDown(1, 1, VSTGUI::kLButton);
    rig.at(0)->mouseUp(1, 1, 0);
    EXPECT_EQ(rig.states(), (std::vector<int>{1, 0, 0}));
    // Each plain click gives one "selected" report: first for button 2, then for button 0.
    ASSERT_EQ(rig.reports.size(), 2u);
    EXPECT_STREQ(rig.reports[1].first, "selected");
    EXPECT_EQ(rig.reports[1].second, rig.at(0));
}

TEST(ButtonGroup, ShiftClicksAddAndRemoveButNeverTheLastSelected)
{
    GroupRig rig;
    // Selecting with false sets the state without a report.
    rig.group.selectIndex(0, false);
    // Shift on the only selected button leaves it selected and unreported.
    rig.at(0)->mouseDown(1, 1, VSTGUI::kLButton | VSTGUI::kShift);
    EXPECT_EQ(rig.states(), (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(rig.reports.empty()) << "the last selected button stays, unreported";
    rig.at(2)->mouseDown(1, 1, VSTGUI::kLButton | VSTGUI::kShift);
    EXPECT_EQ(rig.states(), (std::vector<int>{1, 0, 1}));
    // Button 0 can now be removed because button 2 is still selected; each change is reported as
    // "toggled".
    rig.at(0)->mouseDown(1, 1, VSTGUI::kLButton | VSTGUI::kShift);
    EXPECT_EQ(rig.states(), (std::vector<int>{0, 0, 1}));
    ASSERT_EQ(rig.reports.size(), 2u);
    EXPECT_STREQ(rig.reports[0].first, "toggled");
    EXPECT_EQ(rig.reports[0].second, rig.at(2));
    EXPECT_EQ(rig.reports[1].second, rig.at(0));

    rig.group.multiSelect = false;
    // With multiSelect off, shift behaves like a plain click.
    rig.at(1)->mouseDown(1, 1, VSTGUI::kLButton | VSTGUI::kShift);
    EXPECT_EQ(rig.states(), (std::vector<int>{0, 1, 0})) << "without multi-select shift selects alone";
}

TEST(ButtonGroup, SelectingByIndexAndById)
{
    GroupRig rig;
    rig.group.selectIndex(1, true);
    EXPECT_EQ(rig.states(), (std::vector<int>{0, 1, 0}));
    ASSERT_EQ(rig.reports.size(), 1u);
    // false again selects without a report.
    rig.group.selectIndex(2, false);
    EXPECT_EQ(rig.reports.size(), 1u);
    // Index 3 is past the three buttons: all are deselected, and nothing is reported.
    rig.group.selectIndex(3, true);
    EXPECT_EQ(rig.states(), (std::vector<int>{0, 0, 0}));
    rig.group.selectIndex(-1, true);
    EXPECT_EQ(rig.reports.size(), 1u) << "an index outside the group reports nothing";
    rig.group.selectById(12);
    EXPECT_EQ(rig.states(), (std::vector<int>{0, 0, 1}));
    rig.at(0)->setId(12);
    // After button 0 is given id 12, selectById selects every button with that id. It never
    // reports, so the count stays 1.
    rig.group.selectById(12);
    EXPECT_EQ(rig.states(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(rig.reports.size(), 1u);
}

} // namespace button_test
