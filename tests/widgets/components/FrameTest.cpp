// The toolkit frame in a headless CFrame: translation of VSTGUI's events
// into root coordinates, drags, hover at idle, scrolling and auto-scroll,
// the double buffer and the copy into the window, popups, option menus,
// resizing and detaching.
#include <gtest/gtest.h>

#include "platform/vstgui/controls/COptionMenu.h"
#include "platform/vstgui/frame/CFrame.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/vstgui/PopupRecorder.h"
#include "tests/support/ui/vstgui/RecordingView.h"
#include "tests/support/ui/widgets/RecordingInstrument.h"
#include "tests/support/ui/widgets/RecordingLeaf.h"
#include "widgets/components/AFrame.h"
#include "widgets/components/APanel.h"
#include "widgets/components/AWindow.h"

using tarn::test::ImageProbe;
using tarn::test::PixelBox;
using tarn::test::RecordingInstrument;
using tarn::test::RecordingLeaf;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace frame_test {

constexpr int kLeft = VSTGUI::kLButton;
constexpr int kRight = VSTGUI::kRButton;
constexpr int kBarHeight = 31;
// 0x405060 is the FlatRoot fill below, packed as RGB.
constexpr uint32_t kRootColour = 0x405060;

// A root with a flat background.
class FlatRoot : public APanel
{
public:
    FlatRoot(int width, int height) : APanel(nullptr, nullptr) { setBounds(0, 0, width, height); }
    void drawBackground(VSTGUI::CDrawContext* context, const CRect& rect, const CPoint&, int) override
    {
        // The count of full background paints lets tests tell a leaf-only repaint from a repaint
        // of the whole tree.
        ++backgrounds;
        context->setFillColor(VSTGUI::MakeCColor(0x40, 0x50, 0x60));
        context->fillRect(CRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1));
    }
    int backgrounds = 0;
};

class ShownWindow : public AWindow
{
public:
    // The popup covers root x 100..179 and y 100..129 and counts how often it is drawn.
    ShownWindow() { setBounds(100, 100, 80, 30); }
    void draw(VSTGUI::CDrawContext* context, int x, int y) override
    {
        ++draws;
        context->setFillColor(VSTGUI::MakeCColor(0xe0, 0xd0, 0xa0));
        context->fillRect(CRect(x, y, x + width - 1, y + height - 1));
    }
    int draws = 0;
};

// The editor's arrangement: a 1016 x 743 CFrame, the toolkit frame below a
// 31-pixel bar, a root of `rootHeight` with one leaf.
struct Editor
{
    explicit Editor(int rootHeight = 712, bool withRoot = true)
    {
        // The CFrame has no native window. It draws into its own image, which window() returns.
        // The toolkit frame spans y 31..743 (712 rows) and reports host calls such as sizeWindow
        // to the instrument. The leaf sits at root 100,200 and is 45 by 41.
        cframe = new VSTGUI::CFrame(CRect(0, 0, 1016, 743), nullptr, nullptr);
        frame = new AFrame(CRect(0, kBarHeight, 1016, 743), nullptr, 0, CPoint(0, 0), cframe, &instrument, nullptr);
        cframe->addView(frame);
        if (withRoot)
        {
            root = new FlatRoot(1016, rootHeight);
            leaf = new RecordingLeaf(100, 200, 45, 41, 0xc03020);
            root->add(leaf);
            frame->setRoot(root);
        }
    }
    ~Editor()
    {
        // The leaf is taken out of the root before it is deleted, so the root does not keep a
        // pointer to freed memory when it goes with the frame.
        if (root != nullptr)
            root->removeAll();
        delete leaf;
        cframe->forget(); // forgets the frame, which deletes the root
    }
    // The editor's idle: the frame's idle with the pointer it saw, then the
    // CFrame's drawing.
    void idle()
    {
        const CPoint pointer = frame->getLastPointer();
        frame->idle(pointer.h, pointer.v);
        cframe->idle();
    }
    const juce::Image& window() const { return cframe->getImage(); }

    RecordingInstrument instrument;
    VSTGUI::CFrame* cframe;
    AFrame* frame;
    FlatRoot* root = nullptr;
    RecordingLeaf* leaf = nullptr;
};

