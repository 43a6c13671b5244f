// The slider: handle positions continuous and stepped, relative drags and
// their travels, click steps towards the pointer, the wheel, the value
// popup, MIDI-learn presses, and the handle, ghost and outline it draws.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/vstgui/StripPicture.h"
#include "tests/support/ui/widgets/FrozenClock.h"
#include "tests/support/ui/widgets/RecordingOperations.h"
#include "tests/support/ui/widgets/WidgetScene.h"
#include "widgets/appearance/SliderImage.h"
#include "widgets/knobs/AControlPopup.h"
#include "widgets/knobs/ASlider.h"

using tarn::test::BitmapRef;
using tarn::test::ImageProbe;
using tarn::test::WidgetScene;

namespace slider_test {

constexpr int kParameter = 40;
constexpr int kLeft = VSTGUI::kLButton;
constexpr int kShift = VSTGUI::kLButton | VSTGUI::kShift;
constexpr int kRight = VSTGUI::kRButton;
// Solid colours of the handle and track bitmaps, so a painted pixel tells which of the two lies
// there.
constexpr uint32_t kHandle = 0xd02020;
constexpr uint32_t kTrack = 0x20d020;

class SliderTest : public ::testing::Test
{
protected:
    // The 16 by 10 handle and the 30 by 60 track are made once and shared by every picture() call.
    SliderTest()
        : handle(new VSTGUI::CBitmap(ImageProbe::filled(16, 10, kHandle))),
          track(new VSTGUI::CBitmap(ImageProbe::filled(30, 60, kTrack)))
    {
        // Id text is what lets a slider show a value popup; one test clears it to stop the popup.
        scene.instrument.ids[kParameter] = "Voices";
    }
    ~SliderTest() override { scene.root->removeAll(); } // before the controls go

    // A slider 20 x 47 whose 16 x 10 handle travels 37 pixels.
    SliderImage picture(int steps, VSTGUI::CBitmap* background = nullptr, VSTGUI::CBitmap* ghost = nullptr)
    {
        // Steps 0 means continuous. The drawing tests put the handle's 16 pixels at x 2..17 and
        // its top row at the position, which runs from 37 at value 0 to 0 at value 1, since 37 =
        // 47 − 10.
        return SliderImage(background, handle.get(), 20, 47, 18, 10, 2, 0, 37, steps, ghost);
    }
    ASlider& slider(SliderImage& image, float value, int x = 100, int y = 100)
    {
        // Seeded before construction, so the slider starts at this value.
        scene.instrument.values[kParameter] = value;
        sliders.push_back(std::make_unique<ASlider>(&image, &scene.instrument, kParameter, true));
        scene.add(sliders.back().get(), x, y);
        return *sliders.back();
    }
    float value() { return scene.instrument.values[kParameter]; }
    int count(const char* name) const { return scene.instrument.count(name); }
    // Presses at (10, 20), moves by (dx, dy) in one step and releases. Vertical sliders read dy,
    // horizontal ones dx.
    static void drag(ASlider& s, int dx, int dy, int buttons = kLeft)
    {
        s.mouseDown(10, 20, buttons);
        s.mouseDragged(10 + dx, 20 + dy, buttons);
        s.mouseUp(10 + dx, 20 + dy, buttons);
    }

