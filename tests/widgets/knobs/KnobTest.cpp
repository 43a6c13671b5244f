// The knob: linear and circular drags, the jump guard, the wheel, double
// clicks, click steps, the glide back, the value popup's timing and side,
// the learn outline and MIDI-learn presses, and the frame it draws (probed
// on a strip with one colour per frame).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/vstgui/SolidStrip.h"
#include "tests/support/ui/vstgui/StripPicture.h"
#include "tests/support/ui/widgets/FrozenClock.h"
#include "tests/support/ui/widgets/RecordingOperations.h"
#include "tests/support/ui/widgets/WidgetScene.h"
#include "widgets/appearance/KnobImage.h"
#include "widgets/knobs/AControlPopup.h"
#include "widgets/knobs/AKnob.h"

using tarn::test::BitmapRef;
using tarn::test::ImageProbe;
using tarn::test::RecordingInstrument;
using tarn::test::WidgetScene;

namespace knob_test {

constexpr int kMain = 20;
constexpr int kSecond = 120;
// Each frame is 45 by 41 pixels and the strip holds 64 of them, so the main value maps to one of
// frames 0..63; 0.5 gives frame 32.
constexpr int kWidth = 45;
constexpr int kHeight = 41;
constexpr int kFrames = 64;
// Button masks as VSTGUI passes them. In linear drags, both kShift and kRight select the fine
// travel, and kAlt swaps linear and circular dragging.
constexpr int kLeft = VSTGUI::kLButton;
constexpr int kShift = VSTGUI::kLButton | VSTGUI::kShift;
constexpr int kRight = VSTGUI::kRButton;
constexpr int kAlt = VSTGUI::kLButton | VSTGUI::kAlt;

// Gives each frame a colour of its own (red 0x40, green k, blue 255 − k; frame 32 is 0x4020df), so
// a painted pixel names the frame that was drawn. k must stay within 0..255 for the channels not
// to overlap.
uint32_t frameColour(int k) { return 0x400000u | static_cast<uint32_t>(k) << 8 | static_cast<uint32_t>(255 - k); }

// One colour per frame, in frame order, so that index k of the result is frame k's colour.
std::vector<uint32_t> frameColours(int count)
{
    std::vector<uint32_t> colours;
    for (int k = 0; k < count; ++k)
        colours.push_back(frameColour(k));
    return colours;
}

class KnobTest : public ::testing::Test
{
protected:
    ~KnobTest() override { scene.root->removeAll(); } // before the controls go

    // A knob on the main parameter at `value`, placed at (x, y) in the root.
    AKnob& knob(float value, int second = -1, int x = 100, int y = 100)
    {
        // Written before the knob is built and added, so the knob starts at this value. Each call
        // resets the main value, which is why looped cases start fresh.
        scene.instrument.values[kMain] = value;
        // A second parameter always starts mid-range, so a shift-drag of 32 pixels up lands it at
        // 0.5 + 32 / 128 = 0.75.
        if (second >= 0)
            scene.instrument.values[second] = 0.5f;
        // A knob built with false for the last argument ignores MIDI learn and edits normally, as
        // the learn test shows.
        knobs.push_back(std::make_unique<AKnob>(&image, &scene.instrument, kMain, second, true));
        // Ownership stays with knobs. Each unique_ptr keeps its knob at one address, so references
        // returned earlier stay valid after later push_backs.
        scene.add(knobs.back().get(), x, y);
        return *knobs.back();
    }
    float value(int index = kMain) { return scene.instrument.values[index]; }
    int count(const char* name) const { return scene.instrument.count(name); }
    // Moves the frozen clock that the double-click, glide and hover timings read.
    void later(int64_t ms) { clock.advance(ms); }

    // A press, a drag by dy pixels and a release.
    static void drag(AKnob& k, int dy, int buttons = kLeft)
    {
        k.mouseDown(20, 20, buttons);
        k.mouseDragged(20, 20 + dy, buttons);
        k.mouseUp(20, 20 + dy, buttons);
    }