TEST(Frame, WithoutARootAPressAnswers3AndNothingHappens)
{
    Editor e(712, false);
    // With no root, a press is answered with this code, nothing is left pressed, wheel and keys
    // are not consumed, and no buffer is made.
    EXPECT_EQ(e.frame->onMouseDown(CPoint(10, 50), kLeft), VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(e.frame->isPressed());
    EXPECT_FALSE(e.frame->onWheel(CPoint(10, 50), 1.0f, 0));
    EXPECT_FALSE(e.frame->keyDown(VSTGUI::VstKeyCode{'a', 0, 0}));
    e.frame->idle(5, 5);
    e.cframe->idle();
    EXPECT_EQ(e.frame->getOffscreen(), nullptr) << "no root: nothing drawn";
}

TEST(Frame, EventsReachTheRootInRootCoordinatesWithTheScrollAdded)
{
    Editor e(1000);
    e.frame->setScrollable(true);
    e.frame->setScrollOffset(100);
    ASSERT_EQ(e.frame->getScrollOffset(), 100);
    // Window y 151 is control y 120, and adding the scroll of 100 gives root y 220. x 110 minus
    // the leaf's 100 gives 10.
    EXPECT_EQ(e.frame->onMouseDown(CPoint(110, kBarHeight + 120), kLeft), VSTGUI::kMouseEventHandled);
    ASSERT_EQ(e.leaf->countOf("down"), 1);
    EXPECT_EQ(e.leaf->eventsOf("down")[0].x, 10);
    EXPECT_EQ(e.leaf->eventsOf("down")[0].y, 20) << "120 + scroll 100 - leaf 200";
    e.frame->onMouseMoved(CPoint(115, kBarHeight + 125), kLeft);
    EXPECT_EQ(e.leaf->eventsOf("dragged").at(0).x, 15);
    e.frame->onMouseUp(CPoint(115, kBarHeight + 125), kLeft);
    EXPECT_EQ(e.leaf->countOf("up"), 1);
    EXPECT_FALSE(e.frame->isPressed());

    // Through VSTGUI's own dispatch (the CFrame finds the control).
    e.leaf->clearRecords();
    // The scroll is still 100 here, so window 120,141 becomes root 120,210, which is leaf 20,10.
    e.cframe->onMouseDown(CPoint(120, kBarHeight + 110), kLeft);
    e.cframe->onMouseUp(CPoint(120, kBarHeight + 110), kLeft);
    EXPECT_EQ(e.leaf->eventsOf("down").at(0).x, 20);
    EXPECT_EQ(e.leaf->countOf("up"), 1);
}

TEST(Frame, DragsReachTheRootOnlyAtNewPointsWithThePressButtons)
{
    Editor e;
    const CPoint press(110, kBarHeight + 210);
    e.frame->onMouseDown(press, kLeft);
    // A drag reaches the leaf only at a point that differs from the last one, and only with the
    // same buttons that were held at the press. Adding the right button or shift stops it, and so
    // does releasing every button. The last pointer is tracked in every case.
    e.frame->onMouseMoved(press, kLeft);
    EXPECT_EQ(e.leaf->countOf("dragged"), 0) << "the press's own point";
    e.frame->onMouseMoved(CPoint(112, kBarHeight + 210), kLeft);
    e.frame->onMouseMoved(CPoint(112, kBarHeight + 210), kLeft);
    EXPECT_EQ(e.leaf->countOf("dragged"), 1) << "the same point twice";
    e.frame->onMouseMoved(CPoint(114, kBarHeight + 210), kLeft | kRight);
    e.frame->onMouseMoved(CPoint(116, kBarHeight + 210), kLeft | VSTGUI::kShift);
    EXPECT_EQ(e.leaf->countOf("dragged"), 1) << "the buttons changed";
    e.frame->onMouseMoved(CPoint(118, kBarHeight + 210), 0);
    EXPECT_EQ(e.leaf->countOf("dragged"), 1) << "no button held";
    EXPECT_EQ(e.frame->getLastPointer(), CPoint(118, kBarHeight + 210));
}

TEST(Frame, HoverComesAtIdleOnceForAStillPointerAndNeverWhileAButtonIsHeld)
{
    Editor e;
    // A move with no button held is only stored. The idle delivers it once for a still pointer:
    // two idles give one event at leaf 20,20 (root 120,220). While the left button is held the
    // idle gives nothing, and after the release the next idle gives the second event.
    e.frame->onMouseMoved(CPoint(120, kBarHeight + 220), 0);
    EXPECT_EQ(e.leaf->countOf("moved"), 0) << "moves wait for the idle";
    e.idle();
    e.idle();
    ASSERT_EQ(e.leaf->countOf("moved"), 1);
    EXPECT_EQ(e.leaf->eventsOf("moved")[0].x, 20);
    EXPECT_EQ(e.leaf->eventsOf("moved")[0].y, 20);

    e.frame->onMouseDown(CPoint(125, kBarHeight + 225), kLeft);
    e.frame->onMouseMoved(CPoint(130, kBarHeight + 230), kLeft);
    e.idle();
    EXPECT_EQ(e.leaf->countOf("moved"), 1) << "a button is held";
    e.frame->onMouseUp(CPoint(130, kBarHeight + 230), kLeft);
    e.idle();
    EXPECT_EQ(e.leaf->countOf("moved"), 2);
}

TEST(Frame, WithScrollingOffTheWheelIsConsumedAndNothingMoves)
{
    // The frame is not made scrollable here, so the wheel is consumed yet the offset stays 0. A
    // leaf that refuses both the press and the drag leaves a drag into the top edge free to move
    // the content, and still nothing moves.
    Editor e(1000);
    e.frame->setAutoScroll(true);
    EXPECT_TRUE(e.frame->onWheel(CPoint(10, 100), -3.0f, 0));
    e.leaf->answerDown = false;
    e.leaf->answerDrag = false;
    e.frame->onMouseDown(CPoint(10, 100), kLeft);
    e.frame->onMouseMoved(CPoint(10, 35), kLeft);
    e.frame->onMouseMoved(CPoint(10, 5), kLeft);
    EXPECT_EQ(e.frame->getScrollOffset(), 0);
    EXPECT_EQ(e.leaf->countOf("wheel"), 0) << "the tree never gets the frame's wheel";
}

TEST(Frame, TheWheelScrolls30PixelsANotchWithinTheRoot)
{
    struct Case
    {
        int rootHeight;
        int start;
        float distance;
        int expected;
    };
    // A notch is 30 pixels, and a negative distance scrolls down. From 0, +1 clamps to 0 and -1
    // gives 30. From 100, +1.5 gives 100 - 45 = 55. From 280, -1 would give 310, which is clamped
    // to 1000 - 712 = 288. A 500-row root fits the 712-row control, so the offset can only be 0.
    for (const Case& c : {Case{1000, 0, 1.0f, 0},
                          Case{1000, 0, -1.0f, 30},
                          Case{1000, 100, 1.5f, 55},
                          Case{1000, 280, -1.0f, 288},
                          Case{500, 0, -1.0f, 0}})
    {
        Editor e(c.rootHeight);
        e.frame->setScrollable(true);
        e.frame->setScrollOffset(c.start);
        EXPECT_TRUE(e.frame->onWheel(CPoint(10, 100), c.distance, 0));
        EXPECT_EQ(e.frame->getScrollOffset(), c.expected) << c.start << " " << c.distance;
    }
}

TEST(Frame, AutoScrollNearTheTopAndBottomEdges)
{
    struct Case
    {
        int pointerY; // window coordinates
        int expected; // from 100
    };
    // From offset 100, window y 19 moves the offset up by 10 and y 724 moves it down by 10. y 20
    // and y 723 leave it alone.
    for (const Case& c : {Case{19, 90}, Case{20, 100}, Case{743 - 19, 110}, Case{743 - 20, 100}})
    {
        Editor e(1000);
        e.frame->setScrollable(true);
        e.frame->setAutoScroll(true);
        e.frame->setScrollOffset(100);
        // A press and drag the leaf takes, so only the auto-scroll moves.
        e.frame->onMouseDown(CPoint(110, kBarHeight + 200 - 100 + 5), kLeft);
        ASSERT_EQ(e.leaf->countOf("down"), 1);
        e.frame->onMouseMoved(CPoint(110, c.pointerY), kLeft);
        EXPECT_EQ(e.frame->getScrollOffset(), c.expected) << c.pointerY;
    }
}

TEST(Frame, ADragNobodyTakesMovesTheContentWithThePointer)
{
    Editor e(1000);
    e.frame->setScrollable(true);
    e.frame->setScrollOffset(100);
    // With the scroll of 100 this is root 500,369, where there is no leaf. Moving the pointer up
    // 40 rows raises the offset to 140, and moving it down 90 rows to y 350 brings it to 50.
    e.frame->onMouseDown(CPoint(500, 300), kLeft); // on the root's background
    e.frame->onMouseMoved(CPoint(500, 260), kLeft);
    EXPECT_EQ(e.frame->getScrollOffset(), 140);
    e.frame->onMouseMoved(CPoint(500, 350), kLeft);
    EXPECT_EQ(e.frame->getScrollOffset(), 50);

    // A press the tree took does not scroll.
    e.frame->onMouseUp(CPoint(500, 350), kLeft);
    // With the offset at 50, window y 191 is root y 210, on the leaf, which takes the press, so
    // the drag does not scroll.
    e.frame->onMouseDown(CPoint(110, kBarHeight + 160), kLeft);
    e.frame->onMouseMoved(CPoint(110, kBarHeight + 100), kLeft);
    EXPECT_EQ(e.frame->getScrollOffset(), 50);
}

TEST(Frame, TheFirstDrawPaintsTheWholeRootIntoABlackBufferAndShowsIt)
{
    Editor e(1000);
    // After one idle the buffer holds all 1000 root rows and the background was painted once. The
    // window shows the root colour below the bar, and the bar's rows stay black (0). Later idles
    // bring the leaf's colour to window 110,241.
    e.idle();
    ASSERT_NE(e.frame->getOffscreen(), nullptr);
    EXPECT_EQ(e.frame->getOffscreen()->getWidth(), 1016);
    EXPECT_EQ(e.frame->getOffscreen()->getHeight(), 1000) << "the whole root, taller than the control";
    EXPECT_EQ(e.root->backgrounds, 1);
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 5, kBarHeight + 5), kRootColour);
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 5, 5), 0u) << "the bar above is not the frame's";
    EXPECT_EQ(ImageProbe::rgbAt(e.frame->getOffscreen()->getImage(), 5, 990), kRootColour);
    for (int i = 0; i < 3; ++i)
        e.idle();
    EXPECT_TRUE(e.root->isUpToDate());
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 110, kBarHeight + 210), 0xc03020u);

    // Scrolled: the root's row 300 at the control's top.
    e.frame->setScrollable(true);
    e.frame->setScrollOffset(300);
    // Only the CFrame's idle runs after scrolling, and the window now shows root rows from 300 on.
    // The leaf's rows 200..240 are scrolled out of view, so the box where it stood holds none of
    // its colour.
    e.cframe->idle();
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 110, kBarHeight + 210), kRootColour) << "root row 510";
    EXPECT_EQ(ImageProbe::count(e.window(), PixelBox{100, kBarHeight, 145, kBarHeight + 41}, 0xc03020u), 0);
}

