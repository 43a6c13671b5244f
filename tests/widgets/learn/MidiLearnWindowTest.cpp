// The MIDI-learn window: its layout, where it opens beside a widget, how the
// panel shows and changes an assignment through the learn slots, closing
// (learn mode stays on), ownership (open, close and reopen), and what it
// looks like.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/vstgui/drawing/CDrawContext.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/vstgui/StripPicture.h"
#include "tests/support/ui/widgets/RecordingInstrument.h"
#include "tests/support/ui/widgets/RecordingLeaf.h"
#include "widgets/binding/GuiInterface.h"
#include "widgets/components/AAssignableComponent.h"
#include "widgets/controls/AButton.h"
#include "widgets/controls/AChoice.h"
#include "widgets/controls/ADisplay.h"
#include "widgets/knobs/ASlider.h"
#include "widgets/learn/AMidiLearnPanel.h"
#include "widgets/learn/AMidiLearnWindow.h"
#include "widgets/services/BitmapCache.h"

using tarn::test::ImageProbe;
using tarn::test::RecordingInstrument;
using tarn::test::RecordingLeaf;
using VSTGUI::CRect;

namespace midi_learn_window_test {

// Tests the MIDI-learn window for parameter 7. It is opened either at a point or beside a widget,
// inside a 1016 × 712 root panel that holds it as the popup. Assignments are written straight into
// the RecordingInstrument's controller type and number tables, and window->idle() makes the panel
// read them back. The panel's choiceChanged and buttonPressed slots write through assignController
// and unassignController, and the tests read those calls back from the instrument's recorded call
// list. Type 1 shows the control list with a number from 0 to 127, and type 2 shows the MSB and
// LSB lists for a number stored as 128 + MSB × 128 + LSB.
constexpr int kParameter = 7;
// kLow and kHigh are handed to the panel as the parameters of its two range sliders; the slider
// test shows that nothing is ever written to them.
constexpr int kLow = 253;
constexpr int kHigh = 254;

// The learn pictures under their 16-bit resource ids (99000-99005).
void registerLearnPictures()
{
    tarn::test::registerStrip(33464, 16, 8, {0xd0d0d0});            // slider handle
    tarn::test::registerStrip(33465, 22, 61, {0x303030});           // slider background
    tarn::test::registerStrip(33466, 64, 20, {0x206020, 0x60c060}); // clear button
    tarn::test::registerStrip(33467, 13, 13, {0x202020, 0xc0c0c0}); // check box
    tarn::test::registerStrip(33468, 13, 13, {0x602020, 0xc06060}); // close box
    tarn::test::registerStrip(33469, 281, 114, {0x102040});         // background
}

// A learnable widget that draws nothing.
class AssignableLeaf : public AAssignableComponent
{
public:
    // Gives openMidiLearnWindowBeside a learnable widget with real bounds, 20 × 20 at (30, 40),
    // inside the root.
    AssignableLeaf() : AAssignableComponent(true) { setBounds(30, 40, 20, 20); }
    void draw(VSTGUI::CDrawContext*, int, int) override {}
};

// An instrument whose unassignment fails.
class RefusingInstrument : public RecordingInstrument
{
public:
    // Records the call through the base class first, so the attempt still shows in the call list,
    // and then throws; the failed-unassignment test needs the panel to get through this throw.
    void unassignController(int index) override
    {
        RecordingInstrument::unassignController(index);
        throw std::runtime_error("no control map");
    }
};

class LearnWindow : public ::testing::Test
{
protected:
    // Clears the cache before registering, so no picture from an earlier test remains; learning is
    // switched on, and parameter 7 gets the id the panel shows as its id text.
    void SetUp() override
    {
        clearBitmapCache();
        registerLearnPictures();
        instrument.setGuiInterface(&gui);
        instrument.learning = true;
        instrument.ids[kParameter] = "OSC1_WAVE";
        root.setBounds(0, 0, 1016, 712);
    }
    void TearDown() override
    {
        // Destroys the window while the root and the instrument it was given are still alive, and
        // only then empties the picture cache.
        window.reset();
        clearBitmapCache();
    }
    // Scripts an assignment in the fake, as MIDI learn would make it.
    void script(int type, int number)
    {
        instrument.controllerTypes[kParameter] = type;
        instrument.controllerNumbers[kParameter] = number;
    }
    AMidiLearnWindow& openAt(int x = 100, int y = 100)
    {
        // Assigning to window destroys any window opened before; the opening test shows that a
        // destroyed window is also taken off the root.
        window = openMidiLearnWindowAt(&instrument, &root, VSTGUI::CPoint(x, y), kParameter, kLow, kHigh);
        return *window;
    }
    AMidiLearnPanel& panel() { return *window->getPanel(); }
    // Only assignController calls count here, so unassignController and learning calls never show
    // up as assignments.
    std::vector<RecordingInstrument::Call> assignments() const { return instrument.callsNamed("assignController"); }