    // Starts at 5000 ms. One test resets it to 100 to show that a first press is not taken for a
    // double click however early it comes.
    tarn::test::FrozenClock clock{5000};
    // The third number puts the root 31 rows down in the window; the popup placement cases add it
    // to a knob's y.
    WidgetScene scene{1016, 712, 31};
    tarn::test::SolidStrip strip{kWidth, kHeight, frameColours(kFrames)};
    // Declared after strip because it uses strip's bitmap, and members initialise in declaration
    // order. Tests change its fields before calling knob(), and every knob made by knob() points
    // at this one image.
    KnobImage image{strip.get(), kWidth, kHeight, kFrames, false, nullptr};
    std::vector<std::unique_ptr<AKnob>> knobs;
};

TEST_F(KnobTest, LinearDragsCoverTheRangeIn128PixelsOr2000Fine)
{
    struct Case
    {
        const char* what;
        int buttons;
        int dy;
        float expected;
    };
    // From 0.25: 64 up gives 0.25 + 64 / 128 = 0.75; with shift or the right button it gives 0.25
    // + 64 / 2000 = 0.282. 32 down reaches exactly 0, and 200 up would be about 1.81, which clamps
    // to 1.
    const Case cases[] = {
        {"64 up", kLeft, -64, 0.75f},
        {"64 up with shift", kShift, -64, 0.282f},
        {"64 up with the right button", kRight, -64, 0.282f},
        {"32 down", kLeft, 32, 0.0f},
        {"past the top", kLeft, -200, 1.0f},
    };
    for (const Case& c : cases)
    {
        AKnob& k = knob(0.25f);
        drag(k, c.dy, c.buttons);
        EXPECT_NEAR(value(), c.expected, 1e-6) << c.what;
    }
}

TEST_F(KnobTest, AClampedDragMovesBackOnlyAfterThePointerReturnsPastTheEnd)
{
    AKnob& k = knob(0.5f);
    // The value stays tied to the press point, 0.5 + (300 − y) / 128, clamped to 0..1. Passing an
    // end therefore leaves it pinned until the pointer comes back inside: y 240 gives 0.5 + 60 /
    // 128 = 0.96875, and y 360 gives 0.5 − 60 / 128 = 0.03125.
    k.mouseDown(20, 300, kLeft);
    k.mouseDragged(20, 200, kLeft); // 0.5 + 100 / 128
    EXPECT_EQ(value(), 1.0f);
    k.mouseDragged(20, 230, kLeft); // 70 up: still past the end
    EXPECT_EQ(value(), 1.0f);
    k.mouseDragged(20, 236, kLeft); // 64 up: the end itself
    EXPECT_EQ(value(), 1.0f);
    k.mouseDragged(20, 240, kLeft); // 60 up: back in the range
    EXPECT_FLOAT_EQ(value(), 0.96875f);
    k.mouseDragged(20, 500, kLeft); // far below
    EXPECT_EQ(value(), 0.0f);
    k.mouseDragged(20, 360, kLeft); // 60 down
    EXPECT_FLOAT_EQ(value(), 0.03125f);
    k.mouseUp(20, 360, kLeft);
}

TEST_F(KnobTest, ShiftDragsTheSecondParameterAtNormalTravelAndTheFrameStaysWithTheMain)
{
    AKnob& k = knob(0.25f, kSecond);
    const int frameBefore = k.getFrame();
    k.mouseDown(20, 20, kShift);
    EXPECT_EQ(k.getActiveParameter(), kSecond);
    // kSecond was seeded at 0.5 by knob(). The move from y 20 to −12 is 32 up, so the result is
    // 0.5 + 32 / 128 = 0.75. That is the normal travel, not the fine one a shift-drag gives the
    // main parameter.
    k.mouseDragged(20, -12, kShift);
    EXPECT_FLOAT_EQ(value(kSecond), 0.75f);
    EXPECT_FLOAT_EQ(value(kMain), 0.25f);
    EXPECT_EQ(k.getFrame(), frameBefore);
    k.mouseUp(20, -12, kShift);
    EXPECT_EQ(k.getActiveParameter(), kMain) << "the release goes back to the main parameter";
    // Exactly one gesture is recorded, and both of its ends name kSecond, the parameter that was
    // active when it began.
    const auto begins = scene.instrument.callsNamed("beginEdit");
    const auto ends = scene.instrument.callsNamed("endEdit");
    ASSERT_EQ(begins.size(), 1u);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(begins[0].index, kSecond);
    EXPECT_EQ(ends[0].index, kSecond);
}

TEST_F(KnobTest, CircularModeJumpsToThePointerAngle)
{
    // With the host in circular mode the press alone sets the value from the pointer's angle
    // around the centre. The 1e-4 tolerance allows for the 3.14 that the angles are computed with.
    scene.instrument.knobMode = InstrumentInterface::kKnobCircular;
    struct Case
    {
        const char* what;
        int x, y;
        float expected;
    };
    // The centre is (22, 20).
    const Case cases[] = {
        {"straight below: before the start angle", 22, 40, 0.0f},
        {"straight above: the angles use 3.14", 22, 0, 0.5003f},
        {"left: a quarter turn past down", 2, 20, 0.2001f},
        {"on the centre: unchanged", 22, 20, 0.3f},
    };
    // Each case starts a fresh knob at 0.3, which is the value the on-centre press must leave in
    // place.
    for (const Case& c : cases)
    {
        AKnob& k = knob(0.3f);
        k.mouseDown(c.x, c.y, kLeft);
        EXPECT_NEAR(value(), c.expected, 1e-4) << c.what;
        k.mouseUp(c.x, c.y, kLeft);
    }
}

TEST_F(KnobTest, AltSwapsLinearAndCircularAndAKnobWithoutCircularDragIsLinear)
{
    struct Case
    {
        int hostMode;
        int buttons;
        bool circular;
        int expected;
    };
    // Columns are host mode, buttons, whether the image allows circular dragging, and the mode the
    // press should pick. Alt turns either circular mode into linear, and an image without circular
    // dragging stays linear whatever the host says.
    const Case cases[] = {
        {InstrumentInterface::kKnobLinear, kLeft, true, InstrumentInterface::kKnobLinear},
        {InstrumentInterface::kKnobLinear, kAlt, true, InstrumentInterface::kKnobCircular},
        {InstrumentInterface::kKnobCircular, kAlt, true, InstrumentInterface::kKnobLinear},
        {InstrumentInterface::kKnobRelativeCircular, kAlt, true, InstrumentInterface::kKnobLinear},
        {InstrumentInterface::kKnobRelativeCircular, kLeft, true, InstrumentInterface::kKnobRelativeCircular},
        {InstrumentInterface::kKnobCircular, kLeft, false, InstrumentInterface::kKnobLinear},
    };
    for (const Case& c : cases)
    {
        scene.instrument.knobMode = c.hostMode;
        // Changed on the shared image before knob(), so the knob built next sees the setting.
        image.circular = c.circular;
        AKnob& k = knob(0.5f);
        k.mouseDown(22, 20, c.buttons);
        // Read between press and release, while the chosen mode is still held.
        EXPECT_EQ(k.getDragMode(), c.expected) << c.hostMode << " " << c.buttons << " " << c.circular;
        k.mouseUp(22, 20, c.buttons);
    }
}

TEST_F(KnobTest, RelativeCircularModeKeepsTheGuardAcrossTheEndsUnlessStepped)
{
    scene.instrument.knobMode = InstrumentInterface::kKnobRelativeCircular;
    // Grabbed straight above the centre, then turned 0.5 rad clockwise: the
    // angle's share moves 0.08 past 0.95, which wraps to 0.03.
    const int px = 22 + static_cast<int>(std::lround(15 * std::sin(0.5)));
    const int py = 20 - static_cast<int>(std::lround(15 * std::cos(0.5)));
    for (bool stepped : {false, true})
    {
        // Set on the shared image before the fresh knob at 0.95. The unstepped pass expects the
        // turn to be held back at the top, and the stepped pass expects it to wrap past 1 to near
        // 0.
        image.stepped = stepped;
        AKnob& k = knob(0.95f);
        k.mouseDown(22, 5, kLeft);
        EXPECT_FLOAT_EQ(value(), 0.95f) << "a press in relative mode changes nothing";
        k.mouseDragged(px, py, kLeft);
        if (stepped)
            EXPECT_LT(value(), 0.1f) << "a stepped knob wraps";
        else
            EXPECT_FLOAT_EQ(value(), 0.95f) << "no jump across the dead zone";
        k.mouseUp(px, py, kLeft);
    }
}

TEST_F(KnobTest, WheelStepsAreFramedAndClamped)
{
    struct Case
    {
        float start;
        float distance;
        float expected;
    };
    // 0.98 plus one notch clamps to 1, and 0.03 minus one clamps to 0. 0.5 plus two notches gives
    // 0.625, so one notch is 1/16.
    for (const Case& c : {Case{0.98f, 1.0f, 1.0f}, Case{0.03f, -1.0f, 0.0f}, Case{0.5f, 2.0f, 0.625f}})
    {
        // Cleared before the knob is built. The front and back checks then show that the wheel's
        // change sits inside a single beginEdit and endEdit pair.
        scene.instrument.clearCalls();
        AKnob& k = knob(c.start);
        EXPECT_TRUE(k.mouseWheel(5, 5, c.distance));
        EXPECT_FLOAT_EQ(value(), c.expected) << c.start << " " << c.distance;
        ASSERT_EQ(scene.instrument.calls.front().name, "beginEdit");
        EXPECT_EQ(scene.instrument.calls.back().name, "endEdit");
        EXPECT_EQ(count("beginEdit"), 1);
        EXPECT_EQ(count("endEdit"), 1);
    }
}

TEST_F(KnobTest, ADisabledKnobIgnoresPressDragHoverAndWheel)
{
    AKnob& k = knob(0.5f);
    k.setEnabled(false);
    // Cleared after setEnabled, so the empty list checked below counts only what the input
    // handlers send.
    scene.instrument.clearCalls();
    EXPECT_FALSE(k.mouseDown(20, 20, kLeft));
    EXPECT_FALSE(k.mouseDragged(20, 0, kLeft));
    k.mouseUp(20, 0, kLeft);
    EXPECT_FALSE(k.mouseWheel(20, 20, 1.0f));
    EXPECT_FALSE(k.mouseMoved(20, 20));
    // Two seconds is well past the hover delay, so an enabled knob would have shown its popup by
    // this idle.
    later(2000);
    k.idle();
    EXPECT_EQ(value(), 0.5f);
    EXPECT_TRUE(scene.instrument.calls.empty());
    EXPECT_EQ(scene.root->getPopup(), nullptr);
}

TEST_F(KnobTest, ADoubleClickWithinThePictureTimeResetsToTheDefault)
{
    // The window is 500 ms. A second press 400 ms after the first resets the value to defaultValue
    // 0.5, while one 600 ms after leaves it at 0.2.
    image.doubleClickTime = 500;
    image.defaultValue = 0.5f;
    for (int gap : {400, 600})
    {
        AKnob& k = knob(0.2f);
        k.mouseDown(20, 20, kLeft);
        k.mouseUp(20, 20, kLeft);
        EXPECT_EQ(value(), 0.2f) << "the first press is no double click";
        later(gap);
        k.mouseDown(20, 20, kLeft);
        k.mouseUp(20, 20, kLeft);
        EXPECT_EQ(value(), gap < 500 ? 0.5f : 0.2f) << gap;
        // Puts a full second between the presses of successive iterations.
        later(1000);
    }
}

TEST_F(KnobTest, TheFirstPressIsNoDoubleClickWhateverTheClockReads)
{
    // With the clock at 100 ms, a press measured against a last-press time of 0 would fall inside
    // the 500 ms window. The value must nevertheless stay 0.2.
    clock.set(100);
    image.doubleClickTime = 500;
    AKnob& k = knob(0.2f);
    k.mouseDown(20, 20, kLeft);
    k.mouseUp(20, 20, kLeft);
    EXPECT_EQ(value(), 0.2f);
}

TEST_F(KnobTest, AClickStepsOneFrameOnAndWrapsAtTheEnd)
{
    // With clickSteps set, a press and release without a drag moves one frame, 1/64, up.
    image.clickSteps = true;
    AKnob& k = knob(0.5f);
    k.mouseDown(20, 20, kLeft);
    k.mouseUp(20, 20, kLeft);
    EXPECT_FLOAT_EQ(value(), 0.5f + 1.0f / kFrames);
    // Starts on the last frame, 63/64. One more step passes the end and wraps to 0 rather than
    // clamping.
    AKnob& top = knob(1.0f - 1.0f / kFrames);
    top.mouseDown(20, 20, kLeft);
    top.mouseUp(20, 20, kLeft);
    EXPECT_EQ(value(), 0.0f);
    // A 16-pixel drag gives 0.5 + 16 / 128 = 0.625, with no step added on release.
    AKnob& dragged = knob(0.5f);
    drag(dragged, -16);
    EXPECT_FLOAT_EQ(value(), 0.625f) << "a drag does not step";
}

TEST_F(KnobTest, GlidesBackLinearlyAfterRelease)
{
    // The release starts a glide from 0.9 towards 0.5. Each 100 ms of idle moves it 0.2, so after
    // 200 ms it has arrived.
    image.glideBack = true;
    AKnob& k = knob(0.9f);
    k.mouseDown(20, 20, kLeft);
    k.mouseUp(20, 20, kLeft);
    ASSERT_TRUE(k.isGliding());
    later(100);
    k.idle();
    EXPECT_NEAR(value(), 0.7f, 1e-6);
    later(100);
    k.idle();
    EXPECT_NEAR(value(), 0.5f, 1e-6);
    // One millisecond past the glide's end stops it and leaves exactly 0.5.
    later(1);
    k.idle();
    EXPECT_FALSE(k.isGliding());
    EXPECT_EQ(value(), 0.5f);
    EXPECT_EQ(count("beginEdit"), 1) << "the glide is no gesture of the user";
}

TEST_F(KnobTest, GlideValuesStayInRange)
{
    image.glideBack = true;
    AKnob& k = knob(0.9f);
    // A target of 3.0 lies outside 0..1, and a glide time of 0 finishes at the first idle. The
    // value sent must still clamp to 1.0.
    k.setGlideTarget(3.0f);
    k.setGlideTime(0);
    k.mouseDown(20, 20, kLeft);
    k.mouseUp(20, 20, kLeft);
    k.idle();
    EXPECT_EQ(value(), 1.0f);
}

TEST_F(KnobTest, TheReleaseTellsTheOperationListenerAndEndsTheEdit)
{
    tarn::test::RecordingOperations operations;
    AKnob& k = knob(0.5f, kSecond);
    k.setId(77);
    k.setOperationListener(&operations);
    // The shift-drag edits kSecond. The listener gets one call carrying the knob's id and that
    // parameter, not the main one.
    drag(k, -10, kShift);
    ASSERT_EQ(operations.calls.size(), 1u);
    EXPECT_EQ(operations.calls[0], std::make_pair(77, kSecond));
}

TEST_F(KnobTest, APressTakenByMidiLearnEditsNothingAndItsReleaseEndsNothing)
{
    tarn::test::RecordingOperations operations;
    // glideBack and clickSteps are on so that any edit the learn press let through would show up
    // as a glide or a frame step.
    image.glideBack = true;
    image.clickSteps = true;
    scene.instrument.learning = true;
    // Learning is on and the main parameter is learnable. Each press below must open the learn
    // window for the parameter the buttons pick, and start learning it: shift picks kSecond, the
    // right button picks kMain.
    scene.instrument.learnable[kMain] = true;
    AKnob& k = knob(0.5f, kSecond);
    k.setOperationListener(&operations);
    struct Case
    {
        int buttons;
        int target;
    };
    for (const Case& c : {Case{kLeft, kMain}, Case{kShift, kSecond}, Case{kRight, kMain}})
    {
        scene.instrument.clearCalls();
        k.mouseDown(20, 20, c.buttons);
        k.mouseUp(20, 20, c.buttons);
        const auto opened = scene.instrument.callsNamed("openLearnWindowBeside");
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].index, c.target);
        // The window is opened beside this knob, which is passed as the target.
        EXPECT_EQ(opened[0].target, &k);
        ASSERT_EQ(scene.instrument.callsNamed("startLearning").size(), 1u);
        EXPECT_EQ(scene.instrument.callsNamed("startLearning")[0].index, c.target);
        EXPECT_EQ(count("beginEdit") + count("endEdit") + count("setParameter"), 0);
    }
    EXPECT_TRUE(operations.calls.empty());
    EXPECT_FALSE(k.isGliding());
    EXPECT_EQ(value(), 0.5f);

    // Built with false and never added to the scene. Even with learning still on, its press begins
    // an ordinary edit.
    AKnob fixed(&image, &scene.instrument, kMain, -1, false);
    scene.instrument.clearCalls();
    fixed.mouseDown(20, 20, kLeft);
    fixed.mouseUp(20, 20, kLeft);
    EXPECT_EQ(count("openLearnWindowBeside"), 0) << "a knob that is not assignable edits";
    EXPECT_EQ(count("beginEdit"), 1);
}