TEST(Frame, AnIdleWithNothingDirtyRequestsNoDrawAndALeafChangeRepaintsThatLeaf)
{
    Editor e;
    for (int i = 0; i < 4; ++i)
        e.idle();
    e.leaf->clearRecords();
    const int backgrounds = e.root->backgrounds;
    // Once the tree has settled, a frame idle leaves nothing dirty. A leaf change then draws that
    // leaf once without repainting the root's background.
    e.frame->idle(0, 0);
    EXPECT_FALSE(e.frame->isDirty());
    e.leaf->rgb = 0x00ff00;
    e.leaf->markDirty();
    e.idle();
    EXPECT_EQ(e.leaf->draws.size(), 1u);
    EXPECT_EQ(e.root->backgrounds, backgrounds);
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 110, kBarHeight + 210), 0x00ff00u);
}

TEST(Frame, AShownPopupIsCopiedAtEveryIdleUntilHidden)
{
    Editor e;
    for (int i = 0; i < 4; ++i)
        e.idle();
    ShownWindow popup;
    ASSERT_TRUE(e.root->showPopup(&popup));
    // While a popup is shown, every frame idle marks the frame dirty and each CFrame idle draws
    // the popup again: three idles give three draws.
    for (int i = 0; i < 3; ++i)
    {
        e.frame->idle(0, 0);
        EXPECT_TRUE(e.frame->isDirty()) << "idle " << i;
        e.cframe->idle();
    }
    EXPECT_EQ(popup.draws, 3);
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 105, kBarHeight + 105), 0xe0d0a0u);
    // Hiding with nullptr is expected to take the shown popup down and mark the frame dirty. After
    // the next draw the root colour is back, and the following idle finds nothing dirty.
    e.root->hidePopup(nullptr);
    EXPECT_TRUE(e.frame->isDirty()) << "hiding asks for a repaint";
    e.cframe->idle();
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 105, kBarHeight + 105), kRootColour);
    e.frame->idle(0, 0);
    EXPECT_FALSE(e.frame->isDirty());
}