    tarn::test::FrozenClock clock{5000};
    WidgetScene scene{1016, 712, 31};
    BitmapRef handle;
    BitmapRef track;
    std::vector<std::unique_ptr<ASlider>> sliders;
};

TEST_F(SliderTest, HandlePositionsContinuousAndStepped)
{
    SliderImage five = picture(5);
    SliderImage continuous = picture(0);
    SliderImage one = picture(1);
    ASlider& s5 = slider(five, 0.0f);
    ASlider& s0 = slider(continuous, 0.0f);
    ASlider& s1 = slider(one, 0.0f);
    struct Case
    {
        float value;
        int stepped;
        int continuous;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Continuous positions are 37 × (1 − v) with the fraction dropped: 0.2 gives 29.6, so 29. Five
    // steps allow only 37, 27, 18, 9 and 0. Values above 1 go to 0, while values below 0 and NaN
    // go to 37.
    const Case cases[] = {{0.0f, 37, 37},
                          {0.2f, 27, 29},
                          {0.4f, 18, 22},
                          {0.6f, 9, 14},
                          {0.8f, 0, 7},
                          {1.0f, 0, 0},
                          {1.5f, 0, 0},
                          {-1.0f, 37, 37},
                          {nan, 37, 37}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(s5.positionFor(c.value), c.stepped) << c.value;
        EXPECT_EQ(s0.positionFor(c.value), c.continuous) << c.value;
        EXPECT_EQ(s1.positionFor(c.value), 37) << "a single step divides by nothing: " << c.value;
    }
}

TEST_F(SliderTest, DragsAreRelativeAndTheirTravelDependsOnSteps)
{
    SliderImage five = picture(5);
    SliderImage continuous = picture(0);
    struct Case
    {
        const char* what;
        SliderImage* image;
        float start;
        int dy;
        int buttons;
        float expected;
    };
    // On five steps, 47 pixels (the slider's height) cover the whole range with or without shift.
    // On a continuous slider, 64 up from 0.5 gives 1.0 at 128 pixels per range; with shift or the
    // right button it gives 0.5 + 64 / 2000 = 0.532, and 32 down gives 0.25.
    const Case cases[] = {
        {"five steps: the height covers the range", &five, 0.0f, -47, kLeft, 1.0f},
        {"five steps with shift: the same", &five, 0.0f, -47, kShift, 1.0f},
        {"continuous: 128 pixels", &continuous, 0.5f, -64, kLeft, 1.0f},
        {"continuous with shift: 2000 pixels", &continuous, 0.5f, -64, kShift, 0.532f},
        {"continuous with the right button", &continuous, 0.5f, -64, kRight, 0.532f},
        {"downwards", &continuous, 0.5f, 32, kLeft, 0.25f},
    };
    for (const Case& c : cases)
    {
        ASlider& s = slider(*c.image, c.start);
        // Pressed away from the handle, to show that the press alone does not move it.
        s.mouseDown(10, 40, c.buttons);
        EXPECT_EQ(value(), c.start) << c.what << ": the handle does not jump to the pointer";
        s.mouseDragged(10, 40 + c.dy, c.buttons);
        EXPECT_NEAR(value(), c.expected, 1e-6) << c.what;
        s.mouseUp(10, 40 + c.dy, c.buttons);
    }
}

TEST_F(SliderTest, AHorizontalSliderDragsRightwardsAndDrawsItsHandleFromTheRight)
{
    SliderImage image = picture(0);
    // The width and height change to 60 by 10, but the travel stays 37.
    image.horizontal = true;
    image.width = 60;
    image.height = 10;
    ASlider& s = slider(image, 0.5f);
    // 32 right from 0.5 gives 0.75; the 50 down is ignored. The position is 37 × 0.25 = 9.25, so
    // 9. The handle rect starts at x 37 − 9 = 28 and is 18 by 10.
    drag(s, 32, 50);
    EXPECT_FLOAT_EQ(value(), 0.75f) << "only x counts";
    EXPECT_EQ(s.getHandlePosition(), 9);
    EXPECT_EQ(s.handleRect(0, 0), VSTGUI::CRect(28, 0, 46, 10));
    scene.paint();
    // (128, 105) is the handle's left column, and (127, 105) is the background just left of it.
    EXPECT_EQ(scene.pixel(100 + 28, 105), kHandle);
    EXPECT_EQ(scene.pixel(100 + 27, 105), WidgetScene::kBackground);
}

TEST_F(SliderTest, AClickStepsTowardsThePointerAndWraps)
{
    // Five steps move by 0.2, two steps by 0.5, and a continuous slider by 1/16. Stepped clicks
    // wrap at both ends.
    SliderImage five = picture(5);
    SliderImage two = picture(2);
    SliderImage continuous = picture(0);
    SliderImage horizontal = picture(5);
    horizontal.horizontal = true;
    for (SliderImage* image : {&five, &two, &continuous, &horizontal})
        image->clickSteps = true;
    struct Case
    {
        const char* what;
        SliderImage* image;
        float start;
        int x, y;
        float expected;
    };
    // At 0.5 the five-step handle sits at 18 (its x is 37 - 18 = 19 when horizontal).
    const Case cases[] = {
        {"below the handle: down", &five, 0.5f, 10, 30, 0.3f},
        {"above it: up", &five, 0.5f, 10, 5, 0.7f},
        {"up from the top wraps to 0", &five, 0.8f, 10, 0, 0.0f},
        {"down from 0 wraps to 1", &five, 0.1f, 10, 46, 1.0f},
        {"two steps always go up", &two, 0.0f, 10, 46, 0.5f},
        {"continuous: one wheel notch up", &continuous, 0.5f, 10, 46, 0.5625f},
        {"horizontal, left of the handle: down", &horizontal, 0.5f, 5, 5, 0.3f},
        {"horizontal, right of it: up", &horizontal, 0.5f, 30, 5, 0.7f},
    };
    // Pressed and released on one point, so no drag happens and the click step alone decides the
    // value.
    for (const Case& c : cases)
    {
        ASlider& s = slider(*c.image, c.start);
        s.mouseDown(c.x, c.y, kLeft);
        s.mouseUp(c.x, c.y, kLeft);
        EXPECT_NEAR(value(), c.expected, 1e-6) << c.what;
    }
    // A one-pixel drag on five steps moves 1/47 of the range, and nothing rounds it to a step.
    ASlider& dragged = slider(five, 0.5f);
    drag(dragged, 0, -1);
    EXPECT_NEAR(value(), 0.5f + 1.0f / 47, 1e-6) << "a drag does not step";
}

TEST_F(SliderTest, TheWheelStepsOneStepOrASixteenthClampedAndFramed)
{
    SliderImage five = picture(5);
    SliderImage continuous = picture(0);
    struct Case
    {
        SliderImage* image;
        float start;
        float distance;
        float expected;
    };
    // 0.1 plus one step of 0.2 gives 0.3, while 0.9 plus 0.2 clamps to 1 rather than wrapping as a
    // click would. On a continuous slider, −2 notches gives 0.5 − 2/16 = 0.375, and 0.02 − 1/16
    // clamps to 0.
    const Case cases[] = {{&five, 0.1f, 1.0f, 0.3f},
                          {&five, 0.9f, 1.0f, 1.0f},
                          {&continuous, 0.5f, -2.0f, 0.375f},
                          {&continuous, 0.02f, -1.0f, 0.0f}};
    for (const Case& c : cases)
    {
        // Cleared per case, so each case counts only its own wheel's begin and end.
        scene.instrument.clearCalls();
        ASlider& s = slider(*c.image, c.start);
        EXPECT_TRUE(s.mouseWheel(5, 5, c.distance));
        EXPECT_NEAR(value(), c.expected, 1e-6) << c.start << " " << c.distance;
        EXPECT_EQ(count("beginEdit"), 1);
        EXPECT_EQ(count("endEdit"), 1);
    }
    ASlider& disabled = slider(five, 0.5f);
    disabled.setEnabled(false);
    scene.instrument.clearCalls();
    EXPECT_FALSE(disabled.mouseWheel(5, 5, 1.0f));
    EXPECT_TRUE(scene.instrument.calls.empty());
}

TEST_F(SliderTest, SettingTheValueItHasSendsNothing)
{
    SliderImage continuous = picture(0);
    ASlider& s = slider(continuous, 0.25f);
    scene.instrument.clearCalls();
    // 0.25 is what the slider already holds, so no setParameter goes out. 0.5 sends one and moves
    // the handle to 37 × 0.5 = 18.5, which drops to 18.
    s.setValue(0.25f);
    EXPECT_EQ(count("setParameter"), 0);
    s.setValue(0.5f);
    EXPECT_EQ(count("setParameter"), 1);
    EXPECT_EQ(s.getHandlePosition(), 18);
}

TEST_F(SliderTest, APopupOnlyForAParameterWithAnIdText)
{
    SliderImage continuous = picture(0);
    ASlider& named = slider(continuous, 0.5f);
    named.mouseMoved(5, 5);
    // 1001 ms of hover passes the more-than-a-second delay. The popup lands at x 120, the slider's
    // x of 100 plus its 20-pixel width.
    clock.advance(1001);
    named.idle();
    ASSERT_NE(named.getValuePopup(), nullptr);
    EXPECT_EQ(scene.root->getPopup(), named.getValuePopup());
    EXPECT_EQ(named.getValuePopup()->getParameter(), kParameter);
    EXPECT_EQ(named.getValuePopup()->getAlternateParameter(), AControlPopup::kNoAlternate);
    EXPECT_EQ(named.getValuePopup()->getX(), 120);
    named.mouseExited();
    EXPECT_EQ(scene.root->getPopup(), nullptr);

    // With the id text emptied, even a press shows no popup.
    scene.instrument.ids[kParameter] = "";
    named.mouseDown(10, 10, kLeft);
    EXPECT_EQ(scene.root->getPopup(), nullptr) << "no id text, no popup";
    named.mouseUp(10, 10, kLeft);
}

TEST_F(SliderTest, APressTakenByMidiLearnEditsNothingAndItsReleaseEndsNothing)
{
    tarn::test::RecordingOperations operations;
    SliderImage five = picture(5);
    five.clickSteps = true;
    // Learning is on and clickSteps is set. The press opens the learn window beside the slider and
    // starts learning, with no edit, no click step and no listener call.
    scene.instrument.learning = true;
    ASlider& s = slider(five, 0.5f);
    s.setOperationListener(&operations);
    scene.instrument.clearCalls();
    s.mouseDown(10, 10, kLeft);
    s.mouseUp(10, 10, kLeft);
    ASSERT_EQ(scene.instrument.callsNamed("startLearning").size(), 1u);
    EXPECT_EQ(scene.instrument.callsNamed("openLearnWindowBeside").at(0).target, &s);
    EXPECT_EQ(count("beginEdit") + count("endEdit") + count("setParameter"), 0);
    EXPECT_TRUE(operations.calls.empty());

    // With learning off, the same click is an ordinary edit: one begin and end pair, and one
    // listener call with id 9 and the parameter.
    scene.instrument.learning = false;
    s.setId(9);
    s.mouseDown(10, 10, kLeft);
    s.mouseUp(10, 10, kLeft);
    EXPECT_EQ(count("beginEdit"), 1);
    EXPECT_EQ(count("endEdit"), 1);
    ASSERT_EQ(operations.calls.size(), 1u);
    EXPECT_EQ(operations.calls[0], std::make_pair(9, kParameter));
}

TEST_F(SliderTest, TheHandleDrawsAtItsPositionOverTheBackgroundPicture)
{
    // Value 1 puts the handle at the top, so x 102..117 and y 100..109 show it. x 118 and y 110
    // show the 30 by 60 track behind it.
    SliderImage image = picture(0, track.get());
    ASlider& s = slider(image, 1.0f);
    scene.paint();
    EXPECT_EQ(scene.pixel(100 + 2, 100), kHandle);
    EXPECT_EQ(scene.pixel(100 + 17, 109), kHandle);
    EXPECT_EQ(scene.pixel(100 + 18, 105), kTrack) << "right of the handle";
    EXPECT_EQ(scene.pixel(100 + 5, 110), kTrack) << "below it";
    // At value 0 the handle drops to position 37, so (105, 137) shows the handle and the top row
    // shows track.
    s.setValue(0.0f);
    scene.paint();
    EXPECT_EQ(scene.pixel(100 + 5, 100 + 37), kHandle);
    EXPECT_EQ(scene.pixel(100 + 5, 100), kTrack);
}

TEST_F(SliderTest, AGhostShowsDimmedUnderTheHandleAndTheHandleDimmedWhileModulated)
{
    constexpr uint32_t kGhost = 0xf0f0f0;
    BitmapRef ghost(new VSTGUI::CBitmap(ImageProbe::filled(16, 10, kGhost)));
    // A ghost bitmap the size of the handle, and no background picture.
    SliderImage image = picture(0, nullptr, ghost.get());
    ASlider& s = slider(image, 1.0f);
    scene.paint();
    EXPECT_EQ(scene.pixel(105, 105), kHandle);
    scene.instrument.modulated[kParameter] = true;
    s.refreshFromPlugin();
    scene.paint();
    // While modulated, the handle pixel is a mix: it matches neither the handle, the background
    // nor the ghost colour.
    const uint32_t dimmed = scene.pixel(105, 105);
    EXPECT_NE(dimmed, kHandle);
    EXPECT_NE(dimmed, WidgetScene::kBackground);
    EXPECT_NE(dimmed, kGhost);
    EXPECT_EQ(scene.pixel(105, 115), WidgetScene::kBackground) << "the panel shows through without a background";
}

TEST_F(SliderTest, TheLearnOutlineAndAChangedPositionOnlyMarkDirty)
{
    SliderImage continuous = picture(0);
    ASlider& s = slider(continuous, 0.5f);
    s.setUpToDate(true);
    // 0.501 gives 37 × 0.499 = 18.46, the same pixel 18 as 0.5, so nothing is dirtied. 0.6 gives
    // 14.8, so 14, which does dirty it.
    s.parameterChanged(kParameter, 0.501f);
    EXPECT_TRUE(s.isUpToDate()) << "the same pixel";
    s.parameterChanged(kParameter, 0.6f);
    EXPECT_FALSE(s.isUpToDate());
    // State 3 draws a 0x0000ff outline on the slider's 20 by 47 edge, with corners at (100, 100)
    // and (119, 146).
    s.learnStateChanged(3.0f);
    scene.paint();
    EXPECT_EQ(scene.pixel(100, 100), 0x0000ffu);
    EXPECT_EQ(scene.pixel(119, 146), 0x0000ffu);
    // The root is flagged clean so that the −1 below is what dirties it, to repaint where the
    // outline was.
    scene.root->setUpToDate(true);
    s.learnStateChanged(-1.0f);
    EXPECT_FALSE(scene.root->AComponent::isUpToDate());
}

TEST_F(SliderTest, DeletingASliderTakesItsPopupOffTheRoot)
{
    SliderImage continuous = picture(0);
    auto s = std::make_unique<ASlider>(&continuous, &scene.instrument, kParameter, true);
    scene.add(s.get(), 100, 100);
    s->showValuePopup();
    ASSERT_NE(scene.root->getPopup(), nullptr);
    // The popup is checked only after both the removal and the destruction.
    scene.root->remove(s.get());
    s.reset();
    EXPECT_EQ(scene.root->getPopup(), nullptr);
}

} // namespace slider_test