TEST_F(KnobTest, TheValuePopupShowsAfterMoreThanASecondOfHoverAndWhilePressed)
{
    // Id text is set because a popup needs it, as the slider tests show.
    scene.instrument.ids[kMain] = "Cutoff";
    AKnob& k = knob(0.5f);
    // Starts the hover timer. The popup needs strictly more than 1000 ms of hover.
    k.mouseMoved(5, 5);
    later(1000);
    k.idle();
    EXPECT_EQ(scene.root->getPopup(), nullptr) << "exactly one second is not more";
    k.mouseMoved(6, 6); // a timer already running keeps its start
    // This is 1001 ms after the first move, which passes the delay.
    later(1);
    k.idle();
    ASSERT_NE(k.getValuePopup(), nullptr);
    EXPECT_EQ(scene.root->getPopup(), k.getValuePopup());
    // Recorded so the press below can be shown to neither hide nor move the popup.
    const int shownX = k.getValuePopup()->getX();
    k.mouseDown(20, 20, kLeft);
    k.mouseUp(20, 20, kLeft);
    EXPECT_EQ(k.getValuePopup()->getX(), shownX) << "a press keeps a shown popup where it is";
    k.mouseExited();
    EXPECT_EQ(scene.root->getPopup(), nullptr);

    // After the exit the popup is hidden. A press shows it at once, and the release hides it
    // again.
    k.mouseDown(20, 20, kLeft);
    EXPECT_EQ(scene.root->getPopup(), k.getValuePopup()) << "shown while pressed";
    k.mouseUp(20, 20, kLeft);
    EXPECT_EQ(scene.root->getPopup(), nullptr);

    // With both host options off, neither two seconds of hover nor a press shows a popup.
    scene.instrument.clickPopups = false;
    scene.instrument.hoverPopups = false;
    k.mouseMoved(5, 5);
    later(2000);
    k.idle();
    k.mouseDown(20, 20, kLeft);
    EXPECT_EQ(scene.root->getPopup(), nullptr);
    k.mouseUp(20, 20, kLeft);
}