TEST(Frame, OverlayViewsArePaintedIntoTheBufferAboveTheTreeAndBelowThePopup)
{
    Editor e;
    tarn::test::RecordingView overlay(CRect(90, 190, 200, 260), 0x2080f0); // root coordinates
    // The same overlay added twice is expected to be drawn only once. It covers root 90..200 by
    // 190..260, over the leaf at 100,200.
    e.frame->addOverlayView(&overlay);
    e.frame->addOverlayView(&overlay);
    e.idle();
    EXPECT_EQ(overlay.draws, 1) << "each overlay once per draw";
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 110, kBarHeight + 210), 0x2080f0u) << "over the leaf";
    ShownWindow popup;
    // The popup is moved to root 150,220 so it overlaps the overlay. Where they overlap the popup
    // colour shows, and elsewhere the overlay still covers the leaf.
    popup.setBounds(150, 220, 80, 30);
    ASSERT_TRUE(e.root->showPopup(&popup));
    e.idle();
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 160, kBarHeight + 230), 0xe0d0a0u) << "the popup above the overlay";
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 110, kBarHeight + 210), 0x2080f0u);
    e.root->hidePopup(&popup);
}

TEST(Frame, UnscrolledTheTreeIsPaintedInTheWindowsImageAndOnlyWhatChangedIsShown)
{
    Editor e;
    e.idle();
    // The root's 712 rows equal the control's 743 - 31. Comparing the addresses of pixel 0,0 of
    // the buffer and pixel 0,31 of the window shows the two share memory.
    ASSERT_TRUE(e.frame->paintsInPlace()) << "the root fits the control";
    const juce::Image::BitmapData shown(e.window(), 0, kBarHeight, 1, 1);
    const juce::Image::BitmapData buffer(e.frame->getOffscreen()->getImage(), 0, 0, 1, 1);
    EXPECT_EQ(buffer.data, shown.data) << "no copy of its own";
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 5, kBarHeight + 5), kRootColour);

    const int backgrounds = e.root->backgrounds;
    e.leaf->rgb = 0x00ff00;
    e.leaf->markDirty();
    e.idle();
    EXPECT_EQ(e.root->backgrounds, backgrounds);
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 110, kBarHeight + 210), 0x00ff00u);
    // The leaf's root rectangle 100,200..145,241 is shifted down by the bar, and it is the only
    // rectangle the CFrame draws. An idle with no change draws none.
    EXPECT_EQ(e.cframe->getDrawnRects(), std::vector<CRect>{CRect(100, kBarHeight + 200, 145, kBarHeight + 241)})
        << "only the leaf goes to the window";
    e.idle();
    EXPECT_TRUE(e.cframe->getDrawnRects().empty()) << "nothing changed";

    // A scrollable frame keeps a buffer of its own and copies it whole.
    e.frame->setScrollable(true);
    e.frame->setScrollOffset(0);
    e.idle();
    EXPECT_FALSE(e.frame->paintsInPlace());
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 110, kBarHeight + 210), 0x00ff00u);
}

