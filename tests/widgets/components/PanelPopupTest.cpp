// The root panel's one popup: which popup may replace which, where a popup
// is kept inside the frame, what hiding repaints, and how the popup takes
// the mouse before the children.
#include <gtest/gtest.h>

#include "platform/vstgui/frame/CFrame.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/widgets/RecordingLeaf.h"
#include "widgets/components/AFrame.h"
#include "widgets/components/APanel.h"
#include "widgets/components/AWindow.h"

using tarn::test::RecordingLeaf;
using VSTGUI::CRect;

namespace panel_popup_test {

// The button flag for the presses below.
constexpr int kLeft = VSTGUI::kLButton;

// A popup whose transient answer is chosen per test. It counts popupShown calls and draws, and
// fills its own rect inclusively, so its last pixel is at x + width - 1.
class TestPopup : public AWindow
{
public:
    TestPopup(bool transient, int width, int height) : transient(transient) { setBounds(0, 0, width, height); }
    bool isTransient() override { return transient; }
    void popupShown() override { ++shownCalls; }
    void draw(VSTGUI::CDrawContext* context, int x, int y) override
    {
        ++draws;
        context->setFillColor(VSTGUI::MakeCColor(0xe0, 0xd0, 0xa0));
        context->fillRect(CRect(x, y, x + width - 1, y + height - 1));
    }
    bool transient;
    int shownCalls = 0;
    int draws = 0;
};

TEST(Popup, WhichPopupMayReplaceWhich)
{
    struct Case
    {
        bool currentTransient;
        bool newTransient;
        bool replaced;
    };
    // Of the four combinations, only a transient popup over one that is not transient is refused.
    for (const Case& c :
         {Case{false, true, false}, Case{true, false, true}, Case{true, true, true}, Case{false, false, true}})
    {
        APanel root(nullptr, nullptr);
        root.setBounds(0, 0, 400, 300);
        TestPopup current(c.currentTransient, 50, 20);
        TestPopup next(c.newTransient, 50, 20);
        next.setPosition(100, 100);
        ASSERT_TRUE(root.showPopup(&current));
        // A refusal returns false, skips popupShown, and leaves the pending area at kNoRectangle.
        EXPECT_EQ(root.showPopup(&next), c.replaced) << c.currentTransient << " " << c.newTransient;
        EXPECT_EQ(root.getPopup(), c.replaced ? &next : &current);
        EXPECT_EQ(next.shownCalls, c.replaced ? 1 : 0);
        if (!c.replaced)
        {
            EXPECT_EQ(root.getPendingDirty(), AComponent::kNoRectangle) << "a refusal changes nothing";
        }
    }
}

TEST(Popup, ShowingTheShownPopupAgainChangesNothing)
{
    APanel root(nullptr, nullptr);
    TestPopup popup(true, 50, 20);
    ASSERT_TRUE(root.showPopup(&popup));
    // Showing the same popup again returns true without a second popupShown.
    EXPECT_TRUE(root.showPopup(&popup));
    EXPECT_EQ(popup.shownCalls, 1);
    EXPECT_EQ(popup.getParent(), &root);
    // The popup gets root as its parent but is not counted as one of its children.
    EXPECT_EQ(root.getChildCount(), 0) << "a popup is not a child";
    EXPECT_FALSE(root.showPopup(nullptr));
}

// A toolkit frame of 1016 x 712 below a 31-pixel bar, as the editor places it.
struct FramedRoot
{
    // The frame covers y 31..743, a 1016 x 712 view starting 31 pixels down. The destructor calls
    // forget on the frame.
    explicit FramedRoot(int rootHeight = 712)
    {
        frame = new AFrame(CRect(0, 31, 1016, 743), nullptr, 0, VSTGUI::CPoint(0, 0), nullptr, nullptr, nullptr);
        root = new APanel(nullptr, nullptr);
        root->setBounds(0, 0, 1016, rootHeight);
        frame->setRoot(root);
    }
    ~FramedRoot() { frame->forget(); }
    AFrame* frame;
    APanel* root;
};

TEST(Popup, APopupIsKeptInsideWhatTheFrameShows)
{
    struct Case
    {
        int x, y, width, height;
        int expectX, expectY;
    };
    const Case cases[] = {
        {300, 712, 192, 200, 300, 482}, // from the frame's bottom: its bottom 30 pixels above it
        {900, 100, 192, 30, 824, 100},  // past the right edge
        {-20, -5, 100, 20, 0, 0},       // left and top limits
        {10, 5, 100, 20, 10, 5},        // the top rows of the frame are allowed
        {0, 0, 100, 800, 0, 0},         // too tall: the top limit wins
    };
    for (const Case& c : cases)
    {
        FramedRoot f;
        TestPopup popup(true, c.width, c.height);
        popup.setPosition(c.x, c.y);
        ASSERT_TRUE(f.root->showPopup(&popup));
        EXPECT_EQ(popup.getX(), c.expectX) << c.x << "," << c.y;
        EXPECT_EQ(popup.getY(), c.expectY) << c.x << "," << c.y;
    }
}

TEST(Popup, TheLimitsFollowTheScrollOffset)
{
    // A root of 1200 rows is taller than the 712 shown, so the frame can scroll.
    FramedRoot f(1200);
    f.frame->setScrollable(true);
    f.frame->setScrollOffset(100);
    TestPopup above(true, 50, 20);
    above.setPosition(10, 50);
    ASSERT_TRUE(f.root->showPopup(&above));
    // The top limit moves with the scroll offset to 100, so y 50 is raised to 100.
    EXPECT_EQ(above.getY(), 100);
    TestPopup below(true, 50, 20);
    below.setPosition(10, 900);
    ASSERT_TRUE(f.root->showPopup(&below));
    // The bottom limit becomes 100 + 712 - 30 = 782, so y is 782 - 20 = 762.
    EXPECT_EQ(below.getY(), 100 + 712 - 30 - 20);
}

TEST(Popup, ANestedPanelPassesThePopupUpInRootCoordinates)
{
    APanel root(nullptr, nullptr);
    root.setBounds(0, 0, 400, 300);
    APanel middle(nullptr, nullptr);
    middle.setBounds(100, 50, 200, 200);
    APanel inner(nullptr, nullptr);
    inner.setBounds(20, 30, 100, 100);
    root.add(&middle);
    middle.add(&inner);
    TestPopup popup(true, 40, 20);
    popup.setPosition(5, 6);
    ASSERT_TRUE(inner.showPopup(&popup));
    // The popup is placed in root coordinates: 5 + 20 + 100 = 125 and 6 + 30 + 50 = 86.
    EXPECT_EQ(popup.getX(), 125);
    EXPECT_EQ(popup.getY(), 86);
    // Inner's getPopup reports root's popup, and middle gains no child.
    EXPECT_EQ(inner.getPopup(), &popup);
    EXPECT_EQ(middle.getChildCount(), 1);
    inner.hidePopup(&popup);
    EXPECT_EQ(root.getPopup(), nullptr);

    // A parent that is not a panel gives no popup.
    struct PlainContainer : AContainer
    {
        void invalidateChild(AComponent*) override {}
    } plain;
    APanel orphan(nullptr, nullptr);
    plain.add(&orphan);
    // With no panel above it, orphan cannot show the popup and returns false.
    EXPECT_FALSE(orphan.showPopup(&popup));
    orphan.hidePopup(nullptr);
}

TEST(Popup, HidingRepaintsExactlyTheCoveredAreaAndTwoHidesRepaintBoth)
{
    VSTGUI::CDrawContext context(juce::Image(juce::Image::ARGB, 400, 300, true, juce::SoftwareImageType()));
    APanel root(nullptr, nullptr); // no frame: hiding must not need one
    root.setBounds(0, 0, 400, 300);
    // The leaf covers the whole root, so any repaint of the root reaches it.
    RecordingLeaf leaf(0, 0, 400, 300);
    root.add(&leaf);
    // Up to four passes settle the root before the popups are used.
    for (int i = 0; i < 4 && !root.isUpToDate(); ++i)
    {
        CRect out = AComponent::kNoRectangle;
        root.redrawIfDirty(&context, 0, 0, out);
    }
    TestPopup first(true, 50, 20);
    first.setPosition(10, 10);
    TestPopup second(true, 60, 30);
    second.setPosition(200, 150);

    root.showPopup(&first);
    EXPECT_FALSE(root.isUpToDate()) << "a shown popup keeps the tree repainting";
    root.hidePopup(&second);
    EXPECT_EQ(root.getPopup(), &first) << "not the shown popup: nothing happens";
    root.hidePopup(&first);
    root.showPopup(&second);
    root.hidePopup(nullptr);
    EXPECT_EQ(first.getParent(), &root) << "a hidden popup keeps its parent";
    // Up to date again, yet the next redraw still paints: the area the hidden popups covered waits
    // as pending, apart from the flag.
    EXPECT_TRUE(root.isUpToDate());

    leaf.clearRecords();
    CRect out = AComponent::kNoRectangle;
    root.redrawIfDirty(&context, 0, 0, out);
    // first covers 10..60 x 10..30 and second covers 200..260 x 150..180; their union 10..260 x
    // 10..180 is repainted.
    EXPECT_EQ(out, CRect(10, 10, 260, 180));
    ASSERT_EQ(leaf.draws.size(), 1u);
    EXPECT_TRUE(leaf.draws[0].clipped);
    EXPECT_EQ(leaf.draws[0].clipArg, CRect(10, 10, 260, 180));
}

TEST(Popup, ThePopupIsDrawnWholeAboveTheTree)
{
    VSTGUI::CDrawContext context(juce::Image(juce::Image::ARGB, 400, 300, true, juce::SoftwareImageType()));
    APanel root(nullptr, nullptr);
    root.setBounds(0, 0, 400, 300);
    TestPopup popup(true, 50, 20);
    popup.setPosition(30, 40);
    CRect out = AComponent::kNoRectangle;
    // With no popup shown, out stays kNoRectangle.
    root.drawPopup(&context, 0, 0, out);
    EXPECT_EQ(out, AComponent::kNoRectangle);
    root.showPopup(&popup);
    context.setClipRect(CRect(0, 0, 5, 5)); // whatever an earlier repaint left
    root.drawPopup(&context, 0, 0, out);
    EXPECT_EQ(popup.draws, 1);
    // Despite the 5 x 5 clip, the popup is drawn whole: 30..80 x 40..60, with its last pixel at
    // (79, 59).
    EXPECT_EQ(out, CRect(30, 40, 80, 60));
    EXPECT_EQ(tarn::test::ImageProbe::rgbAt(context.getImage(), 79, 59), 0xe0d0a0u);
}

TEST(Popup, ThePopupTakesTheMouseBeforeTheChildren)
{
    APanel root(nullptr, nullptr);
    root.setBounds(0, 0, 400, 300);
    RecordingLeaf below(0, 0, 400, 300);
    root.add(&below);
    TestPopup popup(true, 100, 50);
    popup.setPosition(50, 60);
    RecordingLeaf inside(10, 10, 20, 20);
    inside.answerDown = false;
    popup.add(&inside);
    root.showPopup(&popup);

    EXPECT_TRUE(root.mouseDown(65, 75, kLeft));
    // (65, 75) minus the popup's (50, 60) gives (15, 15), and minus inside's (10, 10) gives (5,
    // 5).
    EXPECT_EQ(inside.eventsOf("down").at(0).x, 5) << "in the popup's child's coordinates";
    EXPECT_EQ(below.countOf("down"), 0);
    // Inside declined the press, yet the popup, a window, took it and holds the capture.
    EXPECT_EQ(root.getCaptured(), &popup);

    EXPECT_TRUE(root.mouseMoved(55, 65));
    EXPECT_EQ(below.countOf("moved"), 0);

    // A wheel turn outside the popup hides it before the children see it.
    EXPECT_TRUE(root.mouseWheel(300, 250, 1.0f));
    EXPECT_EQ(root.getPopup(), nullptr);
    EXPECT_EQ(below.countOf("wheel"), 1);
    // The popup's 100 x 50 rect at (50, 60) becomes the pending area.
    EXPECT_EQ(root.getPendingDirty(), CRect(50, 60, 150, 110));
}

TEST(Popup, HidingTheCapturedPopupEndsTheCapture)
{
    APanel root(nullptr, nullptr);
    root.setBounds(0, 0, 400, 300);
    TestPopup popup(true, 100, 50);
    root.showPopup(&popup);
    root.mouseDown(10, 10, kLeft);
    ASSERT_EQ(root.getCaptured(), &popup);
    // Hiding the popup that holds the capture ends the capture, so the later release is refused.
    root.hidePopup(nullptr);
    EXPECT_EQ(root.getCaptured(), nullptr);
    EXPECT_FALSE(root.mouseUp(10, 10, kLeft));
}

} // namespace panel_popup_test