TEST_F(KnobTest, ThePopupGoesBesideTheKnobAwayFromTheWindowsFarSide)
{
    // The root lies 31 rows down in the window.
    image.width = 20;
    struct Case
    {
        int x, y;
        int popupX, popupY;
    };
    // The left case puts the popup 192 pixels left of the knob's x, and the above case 30 rows
    // above its y. The pairs x 490 versus 510 and window y 400 versus 411 sit on either side of
    // where the popup switches side.
    const Case cases[] = {
        {490, 100, 510, 141},           // right of it, below it
        {510, 100, 510 - 192, 141},     // left of it
        {490, 380, 510, 380 - 30},      // window y 411: above it
        {490, 369, 510, 369 + kHeight}, // window y 400: below it
    };
    for (const Case& c : cases)
    {
        AKnob& k = knob(0.5f, -1, c.x, c.y);
        // Shown directly, without hover, so that only placement is checked. It is hidden again
        // before the next knob.
        k.showValuePopup();
        ASSERT_EQ(scene.root->getPopup(), k.getValuePopup());
        EXPECT_EQ(k.getValuePopup()->getX(), c.popupX) << c.x << " " << c.y;
        EXPECT_EQ(k.getValuePopup()->getY(), c.popupY) << c.x << " " << c.y;
        k.hideValuePopup();
    }
}