TEST(Frame, ATreePaintedInPlaceComesBackWhereAViewAboveItWasRemoved)
{
    Editor e;
    e.idle();
    ASSERT_TRUE(e.frame->paintsInPlace());
    // A view of the CFrame over the tree (a tooltip, an option menu), over
    // part of the leaf.
    auto* above = new tarn::test::RecordingView(CRect(120, kBarHeight + 190, 300, kBarHeight + 220), 0x2080f0);
    e.cframe->addView(above);
    e.idle();
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 130, kBarHeight + 210), 0x2080f0u);
    // The leaf changes under it: the view stays on top.
    e.leaf->rgb = 0x00ff00;
    e.leaf->markDirty();
    e.idle();
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 130, kBarHeight + 210), 0x2080f0u);
    // Window 110,261 is root 110,230, inside the leaf but outside the view, so the new colour
    // shows there.
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 110, kBarHeight + 230), 0x00ff00u);

    const int backgrounds = e.root->backgrounds;
    e.cframe->removeView(above, true);
    e.idle();
    // Removing the view brings back the tree under it: the leaf at 130,241, and the root's
    // background at 250,231, which lies outside the leaf's x 100..144. The background count rises,
    // and no pixel of the view's colour is left anywhere below the bar.
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 130, kBarHeight + 210), 0x00ff00u) << "the leaf again";
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 250, kBarHeight + 200), kRootColour) << "the root's background again";
    EXPECT_GT(e.root->backgrounds, backgrounds);
    EXPECT_EQ(ImageProbe::count(e.window(), PixelBox{0, kBarHeight, 1016, 743}, 0x2080f0u), 0);
}