    tarn::test::ScopedResources resources;
    GuiInterface gui;
    RecordingInstrument instrument;
    APanel root{nullptr, nullptr};
    // Declared last, so it is destroyed before root and instrument even if TearDown were skipped.
    std::unique_ptr<AMidiLearnWindow> window;
};

TEST_F(LearnWindow, TheWindowHoldsThePanelAndACloseBox)
{
    openAt();
    // CRect holds left, top, right and bottom, so the window is 280 × 114 from its opening point.
    // The panel is 272 × 94 under a 16-pixel top row that holds the title and the 12 × 12 close
    // box.
    EXPECT_EQ(window->getBounds(), CRect(100, 100, 380, 214));
    EXPECT_FALSE(window->isTransient());
    ASSERT_EQ(window->getChildCount(), 2);
    EXPECT_EQ(window->getChild(0), window->getPanel());
    EXPECT_EQ(window->getChild(1), window->getCloseButton());
    EXPECT_EQ(panel().getBounds(), CRect(4, 16, 276, 110));
    EXPECT_EQ(window->getCloseButton()->getBounds(), CRect(264, 2, 276, 14));
    EXPECT_EQ(root.getPopup(), window.get());
}

TEST_F(LearnWindow, ThePanelsChildrenInTheirOrderAndPlaces)
{
    openAt();
    AMidiLearnPanel& p = panel();
    struct Row
    {
        AComponent* child;
        CRect bounds;
    };
    // Rows are listed in child order. The control list and the MSB list share one rectangle
    // because the assignment tests show only one of them at a time.
    const Row rows[] = {
        {p.getControlChoice(), CRect(8, 68, 99, 89)},
        {p.getStatus(), CRect(8, 28, 108, 48)},
        {p.getClearButton(), CRect(133, 28, 197, 48)},
        {p.getLowSlider(), CRect(208, 28, 230, 89)},
        {p.getHighSlider(), CRect(238, 28, 260, 89)},
        {p.getNrpnBox(), CRect(8, 50, 21, 63)},
        {p.getMsbChoice(), CRect(8, 68, 99, 89)},
        {p.getLsbChoice(), CRect(108, 68, 199, 89)},
    };
    ASSERT_EQ(p.getChildCount(), 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(p.getChild(i), rows[i].child) << "child " << i;
        EXPECT_EQ(rows[i].child->getBounds(), rows[i].bounds) << "child " << i;
    }
    // Both sliders carry the range parameters, but neither can itself be MIDI-learnt.
    EXPECT_EQ(p.getLowSlider()->getParameter(), kLow);
    EXPECT_EQ(p.getHighSlider()->getParameter(), kHigh);
    EXPECT_FALSE(p.getLowSlider()->isAssignable());
    EXPECT_FALSE(p.getHighSlider()->isAssignable());
    EXPECT_EQ(p.getIdText(), "OSC1_WAVE");
}

TEST_F(LearnWindow, TheListsNameEveryControllerAndItsIndex)
{
    openAt();
    struct List
    {
        AChoice* choice;
        int count;
        const char* first;
        const char* last;
    };
    // Each list has 128 entries whose value equals their index, so picking an entry hands the
    // panel the number itself.
    for (const List& l : {List{panel().getControlChoice(), 128, "Control #0", "Control #127"},
                          List{panel().getMsbChoice(), 128, "MSB #0", "MSB #127"},
                          List{panel().getLsbChoice(), 128, "LSB #0", "LSB #127"}})
    {
        const ChoiceItemList* list = l.choice->getChoiceList();
        ASSERT_EQ(list->getCount(), l.count);
        EXPECT_STREQ(list->getLabel(0), l.first);
        EXPECT_STREQ(list->getLabel(l.count - 1), l.last);
        EXPECT_EQ(list->getValue(l.count - 1), l.count - 1);
        EXPECT_EQ(list->getFontSize(), 10);
        EXPECT_EQ(list->getEnabledColour(), VSTGUI::MakeCColor(255, 255, 255));
        EXPECT_EQ(list->getBackground(), nullptr) << "the choices draw over the window's picture";
    }
}

TEST_F(LearnWindow, OpensBesideTheWidgetOnTheSideThereIsRoomFor)
{
    struct Case
    {
        int x, y;
        CRect expected;
    };
    // The widget is 20 × 10. To its right, the window's left edge is the widget's right edge, 500
    // + 20 = 520. To its left, the window's right edge is the widget's left edge, 501, so it
    // starts at 501 - 280 = 221. Below, the window's top is the widget's bottom, 170; above, its
    // bottom is the widget's top, 161, so its top is 161 - 114 = 47.
    const Case cases[] = {
        {500, 160, CRect(520, 170, 800, 284)}, // right of and below the widget
        {501, 160, CRect(221, 170, 501, 284)}, // left of it
        {500, 161, CRect(520, 47, 800, 161)},  // above it
        {501, 161, CRect(221, 47, 501, 161)},
    };
    for (const Case& c : cases)
    {
        RecordingLeaf widget(c.x, c.y, 20, 10);
        root.add(&widget);
        window = openMidiLearnWindowBeside(&instrument, &widget, kParameter, kLow, kHigh);
        EXPECT_EQ(window->getBounds(), c.expected) << c.x << ", " << c.y;
        EXPECT_EQ(root.getPopup(), window.get());
        window.reset();
        EXPECT_EQ(root.getPopup(), nullptr) << "a deleted window is hidden first";
        root.remove(&widget);
    }
}

TEST_F(LearnWindow, OpeningBesideAWidgetMarksItsPressAsMoved)
{
    AssignableLeaf widget;
    root.add(&widget);
    window = openMidiLearnWindowBeside(&instrument, &widget, kParameter, kLow, kHigh);
    EXPECT_TRUE(widget.hasMoved()) << "the release of the learning click is no click";
    window.reset();
    root.remove(&widget);
}

TEST_F(LearnWindow, AnAssignmentShowsItsControllerAndAMissingOneShowsUnassigned)
{
    openAt();
    // With nothing scripted, the panel opens unassigned and its status text is grey.
    EXPECT_EQ(panel().getAssignState(), AMidiLearnPanel::kUnassigned);
    EXPECT_EQ(panel().getStatus()->getText(), "UNASSIGNED");
    EXPECT_EQ(panel().getStatus()->getStyle()->textColour, VSTGUI::MakeCColor(127, 127, 127));

    // 16511 = 128 + 127 × 128 + 127, so both NRPN lists show 127 and the NRPN box is ticked.
    script(2, 16511);
    window->idle();
    EXPECT_EQ(panel().getStatus()->getText(), "ASSIGNED");
    EXPECT_EQ(panel().getStatus()->getStyle()->textColour, VSTGUI::MakeCColor(255, 255, 255));
    EXPECT_EQ(panel().getMsbChoice()->getSelectedIndex(), 127);
    EXPECT_EQ(panel().getLsbChoice()->getSelectedIndex(), 127);
    EXPECT_TRUE(panel().getMsbChoice()->isVisible());
    EXPECT_FALSE(panel().getControlChoice()->isVisible());
    EXPECT_EQ(panel().getNrpnBox()->getState(), 1);

    // Going back to type 1 shows the control list again, hides the NRPN lists and unticks the box.
    script(1, 74);
    window->idle();
    EXPECT_EQ(panel().getControlChoice()->getSelectedIndex(), 74);
    EXPECT_TRUE(panel().getControlChoice()->isVisible());
    EXPECT_FALSE(panel().getLsbChoice()->isVisible());
    EXPECT_EQ(panel().getNrpnBox()->getState(), 0);
    EXPECT_TRUE(assignments().empty()) << "showing an assignment assigns nothing";
}

TEST_F(LearnWindow, EveryControllerMidiReachesShowsAsStoredAndAnyOtherShowsUnassigned)
{
    struct Case
    {
        int type, number;
        bool assigned;
        int control, msb, lsb; // the selections shown (-1: not looked at)
    };
    // A type-2 number counts only from 128 to 16511. 74 lies below the first NRPN and 20000 beyond
    // the last, so both show unassigned with their lists at 0. 128 + 3 × 128 + 9 = 521 is MSB 3,
    // LSB 9. Type 0 is unassigned whatever its number.
    const Case cases[] = {
        {1, 0, true, 0, -1, -1},
        {1, 121, true, 121, -1, -1}, // learnt by playing: shown as itself
        {1, 127, true, 127, -1, -1},
        {2, 128, true, -1, 0, 0},
        {2, 128 + 3 * 128 + 9, true, -1, 3, 9},
        {2, 16511, true, -1, 127, 127},
        {1, 300, false, 127, -1, -1}, // stored beyond what a controller sends
        {2, 74, false, -1, 0, 0},     // an NRPN number no NRPN has
        {2, 20000, false, -1, 0, 0},
        {0, 5, false, -1, -1, -1},
    };
    openAt();
    for (const Case& c : cases)
    {
        script(c.type, c.number);
        window->idle();
        const std::string what = std::to_string(c.type) + "/" + std::to_string(c.number);
        EXPECT_EQ(panel().getStatus()->getText(), std::string(c.assigned ? "ASSIGNED" : "UNASSIGNED")) << what;
        if (c.control >= 0)
        {
            EXPECT_EQ(panel().getControlChoice()->getSelectedIndex(), c.control) << what;
        }
        if (c.msb >= 0)
        {
            EXPECT_EQ(panel().getMsbChoice()->getSelectedIndex(), c.msb) << what;
            EXPECT_EQ(panel().getLsbChoice()->getSelectedIndex(), c.lsb) << what;
        }
    }
    EXPECT_TRUE(assignments().empty()) << "showing an assignment assigns nothing";
}

TEST_F(LearnWindow, PicksAssignControllers)
{
    // Starts from controller 7, so the NRPN worked out below can be checked.
    script(1, 7);
    openAt();
    // Picking MSB 1 while controller 7 is assigned gives NRPN 128 + 1 × 128 + 7 = 263: the old
    // controller number becomes the LSB.
    panel().choiceChanged(panel().getMsbChoice(), 1);
    ASSERT_EQ(assignments().size(), 1u);
    EXPECT_EQ(assignments()[0].x, 2);
    EXPECT_EQ(assignments()[0].y, 263) << "MSB 1 over control change 7";
    EXPECT_EQ(assignments()[0].index, kParameter);

    panel().choiceChanged(panel().getLsbChoice(), 5);
    // LSB 5 keeps MSB 1, giving 128 + 128 + 5 = 261.
    EXPECT_EQ(assignments().back().y, 128 + 128 + 5) << "the MSB stays";

    panel().choiceChanged(panel().getControlChoice(), 127);
    EXPECT_EQ(assignments().back().x, 1);
    EXPECT_EQ(assignments().back().y, 127) << "the last control entry";
    EXPECT_EQ(panel().getAssignState(), AMidiLearnPanel::kAssigned);
}

TEST_F(LearnWindow, TheNrpnBoxMovesTheAssignmentToWhatTheOtherListShows)
{
    struct Case
    {
        int type, number; // before the click; type 0: none
        int newType, newNumber;
    };
    // Controller 74 becomes NRPN 128 + 0 × 128 + 74 = 202. NRPN 521 (MSB 3, LSB 9) becomes
    // controller 9. Type 2 with 74 lies below the first NRPN, so the box starts over at controller
    // 0.
    const Case cases[] = {
        {0, -1, 2, 128},              // none: MSB 0, LSB 0
        {1, 74, 2, 128 + 74},         // the controller number becomes the LSB
        {2, 128 + 3 * 128 + 9, 1, 9}, // the LSB becomes the controller number
        {1, 121, 2, 128 + 121},
        {2, 74, 1, 0}, // nothing MIDI reaches: starts afresh
    };
    for (const Case& c : cases)
    {
        // Each case starts from no assignment; the unassign calls this records are not counted as
        // assignments.
        instrument.unassignController(kParameter);
        if (c.type != 0)
            script(c.type, c.number);
        // Each case's openAt destroys the previous case's window before this one is used.
        openAt();
        // One press of the box switches the type either way, taking its number from the list that
        // was hidden until now.
        panel().buttonPressed(panel().getNrpnBox(), 2);
        const std::string what = std::to_string(c.type) + "/" + std::to_string(c.number);
        ASSERT_FALSE(assignments().empty()) << what;
        EXPECT_EQ(assignments().back().x, c.newType) << what;
        EXPECT_EQ(assignments().back().y, c.newNumber) << what;
        window->idle(); // shown as the instrument now holds it
        EXPECT_EQ(panel().getStatus()->getText(), std::string("ASSIGNED")) << what;
        EXPECT_EQ(panel().getNrpnBox()->getState(), c.newType == 2 ? 1 : 0) << what;
        window.reset();
    }
}

TEST_F(LearnWindow, AnMsbPickAfterTheBoxKeepsTheLsbItShows)
{
    script(1, 74);
    openAt();
    // The box turns controller 74 into NRPN 202 (MSB 0, LSB 74). The MSB pick that follows keeps
    // LSB 74: 128 + 128 + 74 = 330.
    panel().buttonPressed(panel().getNrpnBox(), 2);
    window->idle();
    EXPECT_EQ(panel().getLsbChoice()->getSelectedIndex(), 74);
    panel().choiceChanged(panel().getMsbChoice(), 1);
    EXPECT_EQ(assignments().back().y, 128 + 128 + 74);
    window->idle();
    EXPECT_EQ(panel().getMsbChoice()->getSelectedIndex(), 1);
    EXPECT_EQ(panel().getLsbChoice()->getSelectedIndex(), 74);
}

TEST_F(LearnWindow, AfterTheClearButtonPicksStartFromTheFirstNrpn)
{
    script(2, 128 + 3 * 128 + 9);
    openAt();
    // The press calls unassignController once and holds the button down until it is released.
    panel().buttonPressed(panel().getClearButton(), 2);
    EXPECT_EQ(instrument.count("unassignController"), 1);
    EXPECT_EQ(panel().getClearButton()->getState(), 1);
    panel().buttonReleased(panel().getClearButton());
    EXPECT_EQ(panel().getClearButton()->getState(), 0);
    window->idle(); // reads number -1; the NRPN lists stay shown
    EXPECT_EQ(panel().getControllerNumber(), -1);
    EXPECT_EQ(panel().getStatus()->getText(), "UNASSIGNED");
    EXPECT_TRUE(panel().getMsbChoice()->isVisible());
    EXPECT_EQ(panel().getMsbChoice()->getSelectedIndex(), 0);

    // With the number at -1, picks start from MSB 0, LSB 0, so MSB 2 gives 128 + 2 × 128 = 384.
    panel().choiceChanged(panel().getMsbChoice(), 2);
    EXPECT_EQ(assignments().back().y, 128 + 2 * 128) << "MSB 2, LSB 0";
    // Clearing through the instrument and idling puts the panel back at -1. The next LSB pick
    // therefore gives 128 + 4 = 132 and does not keep MSB 2.
    instrument.unassignController(kParameter);
    window->idle();
    panel().choiceChanged(panel().getLsbChoice(), 4);
    EXPECT_EQ(assignments().back().y, 128 + 4) << "MSB 0, LSB 4";
}

TEST_F(LearnWindow, AFailedUnassignmentLeavesThePanelAsItWas)
{
    // Uses its own instrument, opened at (0, 0), because the fixture's instrument does not throw.
    RefusingInstrument refusing;
    refusing.setGuiInterface(&gui);
    refusing.controllerTypes[kParameter] = 1;
    refusing.controllerNumbers[kParameter] = 11;
    window = openMidiLearnWindowAt(&refusing, &root, VSTGUI::CPoint(0, 0), kParameter, kLow, kHigh);
    // buttonPressed returns normally despite the throw: the panel stays assigned and the clear
    // button is let up.
    panel().buttonPressed(panel().getClearButton(), 2);
    EXPECT_EQ(panel().getAssignState(), AMidiLearnPanel::kAssigned);
    EXPECT_EQ(panel().getStatus()->getText(), "ASSIGNED");
    EXPECT_EQ(panel().getClearButton()->getState(), 0);
    // Destroys the window here, before refusing, whose address it was given, goes out of scope.
    window.reset();
}

TEST_F(LearnWindow, ClosingKeepsLearnModeOnWithNoParameterSelected)
{
    openAt();
    // (3, 3) lies inside the 12 × 12 close box, in the box's own coordinates.
    window->getCloseButton()->mouseDown(3, 3, 2);
    EXPECT_EQ(root.getPopup(), nullptr);
    EXPECT_TRUE(instrument.learning);
    ASSERT_EQ(instrument.count("startLearning"), 1);
    EXPECT_EQ(instrument.callsNamed("startLearning")[0].index, -1);
    EXPECT_EQ(panel().getParameter(), -1);
    EXPECT_EQ(instrument.count("stopLearning"), 0);
}

TEST_F(LearnWindow, CloseHidesOnlyThisWindowAndNothingWithoutAPanel)
{
    // With no root, the window sits exactly where it is put, 280 × 114 from (10, 20), and closing
    // it starts no learning.
    window = openMidiLearnWindowAt(&instrument, nullptr, VSTGUI::CPoint(10, 20), kParameter, kLow, kHigh);
    EXPECT_EQ(window->getBounds(), CRect(10, 20, 290, 134));
    window->close();
    EXPECT_EQ(instrument.count("startLearning"), 0);

    AWindow other;
    other.setBounds(0, 0, 10, 10);
    root.showPopup(&other);
    // Opening in the root replaces other as the popup, so the first close leaves nothing shown.
    auto hidden = openMidiLearnWindowAt(&instrument, &root, VSTGUI::CPoint(10, 20), kParameter, kLow, kHigh);
    hidden->close();
    EXPECT_EQ(root.getPopup(), nullptr);
    // Once another popup has taken the root, neither close nor destruction touches it;
    // hidePopup(nullptr) then clears it before other goes out of scope.
    ASSERT_TRUE(root.showPopup(&other));
    hidden->close();
    EXPECT_EQ(root.getPopup(), &other) << "another popup stays";
    hidden.reset();
    EXPECT_EQ(root.getPopup(), &other);
    root.hidePopup(nullptr);
}

TEST_F(LearnWindow, ATransientPopupCannotReplaceTheWindow)
{
    openAt();
    AWindow tooltip;
    tooltip.setBounds(0, 0, 100, 20);
    // showPopup returns false, and the learn window stays the popup.
    EXPECT_FALSE(root.showPopup(&tooltip));
    EXPECT_EQ(root.getPopup(), window.get());

    // A button's tooltip is refused and dropped by its button.
    AButton button(nullptr, &instrument);
    button.setBounds(600, 300, 20, 20);
    button.setTooltip("Tip");
    root.add(&button);
    // The button's own tooltip meets the same refusal, and afterwards the button holds no popup
    // pointer.
    button.showTooltip();
    EXPECT_EQ(root.getPopup(), window.get());
    EXPECT_EQ(button.getTooltipPopup(), nullptr);
    root.remove(&button);
}

TEST_F(LearnWindow, TheIdleReadsTheAssignmentButDoesNotTickTheChildren)
{
    openAt();
    RecordingLeaf child(0, 0, 5, 5);
    panel().add(&child);
    script(1, 21);
    // Idling the root reaches the window's idle, which reads controller 21 into the control list;
    // the added child still gets no idle call.
    root.idle();
    EXPECT_EQ(child.idles, 0);
    EXPECT_EQ(panel().getControlChoice()->getSelectedIndex(), 21);
    panel().remove(&child);
}

TEST_F(LearnWindow, TheRangeSlidersShowTheAssignmentsRangeAndWriteNothing)
{
    // The sliders show learnMin and learnMax, not values[kLow] and values[kHigh]. The positions
    // match (1 - value) × 53, truncated, where 53 is the 61-row slider background less the 8-row
    // handle: 0.25 gives 39, 0.75 gives 13, and after learnMax becomes 0.5 the high slider gives
    // 26.
    script(1, 3);
    instrument.learnMin = 0.25f;
    instrument.learnMax = 0.75f;
    instrument.values[kLow] = 0.5f; // what the selection before this window holds
    instrument.values[kHigh] = 1.0f;
    openAt();
    EXPECT_EQ(panel().getLowSlider()->getHandlePosition(), 39);
    EXPECT_EQ(panel().getHighSlider()->getHandlePosition(), 13);
    instrument.learnMax = 0.5f;
    window->idle();
    EXPECT_EQ(panel().getHighSlider()->getHandlePosition(), 26);
    EXPECT_TRUE(instrument.callsNamed("setParameter").empty()) << "showing a range writes no range";
}

TEST_F(LearnWindow, OpenCloseAndReopenTwentyTimes)
{
    // Twenty rounds, each with the widget one pixel further right, and each must leave the root
    // with no popup.
    for (int i = 0; i < 20; ++i)
    {
        RecordingLeaf widget(40 + i, 50, 20, 10);
        root.add(&widget);
        window.reset(); // the previous window goes at the next open
        window = openMidiLearnWindowBeside(&instrument, &widget, kParameter, kLow, kHigh);
        EXPECT_EQ(root.getPopup(), window.get());
        // close only hides the window; it is destroyed at the start of the next round or after the
        // loop.
        window->close();
        EXPECT_EQ(root.getPopup(), nullptr);
        root.remove(&widget);
    }
    window.reset();
}

// Runs without the fixture: no root, no learn pictures registered, an NRPN of MSB 2, LSB 17 (128 +
// 2 × 128 + 17 = 401) and a 0.2–0.9 range, drawn into an image of the window's 280 × 114 size.
TEST(LearnWindowArtwork, TheDrawnWindow)
{
    clearBitmapCache();
    GuiInterface gui;
    RecordingInstrument instrument;
    instrument.setGuiInterface(&gui);
    instrument.ids[kParameter] = "FILTER_CUTOFF";
    instrument.controllerTypes[kParameter] = 2;
    instrument.controllerNumbers[kParameter] = 128 + 2 * 128 + 17;
    instrument.learnMin = 0.2f;
    instrument.learnMax = 0.9f;
    {
        auto window = openMidiLearnWindowAt(&instrument, nullptr, VSTGUI::CPoint(0, 0), kParameter, kLow, kHigh);
        VSTGUI::CDrawContext context(juce::Image(juce::Image::ARGB, 280, 114, true, juce::SoftwareImageType()));
        window->draw(&context, 0, 0);
        const juce::Image& image = context.getImage();
        EXPECT_TRUE(tarn::test::TestOutput::savePng(image, "midi-learn-window"));
        // Text was drawn in white in the title row and in the status display.
        EXPECT_GT(ImageProbe::count(image, {0, 0, 132, 16}, 0xffffff), 10);
        EXPECT_GT(ImageProbe::count(image, {12, 44, 112, 64}, 0xffffff), 10);
    }
    clearBitmapCache();
}

} // namespace midi_learn_window_test