TEST_F(KnobTest, ThePopupNamesBothParametersAndFollowsTheirValues)
{
    AKnob& k = knob(0.5f, kSecond);
    k.showValuePopup();
    auto* popup = dynamic_cast<AControlPopup*>(k.getValuePopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParameter(), kMain);
    EXPECT_EQ(popup->getAlternateParameter(), kSecond);
    // Marked fresh first, so that the change on the alternate parameter is the only thing that can
    // clear the flag.
    popup->setUpToDate(true);
    k.parameterChanged(kSecond, 0.1f);
    EXPECT_FALSE(popup->isUpToDate());
}

TEST_F(KnobTest, DeletingAKnobTakesItsPopupOffTheRoot)
{
    auto k = std::make_unique<AKnob>(&image, &scene.instrument, kMain, -1, true);
    scene.add(k.get(), 100, 100);
    k->showValuePopup();
    ASSERT_NE(scene.root->getPopup(), nullptr);
    // The popup is checked only after both the removal and the destruction.
    scene.root->remove(k.get());
    k.reset();
    EXPECT_EQ(scene.root->getPopup(), nullptr);
}

TEST_F(KnobTest, TheFrameFollowsTheMainValueClampedToTheStrip)
{
    struct Case
    {
        float value;
        int frame;
    };
    // Out-of-range values clamp: 7 goes to frame 63, −0.2 to 0, and NaN to frame 0 like a value of
    // 0. 0.999 × 64 = 63.9 and 1.0 × 64 = 64 both land on frame 63.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{0.0f, 0},
                          Case{0.5f, 32},
                          Case{0.999f, 63},
                          Case{1.0f, 63},
                          Case{7.0f, 63},
                          Case{-0.2f, 0},
                          Case{nan, 0}})
    {
        // Starts at 0.3, away from the expected frames, so each case's parameterChanged is what
        // sets the frame.
        AKnob& k = knob(0.3f);
        k.parameterChanged(kMain, c.value);
        EXPECT_EQ(k.getFrame(), c.frame) << c.value;
        // (110, 110) lies inside the knob placed at (100, 100), so the pixel names the frame
        // actually drawn.
        scene.paint();
        EXPECT_EQ(scene.pixel(110, 110), frameColour(c.frame)) << c.value;
    }
}