TEST(Frame, IdleInvalidateAsksForTheWholeControlAtOnce)
{
    Editor e;
    for (int i = 0; i < 4; ++i)
        e.idle();
    const CPoint pointer = e.frame->getLastPointer();
    // idleInvalidate stands in for the frame idle. Even though the whole control is invalidated,
    // the background count stays the same, so only the dirty leaf is drawn into the buffer.
    e.frame->idleInvalidate(pointer.h, pointer.v);
    e.cframe->idle();
    const int backgrounds = e.root->backgrounds;
    e.leaf->rgb = 0x00ff00;
    e.leaf->markDirty();
    e.frame->idleInvalidate(pointer.h, pointer.v);
    e.cframe->idle();
    EXPECT_EQ(e.root->backgrounds, backgrounds) << "only the leaf is repainted into the buffer";
    EXPECT_EQ(ImageProbe::rgbAt(e.window(), 110, kBarHeight + 210), 0x00ff00u);
}

TEST(Frame, WindowPositionAndFramePositionNotices)
{
    Editor e(1000);
    e.frame->setScrollable(true);
    e.frame->setScrollOffset(40);
    // With the scroll of 40, the window position adds the bar and subtracts the scroll: 31 + 200 -
    // 40 = 191. The root position stays 200.
    EXPECT_EQ(e.leaf->getAbsoluteX(true), 100);
    EXPECT_EQ(e.leaf->getAbsoluteY(true), kBarHeight + 200 - 40);
    EXPECT_EQ(e.leaf->getAbsoluteY(false), 200);
    EXPECT_EQ(e.leaf->getFrame(), e.frame);
    e.frame->notifyFramePosition(300, 400);
    ASSERT_EQ(e.leaf->countOf("framePosition"), 1);
    // For notifyFramePosition(300, 400) the leaf is expected to see y 360, that is 400 less the
    // scroll of 40. The visible rectangle is root rows 40 to 752, which is 712 rows from the
    // offset.
    EXPECT_EQ(e.leaf->eventsOf("framePosition")[0].y, 360);
    EXPECT_EQ(e.frame->getVisibleRect(), CRect(0, 40, 1016, 752));
}

