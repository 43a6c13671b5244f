// Where a panel sends mouse, wheel, key and idle calls: topmost first with
// capture and hover for the mouse, list order for keys (after a shown
// popup), idle and componentAt; coordinates relative to each child.
#include <gtest/gtest.h>

#include "tests/support/ui/widgets/RecordingLeaf.h"
#include "widgets/components/APanel.h"
#include "widgets/components/AWindow.h"

using tarn::test::RecordingLeaf;

namespace panel_events_test {

// The button flag passed with every press, drag and release below.
constexpr int kLeft = VSTGUI::kLButton;

// A root panel of 300 x 200 with two overlapping leaves (b added last).
struct TwoLeaves
{
    // a covers 10..110 and b covers 60..160 on both axes, so they overlap in 60..110. b is added
    // last and is the topmost.
    TwoLeaves()
    {
        root.setBounds(0, 0, 300, 200);
        root.add(&a);
        root.add(&b);
    }
    APanel root{nullptr, nullptr};
    RecordingLeaf a{10, 10, 100, 100};
    RecordingLeaf b{60, 60, 100, 100};
};

TEST(PanelMouse, AClickInTheOverlapGoesToTheTopmostFirstThenBelow)
{
    TwoLeaves t;
    EXPECT_TRUE(t.root.mouseDown(80, 70, kLeft));
    ASSERT_EQ(t.b.countOf("down"), 1);
    // (80, 70) minus b's origin (60, 60) gives (20, 10).
    EXPECT_EQ(t.b.eventsOf("down")[0].x, 20) << "in b's own coordinates";
    EXPECT_EQ(t.b.eventsOf("down")[0].y, 10);
    EXPECT_EQ(t.a.countOf("down"), 0);
    EXPECT_EQ(t.root.getCaptured(), &t.b);
    EXPECT_TRUE(t.b.isFocused());

    // With b declining, the same press falls through to a, which is below it.
    t.b.answerDown = false;
    EXPECT_TRUE(t.root.mouseDown(80, 70, kLeft));
    EXPECT_EQ(t.a.countOf("down"), 1) << "b declined: a gets it";
    EXPECT_EQ(t.root.getCaptured(), &t.a);
    EXPECT_FALSE(t.b.isFocused()) << "the capture moved on";
    EXPECT_TRUE(t.a.isFocused());

    // Drags and the release go to the captured child, relative to it.
    EXPECT_TRUE(t.root.mouseDragged(15, 25, kLeft));
    // The drag at x 15 minus a's origin at x 10 gives 5, even though the point lies outside b.
    EXPECT_EQ(t.a.eventsOf("dragged").at(0).x, 5);
    EXPECT_TRUE(t.root.mouseUp(15, 25, kLeft));
    EXPECT_EQ(t.a.countOf("up"), 1);
    EXPECT_EQ(t.root.getCaptured(), &t.a) << "the capture stays after the release";
}

TEST(PanelMouse, AnUnacceptedPressRepaintsThePanelAndEndsTheCapture)
{
    TwoLeaves t;
    t.root.mouseDown(20, 20, kLeft);
    // Setting the flag first shows that it is the refused press that clears it.
    t.root.setUpToDate(true);
    t.a.answerDown = false;
    EXPECT_FALSE(t.root.mouseDown(20, 20, kLeft));
    EXPECT_FALSE(t.root.isUpToDate());
    EXPECT_EQ(t.root.getCaptured(), nullptr);
    EXPECT_FALSE(t.a.isFocused());
    EXPECT_FALSE(t.root.mouseUp(20, 20, kLeft)) << "nothing captured";
    EXPECT_FALSE(t.root.mouseDragged(20, 20, kLeft));
}

TEST(PanelMouse, InvisibleChildrenGetMovesButNoPresses)
{
    TwoLeaves t;
    // Hiding b makes presses skip it, but mouse moves still reach it, as the next checks show.
    t.b.setVisible(false);
    t.root.mouseDown(80, 70, kLeft);
    EXPECT_EQ(t.b.countOf("down"), 0);
    EXPECT_EQ(t.a.countOf("down"), 1);
    EXPECT_TRUE(t.root.mouseMoved(80, 70));
    EXPECT_EQ(t.b.countOf("moved"), 1);
    EXPECT_EQ(t.root.getHovered(), &t.b);
}

TEST(PanelMouse, HoverMovesBetweenChildrenAndLeavesWithThePointer)
{
    TwoLeaves t;
    t.root.mouseMoved(20, 20);
    EXPECT_EQ(t.root.getHovered(), &t.a);
    t.root.mouseMoved(25, 25);
    EXPECT_EQ(t.a.countOf("exited"), 0) << "still over the same child";
    t.root.mouseMoved(150, 150);
    EXPECT_EQ(t.root.getHovered(), &t.b);
    EXPECT_EQ(t.a.countOf("exited"), 1);
    // (250, 20) lies outside both leaves: the call returns false, the hover is cleared, and b is
    // told it was exited.
    EXPECT_FALSE(t.root.mouseMoved(250, 20));
    EXPECT_EQ(t.root.getHovered(), nullptr);
    EXPECT_EQ(t.b.countOf("exited"), 1);

    // A child declining the move lets the one below take the hover.
    t.b.answerMove = false;
    EXPECT_TRUE(t.root.mouseMoved(80, 70));
    EXPECT_EQ(t.root.getHovered(), &t.a);
    EXPECT_TRUE(t.root.mouseExited());
    EXPECT_EQ(t.root.getHovered(), nullptr);
}

TEST(PanelMouse, TheWheelGoesToTheTopmostChildUnderThePointer)
{
    TwoLeaves t;
    t.b.answerWheel = false;
    // The topmost child under the point gets the turn and its false is returned; a, below it, is
    // not tried.
    EXPECT_FALSE(t.root.mouseWheel(80, 70, 1.0f)) << "the child's answer";
    EXPECT_EQ(t.b.countOf("wheel"), 1);
    EXPECT_EQ(t.a.countOf("wheel"), 0) << "only the first child under the point";
    EXPECT_EQ(t.root.getCaptured(), &t.b);
    // With no child under the point the call returns true and the capture is cleared.
    EXPECT_TRUE(t.root.mouseWheel(250, 10, 1.0f)) << "nobody under the point";
    EXPECT_EQ(t.root.getCaptured(), nullptr);
}

TEST(PanelKeys, KeysGoInListOrderUntilOneIsHandled)
{
    TwoLeaves t;
    VSTGUI::VstKeyCode key{'z', 0, 0};
    // When no child handles the key, both are tried in list order and the call returns false.
    EXPECT_FALSE(t.root.keyDown(key));
    EXPECT_EQ(t.a.countOf("key"), 1);
    EXPECT_EQ(t.b.countOf("key"), 1);
    t.a.answerKey = true;
    EXPECT_TRUE(t.root.keyDown(key));
    EXPECT_EQ(t.b.countOf("key"), 1) << "a handled it first";
    EXPECT_TRUE(t.root.keyUp(key));
}

TEST(PanelKeys, AShownPopupGetsTheKeysFirst)
{
    TwoLeaves t;
    AWindow popup;
    popup.setBounds(0, 0, 50, 50);
    RecordingLeaf inside(5, 5, 20, 20);
    inside.answerKey = true;
    popup.add(&inside);
    // The third field is passed through as it is; the test only needs some key.
    VSTGUI::VstKeyCode key{'z', 0, 8};
    EXPECT_FALSE(t.root.keyDown(key)) << "a hidden popup gets nothing";
    EXPECT_EQ(inside.countOf("key"), 0);

    t.root.showPopup(&popup);
    t.a.answerKey = true;
    EXPECT_TRUE(t.root.keyDown(key));
    EXPECT_EQ(inside.countOf("key"), 1);
    // The popup's child handles the key first, so a's count is still the 1 from the call made
    // before the popup was shown.
    EXPECT_EQ(t.a.countOf("key"), 1) << "the earlier call only";
    EXPECT_TRUE(t.root.keyUp(key));
    EXPECT_EQ(inside.countOf("keyUp"), 1);
    EXPECT_EQ(t.a.countOf("keyUp"), 0);
    t.root.hidePopup(nullptr);
    // Inside is declared after popup and so is destroyed first; removing it here leaves popup with
    // no pointer to it.
    popup.remove(&inside);
}

TEST(PanelTree, ComponentAtTakesTheFirstChildInListOrderAndDescends)
{
    TwoLeaves t;
    APanel inner(nullptr, nullptr);
    inner.setBounds(200, 100, 80, 80);
    RecordingLeaf deep(10, 10, 20, 20);
    inner.add(&deep);
    t.root.add(&inner);
    // (80, 70) is inside both leaves; componentAt picks a, the first in list order, which is the
    // opposite of the mouse's topmost-first order.
    EXPECT_EQ(t.root.componentAt(80, 70), &t.a);
    EXPECT_EQ(t.root.componentAt(215, 115), &deep);
    // (205, 105) is (5, 5) inside inner, which misses deep at 10..30, so inner itself is returned.
    // At (290, 10) no child matches and the root answers for itself.
    EXPECT_EQ(t.root.componentAt(205, 105), &inner);
    EXPECT_EQ(t.root.componentAt(290, 10), &t.root);
}

TEST(PanelTree, SetVisibleReachesTheChildrenNotThePanel)
{
    TwoLeaves t;
    t.root.setVisible(false);
    EXPECT_TRUE(t.root.isVisible());
    EXPECT_FALSE(t.a.isVisible());
    EXPECT_FALSE(t.b.isVisible());
}

TEST(PanelIdle, AChildRemovingASiblingEndsTheWalkForThatTick)
{
    TwoLeaves t;
    RecordingLeaf c(0, 0, 5, 5);
    t.root.add(&c);
    // The contains check makes the removal happen on the first tick only.
    t.a.onIdle = [&] {
        if (t.root.contains(&t.b))
            t.root.remove(&t.b);
    };
    t.root.idle();
    EXPECT_EQ(t.a.idles, 1);
    EXPECT_EQ(t.b.idles, 0);
    // c was added after b, so the walk that stopped at the removal never reached it.
    EXPECT_EQ(c.idles, 0) << "the walk stopped";
    t.root.idle();
    EXPECT_EQ(c.idles, 1) << "the next tick reaches everyone";
}

TEST(PanelIdle, OnlyChildrenThatWantTicksAreTickedAndTheListFollowsDemandAndRemovals)
{
    // root: a, inner panel (c), b
    TwoLeaves t;
    APanel inner(nullptr, nullptr);
    inner.setBounds(0, 0, 50, 50);
    RecordingLeaf c(0, 0, 5, 5);
    inner.add(&c);
    t.root.add(&inner);
    t.a.ticks = false;
    c.ticks = false;
    t.root.idle();
    EXPECT_EQ(t.a.idles, 0);
    EXPECT_EQ(t.b.idles, 1);
    EXPECT_EQ(c.idles, 0);
    // A panel wants ticks only while one of its children does.
    EXPECT_FALSE(inner.wantsTicks()) << "no child of it wants ticks";

    // Demand that turns on without being counted is not seen...
    c.ticks = true;
    t.root.idle();
    EXPECT_EQ(c.idles, 0);
    // ...once counted, it reaches a child of a child.
    AComponent::noteTickDemand();
    t.root.idle();
    EXPECT_EQ(c.idles, 1);
    EXPECT_TRUE(inner.wantsTicks());

    // A removed child is not ticked again.
    const int bIdles = t.b.idles;
    t.root.remove(&t.b);
    t.root.idle();
    EXPECT_EQ(t.b.idles, bIdles);
    // c's count of 2 shows the walk still reaches the nested child after b's removal.
    EXPECT_EQ(c.idles, 2);
}

TEST(PanelIdle, AReentrantIdleIsIgnored)
{
    TwoLeaves t;
    // The idle called from inside the walk returns at once, so each leaf is ticked once.
    t.a.onIdle = [&] { t.root.idle(); };
    t.root.idle();
    EXPECT_EQ(t.a.idles, 1);
    EXPECT_EQ(t.b.idles, 1);
}

TEST(PanelTree, RemovingTheCapturedOrHoveredChildForgetsIt)
{
    TwoLeaves t;
    t.root.mouseDown(80, 70, kLeft);
    t.root.mouseMoved(80, 70);
    ASSERT_EQ(t.root.getCaptured(), &t.b);
    ASSERT_EQ(t.root.getHovered(), &t.b);
    // Removing the child clears both the capture and the hover, so the later release finds nothing
    // captured.
    EXPECT_TRUE(t.root.remove(&t.b));
    EXPECT_EQ(t.root.getCaptured(), nullptr);
    EXPECT_EQ(t.root.getHovered(), nullptr);
    EXPECT_FALSE(t.root.mouseUp(80, 70, kLeft));
}

TEST(PanelTree, FocusLostPassesToTheCapturedChild)
{
    TwoLeaves t;
    t.root.mouseDown(20, 20, kLeft);
    // The lost focus goes to the captured child and the capture ends.
    t.root.focusLost();
    EXPECT_FALSE(t.a.isFocused());
    EXPECT_EQ(t.root.getCaptured(), nullptr);
}

TEST(WindowMouse, AWindowConsumesEveryMouseEventThatReachesIt)
{
    AWindow window;
    window.setBounds(0, 0, 100, 100);
    RecordingLeaf inside(10, 10, 20, 20);
    inside.answerDown = false;
    inside.answerMove = false;
    window.add(&inside);
    // (50, 50) misses the child and inside declines its events, yet the window returns true for
    // every mouse call.
    EXPECT_TRUE(window.mouseDown(50, 50, kLeft));
    EXPECT_TRUE(window.mouseDown(15, 15, kLeft));
    EXPECT_TRUE(window.mouseMoved(15, 15));
    EXPECT_TRUE(window.mouseDragged(15, 15, kLeft));
    EXPECT_TRUE(window.mouseUp(15, 15, kLeft));
    // Only the press at (15, 15) reached the child.
    EXPECT_EQ(inside.countOf("down"), 1);
}

} // namespace panel_events_test