TEST_F(KnobTest, OnlyAChangedFrameMarksTheKnobDirty)
{
    AKnob& k = knob(0.5f);
    // Marked up to date so only the calls below can clear it. 0.505 × 64 = 32.3 stays on frame 32,
    // while 0.52 × 64 = 33.3 moves to frame 33.
    k.setUpToDate(true);
    k.parameterChanged(kMain, 0.505f); // still frame 32
    EXPECT_TRUE(k.isUpToDate());
    k.parameterChanged(kSecond, 0.9f);
    EXPECT_TRUE(k.isUpToDate()) << "another parameter moves no frame";
    k.parameterChanged(kMain, 0.52f);
    EXPECT_FALSE(k.isUpToDate());
}

TEST_F(KnobTest, AReversedStripCountsFramesFromItsEnd)
{
    // Set before the knob is made, so value 0 shows the strip's last frame, 63.
    image.reversed = true;
    knob(0.0f);
    scene.paint();
    EXPECT_EQ(scene.pixel(110, 110), frameColour(kFrames - 1));
}

// Each channel of `over` blended at alpha 128 over `under`, within 1.
::testing::AssertionResult isHalfBlend(uint32_t pixel, uint32_t over, uint32_t under)
{
    // Shifts 16, 8 and 0 pick red, green and blue; the top byte is not compared.
    for (int shift : {16, 8, 0})
    {
        // Weights of 128 and 127 out of 255, with +127 to round. For example, over 240 on under 0
        // gives (30720 + 127) / 255 = 120.
        const int expected =
            (static_cast<int>((over >> shift) & 0xff) * 128 + static_cast<int>((under >> shift) & 0xff) * 127 + 127)
            / 255;
        if (std::abs(static_cast<int>((pixel >> shift) & 0xff) - expected) > 1)
            return ::testing::AssertionFailure()
                   << std::hex << pixel << " is no half blend of " << over << " over " << under;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(KnobTest, AnOverlayShowsDimmedUnderTheStripAndTheStripDimmedWhileModulated)
{
    // A keyed strip whose frames have a magenta hole in the middle.
    juce::Image picture = tarn::test::stripPicture(kWidth, kHeight, frameColours(kFrames));
    // The 20 by 20 hole spans x and y 10..29 of every frame. (120, 120) on the knob at (100, 100)
    // falls inside it, and (102, 102) falls outside.
    for (int f = 0; f < kFrames; ++f)
        picture.clear({10, f * kHeight + 10, 20, 20}, juce::Colour(0xffff00ffu));
    BitmapRef keyed(new VSTGUI::CBitmap(picture));
    constexpr uint32_t kOverlay = 0xf0f0f0;
    BitmapRef overlay(new VSTGUI::CBitmap(ImageProbe::filled(kWidth, kHeight * kFrames, kOverlay)));
    KnobImage withOverlay(keyed.get(), kWidth, kHeight, kFrames, true, overlay.get());
    // Value 0 shows frame 0, whose colour the strip pixel is compared with.
    scene.instrument.values[kMain] = 0.0f;
    AKnob k(&withOverlay, &scene.instrument, kMain, -1, true);
    scene.add(&k, 100, 100);

    scene.paint();
    EXPECT_EQ(scene.pixel(102, 102), frameColour(0)) << "the strip on top";
    EXPECT_TRUE(isHalfBlend(scene.pixel(120, 120), WidgetScene::kBackground, kOverlay)) << "the hole: overlay dimmed";

    // refreshFromPlugin picks up the modulated flag. The strip pixel then becomes a half blend of
    // background and frame 0, while the hole keeps the dimmed overlay.
    scene.instrument.modulated[kMain] = true;
    k.refreshFromPlugin();
    EXPECT_TRUE(k.isModulated());
    scene.paint();
    EXPECT_TRUE(isHalfBlend(scene.pixel(102, 102), WidgetScene::kBackground, frameColour(0)))
        << "modulated: the strip is shown dimmed only";
    EXPECT_TRUE(isHalfBlend(scene.pixel(120, 120), WidgetScene::kBackground, kOverlay));

    // A one-pixel drag is enough to clear the modulated state.
    k.mouseDown(20, 20, kLeft);
    k.mouseDragged(20, 19, kLeft);
    EXPECT_FALSE(k.isModulated()) << "a drag shows the user's value";
    k.mouseUp(20, 19, kLeft);
    // Removed here because k is a local destroyed at the end of the body, before the fixture's
    // removeAll runs.
    scene.root->remove(&k);
}

TEST_F(KnobTest, TheLearnOutlineShowsInItsColourAndItsRemovalRepaintsTheParent)
{
    AKnob& k = knob(0.5f);
    scene.paint();
    // Both flags are marked up to date after a paint, so the checks below show exactly what
    // learnStateChanged dirties.
    scene.root->setUpToDate(true);
    k.setUpToDate(true);
    // State 2 draws a 0x00ff00 outline one pixel wide around the knob's 45 by 41 rect. The corners
    // at (100, 100) and (144, 140) change, while (101, 101) still shows frame 32.
    k.learnStateChanged(2.0f);
    EXPECT_FALSE(k.isUpToDate());
    EXPECT_TRUE(scene.root->AComponent::isUpToDate()) << "the panel's own flag";
    scene.paint();
    EXPECT_EQ(scene.pixel(100, 100), 0x00ff00u);
    EXPECT_EQ(scene.pixel(100 + kWidth - 1, 100 + kHeight - 1), 0x00ff00u);
    EXPECT_EQ(scene.pixel(101, 101), frameColour(32));

    k.setUpToDate(true);
    // 2.9 truncates to state 2, which is already shown, so the knob stays clean. −1 then clears
    // the outline to kNone and dirties the parent instead of the knob.
    k.learnStateChanged(2.9f);
    EXPECT_TRUE(k.isUpToDate()) << "the same state, truncated";
    k.learnStateChanged(-1.0f);
    EXPECT_FALSE(scene.root->AComponent::isUpToDate()) << "the parent repaints where the outline was";
    EXPECT_EQ(k.getLearnState(), LearnState::kNone);
    scene.paint();
    EXPECT_EQ(scene.pixel(100, 100), frameColour(32));
}

TEST_F(KnobTest, RebindMovesTheReceptorAndSetImageResizes)
{
    AKnob& k = knob(0.5f);
    // Moves the knob's one receptor from parameter 20 to 33, and both the main and active
    // parameters follow.
    k.rebind(33);
    EXPECT_EQ(scene.gui.countReceptors(kMain), 0);
    EXPECT_EQ(scene.gui.countReceptors(33), 1);
    EXPECT_EQ(k.getMainParameter(), 33);
    EXPECT_EQ(k.getActiveParameter(), 33);
    KnobImage small(strip.get(), 30, 20, kFrames, false, nullptr);
    // Set after the rebind and before setImage. Afterwards the knob is 30 by 20 and shows frame 63
    // for value 1.0 on the rebound parameter.
    scene.instrument.values[33] = 1.0f;
    k.setImage(&small);
    EXPECT_EQ(k.getWidth(), 30);
    EXPECT_EQ(k.getHeight(), 20);
    EXPECT_EQ(k.getFrame(), kFrames - 1);
}

} // namespace knob_test