TEST(Frame, SetVisibleSizeResizesTheWindowThroughTheHost)
{
    Editor e(1000);
    e.frame->setScrollable(true);
    e.frame->setScrollOffset(288);
    // Passing -1 keeps the offset at 288. The control becomes 800 by 500 below the bar, the CFrame
    // becomes 800 by 531, and the host is asked once to size the window to 800 by 531.
    EXPECT_TRUE(e.frame->setVisibleSize(800, 500, -1));
    EXPECT_EQ(e.frame->getViewSize(), CRect(0, kBarHeight, 800, kBarHeight + 500));
    EXPECT_EQ(e.cframe->getViewSize(), CRect(0, 0, 800, kBarHeight + 500));
    const auto sizes = e.instrument.callsNamed("sizeWindow");
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].x, 800);
    EXPECT_EQ(sizes[0].y, kBarHeight + 500);
    EXPECT_EQ(e.frame->getScrollOffset(), 288);
    // An offset of 900 is clamped to 500.
    EXPECT_TRUE(e.frame->setVisibleSize(800, 500, 900));
    EXPECT_EQ(e.frame->getScrollOffset(), 500) << "clamped to root height - visible height";
    EXPECT_FALSE(e.frame->isSuspended());

    // setFrameSize sets the CFrame to 600 by 400. The mouseable area is expected to start at the
    // bar and be 400 rows tall.
    EXPECT_TRUE(e.frame->setFrameSize(600, 400));
    EXPECT_EQ(e.cframe->getViewSize(), CRect(0, 0, 600, 400));
    EXPECT_EQ(e.frame->getMouseableArea(), CRect(0, kBarHeight, 600, kBarHeight + 400));
    EXPECT_EQ(e.frame->getScrollOffset(), 500) << "within 0 .. 1000 - 400";
}

TEST(Frame, DetachHidesTheChildrenFreesTheBufferAndHandsTheMenuBack)
{
    Editor e;
    tarn::test::PopupRecorder popups;
    e.idle();
    ASSERT_NE(e.frame->getOffscreen(), nullptr);
    auto* menu = new VSTGUI::COptionMenu(CRect(10, 10, 100, 30), nullptr, 1);
    menu->addEntry("one");
    // Showing a menu makes it a child of the CFrame. detach frees the buffer, hides the leaf,
    // takes the menu off the CFrame and clears the shown menu. The menu keeps one reference, which
    // the test releases itself.
    e.frame->showOptionMenu(menu);
    EXPECT_TRUE(e.cframe->isChild(menu));
    e.frame->detach();
    EXPECT_EQ(e.frame->getOffscreen(), nullptr);
    EXPECT_FALSE(e.leaf->isVisible());
    EXPECT_FALSE(e.cframe->isChild(menu));
    EXPECT_EQ(e.frame->getShownMenu(), nullptr);
    EXPECT_EQ(menu->getNbReference(), 1) << "handed back, not released";
    menu->forget();
}

TEST(Frame, OptionMenusAttachToTheCFrameOneAtATime)
{
    Editor e;
    tarn::test::PopupRecorder popups;
    auto* first = new VSTGUI::COptionMenu(CRect(10, 10, 100, 30), nullptr, 1);
    first->addEntry("one");
    first->addEntry("two");
    auto* second = new VSTGUI::COptionMenu(CRect(10, 40, 100, 60), nullptr, 2);
    second->addEntry("three");

    // Picking "two" makes showOptionMenu return true with index 1. A dismissed menu returns false.
    // Showing the second menu takes the first off the CFrame, and two popups were opened in all.
    popups.pick({"two"});
    EXPECT_TRUE(e.frame->showOptionMenu(first)) << "an entry was picked";
    EXPECT_EQ(first->getCurrentIndex(), 1);
    popups.dismiss();
    EXPECT_FALSE(e.frame->showOptionMenu(second));
    EXPECT_FALSE(e.cframe->isChild(first)) << "the earlier menu is taken off";
    EXPECT_TRUE(e.cframe->isChild(second));
    EXPECT_EQ(popups.popups(), 2);

    // forgetOptionMenu on a menu that is not the one shown leaves the shown menu in place. On the
    // shown menu it removes it and clears the shown menu.
    e.frame->forgetOptionMenu(first);
    EXPECT_TRUE(e.cframe->isChild(second)) << "not the shown menu";
    e.frame->forgetOptionMenu(second);
    EXPECT_FALSE(e.cframe->isChild(second));
    EXPECT_EQ(e.frame->getShownMenu(), nullptr);
    first->forget();

    int deletions = 0;
    struct CountedMenu : VSTGUI::COptionMenu
    {
        CountedMenu(int* counter) : COptionMenu(CRect(0, 0, 10, 10), nullptr, 3), counter(counter) {}
        ~CountedMenu() override { ++*counter; }
        int* counter;
    };
    e.frame->showOptionMenu(second);
    // With second shown, showing the counted menu is expected to replace it.
    // removeOptionMenu(true) then has to run the counted menu's destructor exactly once.
    e.frame->showOptionMenu(new CountedMenu(&deletions));
    e.frame->removeOptionMenu(true);
    EXPECT_EQ(deletions, 1) << "released when asked";
    second->forget();
}

