// Views, containers and the headless frame: who owns a view, where mouse
// events go, what an idle redraws, keys and focus, the editor base.
#include <gtest/gtest.h>

#include "platform/vst/AudioEffect.h"
#include "platform/vstgui/frame/AEffGUIEditor.h"
#include "platform/vstgui/frame/CFrame.h"
#include "platform/vstgui/views/CControl.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/vstgui/HeadlessFrame.h"
#include "tests/support/ui/vstgui/RecordingView.h"

using namespace VSTGUI;
using tarn::test::HeadlessFrame;
using tarn::test::ImageProbe;
using tarn::test::PixelBox;
using tarn::test::RecordingView;

namespace {

// Fill colours for the RecordingViews. Each test gives overlapping views different colours so that
// ImageProbe::rgbAt can tell which view painted a pixel last.
constexpr uint32_t kRed = 0xc00000;
constexpr uint32_t kBlue = 0x0000c0;
constexpr uint32_t kGreen = 0x00c000;

TEST(ViewOwnership, AContainerTakesOverTheCreationReference)
{
    // One ownership scenario per row. The view either gets an extra reference before it is added
    // or not, removeView either forgets it or not, and the row gives the deletion count and
    // reference count expected right after the removal.
    struct Case
    {
        bool rememberedBefore;
        bool forgetOnRemove;
        int deletedAfterRemove;
        int referencesAfterRemove; // when alive
    };
    // Traced: a new view starts with one reference, which the container takes over. Row one
    // removes with forgetting, so the count drops to 0 and the view is deleted once. Row two hands
    // the container's reference back to the caller, leaving 1. Row three starts at 2 through
    // remember and forgets one, leaving 1.
    for (const Case& c : {Case{false, true, 1, 0}, Case{false, false, 0, 1}, Case{true, true, 0, 1}})
    {
        int deletions = 0;
        auto* container = new CViewContainer(CRect(0, 0, 50, 50));
        auto* view = new RecordingView(CRect(0, 0, 10, 10), kRed);
        view->deletions = &deletions;
        if (c.rememberedBefore)
            view->remember();
        ASSERT_TRUE(container->addView(view));
        // Adding a view that is already a child fails, so the container never holds one view
        // twice.
        EXPECT_FALSE(container->addView(view)) << "a view is held once";
        EXPECT_EQ(view->getParentView(), container);
        ASSERT_TRUE(container->removeView(view, c.forgetOnRemove));
        EXPECT_EQ(deletions, c.deletedAfterRemove);
        // Only a surviving view is inspected. It must have no parent any more, and its last
        // reference is released here, so every row ends with exactly one deletion.
        if (deletions == 0)
        {
            EXPECT_EQ(view->getNbReference(), c.referencesAfterRemove);
            EXPECT_EQ(view->getParentView(), nullptr);
            view->forget();
        }
        EXPECT_EQ(deletions, 1);
        EXPECT_FALSE(container->removeView(view)) << "not a child any more";
        // The container itself is released once per row, after its child has already left it.
        container->forget();
    }
}

// Releasing the outer container cascades through the inner one. `dropped` holds only its creation
// reference and is deleted. `kept` was remembered, so it survives with a single reference and no
// parent.
TEST(ViewOwnership, AContainerForgetsItsChildrenWhenItGoes)
{
    int deletions = 0;
    auto* outer = new CViewContainer(CRect(0, 0, 100, 100));
    auto* inner = new CViewContainer(CRect(10, 10, 60, 60));
    auto* kept = new RecordingView(CRect(0, 0, 5, 5), kRed);
    auto* dropped = new RecordingView(CRect(5, 5, 9, 9), kRed);
    kept->deletions = &deletions;
    dropped->deletions = &deletions;
    kept->remember();
    inner->addView(kept);
    inner->addView(dropped);
    outer->addView(inner);
    // Expected result: one deletion (`dropped`), while `kept` outlives both containers until it is
    // forgotten below.
    outer->forget();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(kept->getNbReference(), 1);
    EXPECT_EQ(kept->getParentView(), nullptr);
    kept->forget();
    EXPECT_EQ(deletions, 2);
}

// Later-added views lie on top. A press is offered from the top down, hidden views are skipped,
// and a view that answers kMouseEventNotHandled passes the press on to the view beneath it.
TEST(ViewMouse, APressGoesToTheTopmostViewThatTakesIt)
{
    HeadlessFrame f{200, 100};
    auto* below = new RecordingView(CRect(10, 10, 60, 60), kRed);
    auto* declining = new RecordingView(CRect(30, 30, 90, 90), kBlue, kMouseEventNotHandled);
    auto* hidden = new RecordingView(CRect(0, 0, 100, 100), kGreen);
    f.frame->addView(below);
    f.frame->addView(declining);
    f.frame->addView(hidden);
    hidden->setVisible(false);

    // (40,40) lies inside all three views. `hidden` is skipped and `declining` is asked first but
    // refuses, so `below` takes the press, and the frame reports it as handled.
    EXPECT_EQ(f.frame->onMouseDown(CPoint(40, 40), kLButton), kMouseEventHandled);
    ASSERT_EQ(declining->events.back().kind, "down");
    ASSERT_EQ(below->events.back().kind, "down");
    EXPECT_TRUE(hidden->events.empty());
    // The taker gets the moves and the release, wherever the pointer goes.
    f.frame->onMouseMoved(CPoint(150, 80), kLButton);
    f.frame->onMouseUp(CPoint(150, 80), kLButton);
    // After taking the press, `below` keeps receiving events even at (150,80), outside its own
    // rectangle. Coordinates arrive in frame space because its parent is the frame.
    ASSERT_GE(below->events.size(), 3u);
    EXPECT_EQ(below->events[below->events.size() - 2].kind, "moved");
    EXPECT_EQ(below->events.back().kind, "up");
    EXPECT_EQ(below->events.back().where, CPoint(150, 80));
    // A press nobody takes is not handled.
    EXPECT_EQ(f.frame->onMouseDown(CPoint(150, 10), kLButton), kMouseEventNotHandled);
}

// A container subtracts its own left and top before passing a point to a child. The child's own
// origin is not subtracted.
TEST(ViewMouse, ContainersPassTheirOwnCoordinatesOn)
{
    HeadlessFrame f{200, 100};
    auto* bar = new CViewContainer(CRect(20, 30, 180, 60));
    auto* control = new RecordingView(CRect(5, 2, 25, 22), kRed);
    bar->addView(control);
    f.frame->addView(bar);
    // (30,40) minus the bar's corner (20,30) gives (10,10), which falls inside the control's
    // rectangle (5,2,25,22). The button and modifier mask are passed through unchanged.
    f.frame->onMouseDown(CPoint(30, 40), kRButton | kShift);
    ASSERT_FALSE(control->events.empty());
    const RecordingView::Event& down = control->events.back();
    EXPECT_EQ(down.kind, "down");
    EXPECT_EQ(down.where, CPoint(10, 10));
    EXPECT_EQ(down.buttons, kRButton | kShift);
    // localToFrame converts p in place to (30,40). frameToLocal then starts from that value and
    // gets back to (10,10); without the in-place change it would give (-10,-20).
    CPoint p(10, 10);
    EXPECT_EQ(control->localToFrame(p), CPoint(30, 40));
    EXPECT_EQ(control->frameToLocal(p), CPoint(10, 10));
    f.frame->onMouseUp(CPoint(31, 41), kRButton);
    // The release is tracked to the same control and converted the same way: (31,41) minus (20,30)
    // gives (11,11).
    EXPECT_EQ(control->events.back().where, CPoint(11, 11));
}

// A view that answers this code takes the press but ends tracking immediately. The frame returns
// the same code to its caller, and the release is never delivered.
TEST(ViewMouse, APressThatWantsNoMoreGetsNoMovesOrRelease)
{
    HeadlessFrame f{200, 100};
    auto* once = new RecordingView(CRect(0, 0, 50, 50), kRed, kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    f.frame->addView(once);
    EXPECT_EQ(f.frame->onMouseDown(CPoint(5, 5), kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    const size_t after = once->events.size();
    f.frame->onMouseUp(CPoint(5, 5), kLButton);
    EXPECT_EQ(once->events.size(), after);
}

// The two views split the frame at x=100, so the second move crosses from `left` into `right`.
TEST(ViewMouse, HoverWheelAndTheViewsThePointerCrosses)
{
    HeadlessFrame f{200, 100};
    auto* left = new RecordingView(CRect(0, 0, 100, 100), kRed);
    auto* right = new RecordingView(CRect(100, 0, 200, 100), kBlue);
    f.frame->addView(left);
    f.frame->addView(right);
    f.frame->onMouseMoved(CPoint(50, 50), 0);
    f.frame->onMouseMoved(CPoint(150, 50), 0);
    EXPECT_TRUE(f.frame->onWheel(CPoint(150, 50), -1.0f, kShift));
    f.frame->onMouseLeft();
    auto kinds = [](const RecordingView* v) {
        std::vector<std::string> k;
        for (const auto& e : v->events)
            k.push_back(e.kind);
        return k;
    };
    // `left`'s "exited" comes from the second move, when the pointer crosses into `right`.
    // `right`'s "exited" comes from onMouseLeft. The wheel goes to the view under the pointer and
    // carries its distance.
    EXPECT_EQ(kinds(left), (std::vector<std::string>{"entered", "moved", "exited"}));
    EXPECT_EQ(kinds(right), (std::vector<std::string>{"entered", "moved", "wheel", "exited"}));
    EXPECT_EQ(right->events[2].distance, -1.0f);
    // onMouseLeft does not clear the last pointer location.
    EXPECT_EQ(f.frame->getCurrentMouseLocation(), CPoint(150, 50));
}

// An idle draws only views whose area needs redrawing. The first idle draws everything, and an
// idle after no change draws nothing.
TEST(FrameIdle, DrawsOnlyWhatChanged)
{
    HeadlessFrame f{200, 100};
    auto* a = new RecordingView(CRect(10, 10, 60, 60), kRed);
    auto* b = new RecordingView(CRect(100, 10, 150, 60), kBlue);
    auto* over = new RecordingView(CRect(40, 40, 120, 80), kGreen); // lies on a and b
    f.frame->addView(a);
    f.frame->addView(b);
    f.frame->addView(over);
    f.frame->idle();
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 1);
    EXPECT_EQ(over->draws, 1);
    // (45,45) lies in both `a` and `over`, and `over` was added later, so its colour wins.
    EXPECT_EQ(ImageProbe::rgbAt(f.image(), 45, 45), kGreen);

    f.frame->idle();
    EXPECT_EQ(a->draws + b->draws + over->draws, 3) << "nothing changed, nothing drawn";

    a->setColour(0x808000);
    // Invalidating `a` redraws `a` and `over`, because `over` intersects `a`'s rectangle (10..60).
    // `b` starts at x=100, outside that area, so it is not drawn again.
    a->invalid();
    f.frame->idle();
    EXPECT_EQ(a->draws, 2);
    EXPECT_EQ(b->draws, 1);
    EXPECT_EQ(over->draws, 2) << "what lies on a redrawn view is drawn again";
    // (20,20) lies only in `a`, so it shows the new colour. (45,45) still shows green because
    // `over` was drawn after `a`.
    EXPECT_EQ(ImageProbe::rgbAt(f.image(), 20, 20), 0x808000u);
    EXPECT_EQ(ImageProbe::rgbAt(f.image(), 45, 45), kGreen);

    // Removing or hiding a view repaints what lay under it.
    f.frame->removeView(over);
    f.frame->idle();
    // (90,70) lay only under `over`, so after removal it returns to zero. (45,45) now shows `a`.
    EXPECT_EQ(ImageProbe::rgbAt(f.image(), 45, 45), 0x808000u);
    EXPECT_EQ(ImageProbe::rgbAt(f.image(), 90, 70), 0u);
    b->setVisible(false);
    f.frame->idle();
    // With `over` already removed, (120,20) lay only in `b`, so hiding `b` clears it to zero.
    EXPECT_EQ(ImageProbe::rgbAt(f.image(), 120, 20), 0u);
}

// A view that counts how often a frame's idle asks whether it changed.
class AskedView : public RecordingView
{
public:
    using RecordingView::RecordingView;
    // Counts every query from the frame. The counter is mutable because isDirty is const.
    bool isDirty() const override
    {
        ++asked;
        return RecordingView::isDirty();
    }
    mutable int asked = 0;
};

// Once the tree has settled, idles with no change query no view and draw nothing. After any
// change, the whole tree is checked again.
TEST(FrameIdle, AnIdleAfterNoChangeAsksNoView)
{
    HeadlessFrame f{200, 100};
    auto* container = new CViewContainer(CRect(0, 0, 200, 100));
    auto* inner = new AskedView(CRect(10, 10, 60, 60), kRed);
    // A control with no listener and tag 1. It lies outside the container, so the change below
    // happens away from the counted view.
    auto* control = new CControl(CRect(100, 10, 150, 60), nullptr, 1);
    container->addView(inner);
    f.frame->addView(container);
    f.frame->addView(control);
    f.frame->idle();
    f.frame->idle();
    // The counter is reset only after two idles, so the first full draw is left out of the count.
    inner->asked = 0;
    for (int i = 0; i < 3; ++i)
        f.frame->idle();
    EXPECT_EQ(inner->asked, 0);
    EXPECT_TRUE(f.frame->getDrawnRects().empty());

    // Whatever changes, anywhere, is drawn at the next idle.
    control->setValue(0.5f);
    f.frame->idle();
    EXPECT_GT(inner->asked, 0);
    EXPECT_FALSE(control->isDirty());
    inner->setColour(kBlue);
    inner->invalid();
    f.frame->idle();
    EXPECT_EQ(ImageProbe::rgbAt(f.image(), 20, 20), kBlue);
    // Hiding a view repaints its area, so (20,20) goes back to zero.
    inner->setVisible(false);
    f.frame->idle();
    EXPECT_EQ(ImageProbe::rgbAt(f.image(), 20, 20), 0u);
}

TEST(FrameIdle, AControlIsRedrawnWhenItsValueChanges)
{
    // Counts each of the three listener notifications separately.
    struct Listener : CControlListener
    {
        int changes = 0;
        int begins = 0;
        int ends = 0;
        void valueChanged(CControl*) override { ++changes; }
        void controlBeginEdit(CControl*) override { ++begins; }
        void controlEndEdit(CControl*) override { ++ends; }
    } listener;
    HeadlessFrame f{200, 100};
    auto* control = new CControl(CRect(0, 0, 10, 10), &listener, 42);
    f.frame->addView(control);
    f.frame->idle();
    EXPECT_FALSE(control->isDirty());
    // setValue marks the control dirty, and the next idle clears the mark by drawing it.
    control->setValue(0.25f);
    EXPECT_TRUE(control->isDirty());
    f.frame->idle();
    EXPECT_FALSE(control->isDirty());
    // Each of the three calls reaches the listener exactly once, and the tag given to the
    // constructor is kept.
    control->beginEdit();
    control->valueChanged();
    control->endEdit();
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(listener.begins, 1);
    EXPECT_EQ(listener.ends, 1);
    EXPECT_EQ(control->getTag(), 42);
}

TEST(FrameIdle, AContainerDrawsItsBackgroundAndChildrenInOrder)
{
    HeadlessFrame f{200, 100};
    auto* bar = new CViewContainer(CRect(20, 20, 120, 50));
    bar->setBackgroundColor(MakeCColor(0, 0, 90));
    bar->addView(new RecordingView(CRect(10, 5, 30, 25), kRed));
    f.frame->addView(bar);
    f.frame->idle();
    // Ink bounds (the non-zero pixels) are exactly the bar's rectangle, so the background fills
    // the container and nothing spills outside it.
    EXPECT_EQ(ImageProbe::inkBounds(f.image(), ImageProbe::whole(f.image()), 0), (PixelBox{20, 20, 120, 50}));
    // The background (0,0,90) is 0x00005a. The bar covers 100×30 = 3000 pixels, of which the
    // child's 20×20 = 400 are red.
    EXPECT_EQ(ImageProbe::count(f.image(), {0, 0, 200, 100}, 0x00005a), 100 * 30 - 400);
    // The child's (10,5,30,25) plus the bar corner (20,20) gives (30,25,50,45). All 400 pixels
    // there are red, so the child was drawn after the background.
    EXPECT_EQ(ImageProbe::count(f.image(), {30, 25, 50, 45}, kRed), 400);
}

// onKeyDown answers 1 when some view takes the key and -1 when none does.
TEST(FrameKeys, KeysGoToTheFocusViewThenToTheTopmostViewThatTakesThem)
{
    HeadlessFrame f{200, 100};
    auto* below = new RecordingView(CRect(0, 0, 10, 10), kRed);
    auto* above = new RecordingView(CRect(20, 0, 30, 10), kRed);
    f.frame->addView(below);
    f.frame->addView(above);
    f.frame->addView(new CView(CRect(40, 0, 50, 10))); // leaves every key
    VstKeyCode key{'z', 0, vst::MODIFIER_CONTROL};

    // The plain CView is topmost but leaves the key, so it falls through to `above`, the next view
    // down, and never reaches `below`.
    EXPECT_EQ(f.frame->onKeyDown(key), 1) << "no focus view: the topmost view that takes it";
    EXPECT_EQ(above->keys.size(), 1u);
    EXPECT_TRUE(below->keys.empty());

    // A focus view is offered the key before any stacking order is considered.
    f.frame->setFocusView(below);
    EXPECT_EQ(f.frame->onKeyDown(key), 1);
    ASSERT_EQ(below->keys.size(), 1u);
    EXPECT_EQ(below->keys[0].character, 'z');
    EXPECT_EQ(above->keys.size(), 1u) << "the focus view took it first";

    above->setVisible(false);
    // Removing the focus view clears the focus. With `above` hidden and the plain view declining,
    // no view is left to take the key.
    f.frame->removeView(below);
    EXPECT_EQ(f.frame->getFocusView(), nullptr);
    EXPECT_EQ(f.frame->onKeyDown(key), -1) << "hidden views get no keys";
    EXPECT_EQ(above->keys.size(), 1u);
}

// The image is sized to the rectangle's right and bottom, not its width and height: (0,25,100,125)
// gives a 100×125 image.
TEST(FrameSize, ResizingKeepsTheCornerAndGrowsTheImage)
{
    auto* frame = new CFrame(CRect(0, 25, 100, 125), nullptr, nullptr);
    EXPECT_EQ(frame->getImage().getWidth(), 100);
    EXPECT_EQ(frame->getImage().getHeight(), 125);
    CCoord x = 0;
    CCoord y = 0;
    EXPECT_FALSE(frame->getPosition(x, y)) << "a headless frame has no place on the screen";
    EXPECT_TRUE(frame->setSize(300, 50));
    // setSize keeps the top-left corner (0,25) and applies the new width and height, giving
    // (0,25,300,75).
    EXPECT_EQ(frame->getViewSize(), CRect(0, 25, 300, 75));
    EXPECT_EQ(frame->getImage().getWidth(), 300);
    frame->forget();
}

// Exposes the editor's frame pointer so that onKeyDown and onWheel have a frame to forward to.
class TestEditor : public AEffGUIEditor
{
public:
    using AEffGUIEditor::AEffGUIEditor;
    void show(CFrame* f) { frame = f; }
};

TEST(GuiEditor, KnobModeKeysAndWheelReachTheFrame)
{
    TestEditor editor(nullptr);
    EXPECT_EQ(editor.getKnobMode(), 0);
    EXPECT_TRUE(editor.setKnobMode(2));
    EXPECT_EQ(editor.getKnobMode(), 2);
    // With no frame set, the editor reports the key as not handled.
    EXPECT_FALSE(editor.onKeyDown('a', 0, 0)) << "no frame yet";

    auto* frame = new CFrame(CRect(0, 0, 50, 50), nullptr, &editor);
    auto* view = new RecordingView(CRect(0, 0, 50, 50), kRed);
    frame->addView(view);
    frame->setFocusView(view);
    editor.show(frame);
    // The editor's three arguments arrive in the focus view's key code as its character, virtual
    // key and modifier.
    EXPECT_TRUE(editor.onKeyDown('y', vst::VKEY_LEFT, vst::MODIFIER_CONTROL | vst::MODIFIER_SHIFT));
    ASSERT_EQ(view->keys.size(), 1u);
    EXPECT_EQ(view->keys[0].character, 'y');
    EXPECT_EQ(view->keys[0].virt, vst::VKEY_LEFT);
    EXPECT_EQ(view->keys[0].modifier, vst::MODIFIER_CONTROL | vst::MODIFIER_SHIFT);
    // onWheel carries no point, so it goes to where the last move left the pointer. The view sits
    // at the origin, so the point stays (20,30).
    frame->onMouseMoved(CPoint(20, 30), 0);
    EXPECT_TRUE(editor.onWheel(1.0f));
    EXPECT_EQ(view->events.back().kind, "wheel");
    EXPECT_EQ(view->events.back().where, CPoint(20, 30));
    // The editor's pointer is cleared before the frame is released, so the editor is not left
    // pointing at a freed frame.
    editor.show(nullptr);
    frame->forget();
}

} // namespace
