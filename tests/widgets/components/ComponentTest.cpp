// The component base and the child list: hit testing, absolute positions,
// the repaint flag, and the container's order, duplicates and removal.
#include <gtest/gtest.h>

#include "tests/support/ui/widgets/RecordingLeaf.h"
#include "widgets/components/APanel.h"

using tarn::test::RecordingLeaf;
using VSTGUI::CRect;

namespace {

// A headless drawing context of w x h.
struct Canvas
{
    // The context draws into a cleared in-memory ARGB software image of w by h (200 by 200 unless
    // given), so drawing needs no window.
    explicit Canvas(int w = 200, int h = 200)
        : context(juce::Image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType()))
    {}
    VSTGUI::CDrawContext context;
};

TEST(Component, HitTestTakesTheLeftAndTopEdgesOnly)
{
    // A leaf at x 10, y 20, 30 wide and 40 tall covers x 10..39 and y 20..59. The cases expect x
    // 40 (10 + 30) and y 60 (20 + 40) to fall outside, as do the column left of x 10 and the row
    // above y 20.
    RecordingLeaf leaf(10, 20, 30, 40);
    struct Case
    {
        int x, y;
        bool inside;
    };
    for (const Case& c : {Case{10, 20, true},
                          Case{39, 59, true},
                          Case{40, 20, false},
                          Case{10, 60, false},
                          Case{9, 30, false},
                          Case{20, 19, false}})
    {
        // Streaming the point into the failure message shows which case failed.
        EXPECT_EQ(leaf.hitTest(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
}

TEST(Component, AbsolutePositionSumsTheAncestorsBelowTheRoot)
{
    // Expected sums: the leaf at 5,6 inside the middle panel at 30,40 gives 35,46. The root's own
    // 100,100 is not added. The orphan has no parent, so it reports 0 and not its own 70,80.
    APanel root(nullptr, nullptr);
    root.setBounds(100, 100, 500, 500); // the root's own position counts for nothing
    APanel middle(nullptr, nullptr);
    middle.setBounds(30, 40, 200, 200);
    RecordingLeaf leaf(5, 6, 10, 10);
    RecordingLeaf orphan(70, 80, 10, 10);
    root.add(&middle);
    middle.add(&leaf);
    EXPECT_EQ(leaf.getAbsoluteX(false), 35);
    EXPECT_EQ(leaf.getAbsoluteY(false), 46);
    EXPECT_EQ(leaf.getAbsoluteX(true), 35) << "no frame: nothing to add";
    EXPECT_EQ(orphan.getAbsoluteX(false), 0);
    EXPECT_EQ(orphan.getAbsoluteY(true), 0);
    EXPECT_EQ(leaf.getFrame(), nullptr);
}

TEST(Component, OnlyRealChangesOfEnabledOrVisibleMarkTheComponent)
{
    struct Case
    {
        const char* what;
        // A lambda with no capture converts to this plain function pointer.
        void (*change)(AComponent&);
        bool marks;
    };
    const Case cases[] = {
        {"enable again", [](AComponent& c) { c.setEnabled(true); }, false},
        {"disable", [](AComponent& c) { c.setEnabled(false); }, true},
        {"show again", [](AComponent& c) { c.setVisible(true); }, false},
        {"hide", [](AComponent& c) { c.setVisible(false); }, true},
        {"bounds", [](AComponent& c) { c.setBounds(1, 2, 3, 4); }, false},
        {"position", [](AComponent& c) { c.setPosition(7, 8); }, false},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh leaf marked up to date, so any mark comes from the one change.
        // Setting enabled or visible to the value the leaf already has, and moving or resizing it,
        // are expected to leave it up to date.
        RecordingLeaf leaf(0, 0, 10, 10);
        leaf.setUpToDate(true);
        c.change(leaf);
        EXPECT_EQ(leaf.isUpToDate(), !c.marks) << c.what;
    }
}

TEST(Component, RedrawIfDirtyMarksUpToDateBeforeItDraws)
{
    Canvas canvas;
    RecordingLeaf leaf(0, 0, 30, 20);
    CRect out;
    leaf.redrawIfDirty(&canvas.context, 50, 60, out);
    // A 30 by 20 leaf drawn at 50,60 reports the rectangle 50,60 to 80,80 (50 + 30, 60 + 20).
    EXPECT_EQ(out, CRect(50, 60, 80, 80));
    ASSERT_EQ(leaf.draws.size(), 1u);
    EXPECT_EQ(leaf.draws[0].x, 50);
    EXPECT_TRUE(leaf.isUpToDate());

    leaf.redrawIfDirty(&canvas.context, 50, 60, out);
    EXPECT_EQ(out, AComponent::kNoRectangle) << "up to date: nothing drawn, nothing reported";
    EXPECT_EQ(leaf.draws.size(), 1u);

    // A widget that marks itself again while drawing is repainted next time.
    leaf.markDirty();
    // The onDraw hook marks the leaf dirty while it draws. Because the flag is set to up to date
    // before drawing, that mark survives and the leaf stays dirty.
    leaf.onDraw = [&leaf] { leaf.markDirty(); };
    leaf.redrawIfDirty(&canvas.context, 0, 0, out);
    EXPECT_FALSE(leaf.isUpToDate());
}

TEST(Container, KeepsOrderAndDuplicatesAndRemovesEveryOccurrence)
{
    APanel panel(nullptr, nullptr);
    RecordingLeaf a(0, 0, 10, 10);
    RecordingLeaf b(5, 5, 10, 10);
    a.setUpToDate(true);
    panel.setChanged(false);
    panel.add(&a);
    panel.add(&b);
    // Adding a a second time keeps both entries, so the count is 3 and index 2 is a.
    panel.add(&a);
    EXPECT_TRUE(panel.isChanged());
    EXPECT_FALSE(a.isUpToDate()) << "an added child is repainted";
    EXPECT_EQ(a.getParent(), &panel);
    ASSERT_EQ(panel.getChildCount(), 3);
    EXPECT_EQ(panel.getChild(2), &a);

    EXPECT_EQ(panel.childAt(7, 7), &a) << "the bottom-most match, not the topmost";
    // Point 12,12 lies only in b (5..14). Point 7,7 lies in both a (0..9) and b.
    EXPECT_EQ(panel.childAt(12, 12), &b);
    EXPECT_EQ(panel.childAt(50, 50), nullptr);

    // remove drops both copies of a, leaving only b. It returns false once a is no longer a
    // member.
    EXPECT_TRUE(panel.remove(&a));
    EXPECT_EQ(panel.getChildCount(), 1);
    EXPECT_FALSE(panel.contains(&a));
    EXPECT_EQ(a.getParent(), nullptr);
    EXPECT_FALSE(panel.remove(&a)) << "a non-member";

    panel.removeAll();
    EXPECT_EQ(panel.getChildCount(), 0);
    EXPECT_EQ(b.getParent(), nullptr);
}

TEST(Container, DeleteAllDeletesEachChildOnce)
{
    int deletions = 0;
    APanel panel(nullptr, nullptr);
    // Both leaves are on the heap because deleteAll frees them. a is added twice, yet the count of
    // deletions must be 2 and not 3.
    auto* a = new RecordingLeaf(0, 0, 10, 10);
    auto* b = new RecordingLeaf(0, 0, 10, 10);
    a->deletions = &deletions;
    b->deletions = &deletions;
    panel.add(a);
    panel.add(b);
    panel.add(a);
    panel.deleteAll();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(panel.getChildCount(), 0);
}

} // namespace