TEST(Frame, AMenuShownWhileScrolledMovesWithTheContent)
{
    Editor e(1000);
    tarn::test::PopupRecorder popups;
    e.frame->setScrollable(true);
    e.frame->setScrollOffset(40);
    auto* menu = new VSTGUI::COptionMenu(CRect(10, 300, 100, 320), nullptr, 1);
    menu->addEntry("one");
    popups.dismiss();
    e.frame->showOptionMenu(menu);
    // With the scroll of 40, root rows 300..320 become rows 260..280.
    EXPECT_EQ(menu->getViewSize(), CRect(10, 260, 100, 280)) << "root row 300 is shown 40 rows higher";
    EXPECT_EQ(popups.popups(), 1);
    e.frame->forgetOptionMenu(menu);
    menu->forget();
}

TEST(Frame, SwapWithPutsAViewInThePlaceOfTheFrame)
{
    Editor e;
    // With the test's own reference added, the count after swapWith is 2, and the two forget calls
    // drop both.
    e.frame->remember(); // the test keeps the frame the CFrame hands back
    auto* other = new VSTGUI::CView(CRect(0, kBarHeight, 1016, 743));
    e.frame->swapWith(other);
    EXPECT_TRUE(e.cframe->isChild(other));
    EXPECT_FALSE(e.cframe->isChild(e.frame));
    EXPECT_EQ(e.frame->getNbReference(), 2);
    e.frame->forget();
    e.frame->forget();
    // The root goes with the frame, so clearing the pointer stops the Editor's destructor from
    // calling removeAll on freed memory.
    e.root = nullptr; // deleted with the frame
}

TEST(Frame, BlitAroundCopiesEverythingButTheExcludedPart)
{
    struct Case
    {
        CRect excluded;
    };
    for (const Case& c : {Case{CRect()},
                          Case{CRect(40, 30, 60, 50)},
                          Case{CRect(0, 0, 50, 200)},
                          Case{CRect(90, 70, 200, 200)},
                          Case{CRect(300, 300, 400, 400)}})
    {
        VSTGUI::COffscreenContext buffer(nullptr, 200, 200, VSTGUI::MakeCColor(0xff, 0xff, 0xff));
        VSTGUI::CDrawContext window(ImageProbe::filled(200, 200, 0));
        const CRect area(20, 10, 100, 80);
        // A white buffer is copied into a black window over the area 20,10..100,80, which is 80 by
        // 70 = 5600 pixels, leaving out the excluded part clipped to that area. For the cases in
        // order the hole is 0, 400, 2100 (20..50 by 10..80), 100 (90..100 by 70..80) and 0, so
        // 5600, 5200, 3500, 5500 and 5600 pixels turn white.
        AFrame::blitAround(&buffer, &window, area, c.excluded, CPoint(0, 0));
        CRect expectedHole = c.excluded;
        expectedHole.bound(area);
        const int holePixels = expectedHole.isEmpty() ? 0 : expectedHole.width() * expectedHole.height();
        EXPECT_EQ(ImageProbe::count(window.getImage(), PixelBox{0, 0, 200, 200}, 0xffffff), 80 * 70 - holePixels)
            << c.excluded.left;
        if (holePixels > 0)
        {
            EXPECT_EQ(ImageProbe::count(
                          window.getImage(),
                          PixelBox{expectedHole.left, expectedHole.top, expectedHole.right, expectedHole.bottom},
                          0xffffff),
                      0);
        }
    }
}

} // namespace frame_test
