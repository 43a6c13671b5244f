// Switches and kick buttons: what a click writes in each mode, which frame
// a value shows (reversed strips, out-of-range values, the spare frame
// while disabled), the dimmed overlay, learn-mode presses, and the held
// and released frames of a kick button.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "tests/support/ui/vstgui/SolidStrip.h"
#include "tests/support/ui/widgets/WidgetScene.h"
#include "widgets/appearance/SwitchImage.h"
#include "widgets/components/IComponentOperationListener.h"
#include "widgets/controls/AKickButton.h"
#include "widgets/controls/ASwitch.h"

using tarn::test::SolidStrip;
using tarn::test::WidgetScene;

namespace switch_test {

constexpr int kParameter = 21;
constexpr int kWidth = 30;
constexpr int kFrameHeight = 40;
constexpr int kLeft = VSTGUI::kLButton;
// Frame colours in strip order. A rig takes as many as it has frames, plus one more for the spare
// frame.
const std::vector<uint32_t> kColours = {0xa00000, 0x00a000, 0x0000a0, 0xa0a000, 0x00a0a0, 0xa000a0, 0x606060};

struct Operations : IComponentOperationListener
{
    void componentOperation(int operation, int parameter) override { calls.push_back({operation, parameter}); }
    std::vector<std::pair<int, int>> calls;
};

// A switch of `frames` positions (plus a spare frame when asked) at (20, 30)
// of a scene.
struct SwitchRig
{
    // The image is told the number of positions only; the spare frame is the extra colour past
    // them and is switched on by hasDisabledFrame. The value is stored before construction because
    // the switch reads it then. The switch's last argument is true here, and the learn test shows
    // that such a switch opens the learn window when pressed in learn mode.
    SwitchRig(int frames, float value, bool spare = false)
        : strip(kWidth, kFrameHeight,
                std::vector<uint32_t>(kColours.begin(), kColours.begin() + frames + (spare ? 1 : 0))),
          image(strip.get(), kWidth, kFrameHeight, frames, false, nullptr)
    {
        image.hasDisabledFrame = spare;
        scene.instrument.values[kParameter] = value;
        widget = std::make_unique<ASwitch>(&image, &scene.instrument, kParameter, true);
        widget->setId(4);
        widget->setOperationListener(&operations);
        scene.add(widget.get(), 20, 30);
    }
    float value() { return scene.instrument.getParameter(kParameter); }
    // The colour in the middle of the switch.
    uint32_t shown()
    {
        scene.paint();
        return scene.pixel(20 + kWidth / 2, 30 + kFrameHeight / 2);
    }

    WidgetScene scene;
    SolidStrip strip;
    SwitchImage image;
    Operations operations;
    std::unique_ptr<ASwitch> widget;
};

TEST(Switch, AClickMovesToTheMiddleOfTheNextPositionOrToThePositionClicked)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int frames;
        int mode;
        float value;
        int y;
        float expected;
    };
    // Step mode finds the value's position and writes the middle of the next one, wrapping after
    // the last. With 2 positions, 0.25 (position 0) goes to 0.75. With 6 positions, 0.95 is
    // position 5 and wraps to 1/12. -3 and NaN count as position 0 and go to 1.5/6 = 0.25, and 7.0
    // clamps to position 5. Height mode picks the position from where the press lands: y 30 of 40
    // writes 0.75, y 0 writes 0.0.
    const Case cases[] = {
        {2, SwitchImage::kModeStep, 0.25f, 5, 0.75f},
        {2, SwitchImage::kModeStep, 0.75f, 5, 0.25f},
        {2, SwitchImage::kModeStep, 1.0f, 5, 0.25f},
        {6, SwitchImage::kModeStep, 0.95f, 5, 1.0f / 12.0f},
        {6, SwitchImage::kModeStep, -3.0f, 5, 0.25f},
        {6, SwitchImage::kModeStep, nan, 5, 0.25f},
        {6, SwitchImage::kModeStep, 7.0f, 5, 1.0f / 12.0f},
        {2, SwitchImage::kModeHeight, 0.0f, 30, 0.75f},
        {2, SwitchImage::kModeHeight, 0.0f, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        SwitchRig rig(c.frames, c.value);
        rig.image.mode = c.mode;
        rig.scene.instrument.clearCalls();
        // The press at window (25, 30 + y) lands at (5, y) inside the switch, which is placed at
        // (20, 30).
        EXPECT_TRUE(rig.scene.root->mouseDown(25, 30 + c.y, kLeft));
        EXPECT_NEAR(rig.value(), c.expected, 1e-6f) << c.frames << " frames at " << c.value << " y " << c.y;
        EXPECT_EQ(rig.operations.calls, (std::vector<std::pair<int, int>>{{4, kParameter}}));
        EXPECT_EQ(rig.scene.instrument.count("beginEdit") + rig.scene.instrument.count("endEdit"), 0)
            << "a click is no edit gesture";
    }
}

TEST(Switch, OtherModesChangeNothingButStillReportTheOperation)
{
    SwitchRig rig(2, 0.25f);
    // Mode 7 is neither step nor height, so the value stays as it was, yet the press is still
    // taken and reported once.
    rig.image.mode = 7;
    EXPECT_TRUE(rig.widget->mouseDown(5, 5, kLeft));
    EXPECT_EQ(rig.value(), 0.25f);
    EXPECT_EQ(rig.operations.calls.size(), 1u);
}

TEST(Switch, TheFrameShownForAValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int frames;
        bool reversed;
        float value;
        int frame;
    };
    // The value times the number of frames, truncated and clamped, gives the frame. For example,
    // 0.95 with 6 frames is 5.7, so frame 5; 0.5 gives frame 3; and 1.0 with 2 frames clamps to
    // frame 1. Negative values and NaN give frame 0, 9.0 gives the last frame, and reversing
    // mirrors all of these (NaN reversed shows frame 3 of 4).
    const Case cases[] = {{2, false, 0.25f, 0},
                          {2, false, 0.75f, 1},
                          {2, false, 1.0f, 1},
                          {6, false, 0.95f, 5},
                          {6, false, 0.5f, 3},
                          {6, true, 0.95f, 0},
                          {6, true, 0.0f, 5},
                          {4, false, -0.2f, 0},
                          {4, false, nan, 0},
                          {4, false, 9.0f, 3},
                          {4, true, nan, 3}};
    for (const Case& c : cases)
    {
        SwitchRig rig(c.frames, c.value);
        rig.image.reversed = c.reversed;
        EXPECT_EQ(rig.shown(), kColours[static_cast<size_t>(c.frame)])
            << c.frames << " " << c.reversed << " " << c.value;
    }
}

TEST(Switch, ADisabledSwitchShowsItsSpareFrameAndRefusesThePress)
{
    // With 3 positions the spare frame is kColours[3]. A disabled switch returns false for the
    // press, so it is not taken, writes nothing and reports nothing.
    SwitchRig spare(3, 0.9f, true);
    spare.widget->setEnabled(false);
    EXPECT_EQ(spare.shown(), kColours[3]);
    EXPECT_FALSE(spare.widget->mouseDown(5, 5, kLeft));
    EXPECT_EQ(spare.value(), 0.9f);
    EXPECT_TRUE(spare.operations.calls.empty());

    SwitchRig none(3, 0.9f, false);
    none.widget->setEnabled(false);
    // 0.9 times 3 is 2.7, so frame 2.
    EXPECT_EQ(none.shown(), kColours[2]) << "without a spare frame the value's frame";
}

TEST(Switch, TheOverlayShowsAtHalfStrengthUnderAKeyedStrip)
{
    // The strip's frames are magenta (keyed out) on the left half.
    juce::Image picture = tarn::test::stripPicture(kWidth, kFrameHeight, {0x00a000, 0x0000a0});
    for (int frame = 0; frame < 2; ++frame)
        picture.clear({0, frame * kFrameHeight, kWidth / 2, kFrameHeight}, juce::Colour(0xffff00ffu));
    tarn::test::BitmapRef strip(new VSTGUI::CBitmap(picture));
    SolidStrip overlay(kWidth, kFrameHeight, {0xf0f0f0, 0x000000});
    WidgetScene scene;
    // The value 0 shows frame 0, whose left half is magenta, so the overlay's 0xf0f0f0 frame shows
    // through there, mixed with the background.
    SwitchImage image(strip.get(), kWidth, kFrameHeight, 2, true, overlay.get());
    scene.instrument.values[kParameter] = 0.0f;
    ASwitch widget(&image, &scene.instrument, kParameter, false);
    scene.add(&widget, 10, 10);
    scene.paint();
    const uint32_t mixed = scene.pixel(12, 20);
    const uint32_t background = WidgetScene::kBackground;
    for (int shift : {16, 8, 0})
    {
        const int b = static_cast<int>((background >> shift) & 0xff);
        // The expected mix is about half and half: 128/255 of the background channel plus 127/255
        // of 0xf0, rounded, with a tolerance of 1.
        const int expected = (b * 128 + 0xf0 * 127 + 127) / 255;
        EXPECT_NEAR(static_cast<int>((mixed >> shift) & 0xff), expected, 1) << shift;
    }
    EXPECT_EQ(scene.pixel(10 + kWidth - 2, 20), 0x00a000u) << "the strip over the overlay";
}

TEST(Switch, ALearnModePressOpensTheLearnWindowInsteadOfEditing)
{
    SwitchRig rig(2, 0.25f);
    // With learning on, the assignable switch opens the learn window beside itself and starts
    // learning for its parameter. The value stays unchanged and no operation is reported.
    rig.scene.instrument.learning = true;
    EXPECT_TRUE(rig.widget->mouseDown(5, 5, kLeft));
    EXPECT_EQ(rig.value(), 0.25f);
    const auto opened = rig.scene.instrument.callsNamed("openLearnWindowBeside");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].target, rig.widget.get());
    EXPECT_EQ(opened[0].index, kParameter);
    EXPECT_EQ(rig.scene.instrument.callsNamed("startLearning").at(0).index, kParameter);
    EXPECT_TRUE(rig.operations.calls.empty());

    // A switch that is not assignable edits even in learn mode.
    SwitchImage image(rig.strip.get(), kWidth, kFrameHeight, 2, false, nullptr);
    // This switch is built with false as its last argument; it edits even in learn mode, so 0.25
    // steps to 0.75 on the rig's parameter.
    ASwitch plain(&image, &rig.scene.instrument, kParameter, false);
    EXPECT_TRUE(plain.mouseDown(5, 5, kLeft));
    EXPECT_EQ(rig.value(), 0.75f);
}

TEST(Switch, WithoutAnInstrumentASwitchDrawsNothingAndIgnoresPresses)
{
    WidgetScene scene;
    SolidStrip strip(kWidth, kFrameHeight, {0xa00000, 0x00a000});
    SwitchImage image(strip.get(), kWidth, kFrameHeight, 2, false, nullptr);
    // Without an instrument the size still comes from the image, but nothing is drawn at the
    // switch's centre and the press returns false.
    ASwitch widget(&image, nullptr, kParameter, true);
    scene.add(&widget, 10, 10);
    EXPECT_EQ(widget.getWidth(), kWidth);
    scene.paint();
    EXPECT_EQ(scene.pixel(20, 20), WidgetScene::kBackground);
    EXPECT_FALSE(widget.mouseDown(5, 5, kLeft));
}

TEST(Switch, ValuesFromElsewhereRepaintAndRebindingMovesTheReceptor)
{
    SwitchRig rig(2, 0.25f);
    rig.widget->setUpToDate(true);
    // The write of 0.8 through the instrument moves the switch to frame 1 and marks it. 0.9 is
    // also frame 1, so that write marks nothing.
    rig.scene.instrument.setParameter(kParameter, 0.8f);
    EXPECT_FALSE(rig.widget->isUpToDate());
    EXPECT_EQ(rig.shown(), kColours[1]);
    rig.widget->setUpToDate(true);
    rig.scene.instrument.setParameter(kParameter, 0.9f);
    EXPECT_TRUE(rig.widget->isUpToDate()) << "the frame drawn stays: nothing to repaint";

    rig.scene.instrument.values[kParameter + 1] = 0.1f;
    rig.widget->setUpToDate(true);
    // rebind reads 0.1 from the new parameter, marks the switch, and moves the receptor, so frame
    // 0 is shown.
    rig.widget->rebind(kParameter + 1);
    EXPECT_FALSE(rig.widget->isUpToDate());
    EXPECT_EQ(rig.scene.gui.countReceptors(kParameter), 0);
    EXPECT_EQ(rig.scene.gui.countReceptors(kParameter + 1), 1);
    EXPECT_EQ(rig.shown(), kColours[0]);
}

TEST(KickButton, FrameOneAtRestFrameZeroWhileHeldSwappedWhenReversed)
{
    for (bool reversed : {false, true})
    {
        SwitchRig rig(2, 0.0f);
        SwitchImage image(rig.strip.get(), kWidth, kFrameHeight, 2, false, nullptr);
        image.reversed = reversed;
        // The kick button gets its own parameter, kParameter + 5, so the rig's switch is left
        // untouched.
        AKickButton kick(&image, &rig.scene.instrument, kParameter + 5);
        rig.scene.add(&kick, 100, 100);
        const auto shown = [&] {
            rig.scene.paint();
            return rig.scene.pixel(110, 110);
        };
        // At rest the button shows frame 1 and while held it shows frame 0; reversing swaps the
        // two. A press writes 1.0 and the release writes 0.0.
        const uint32_t rest = reversed ? kColours[0] : kColours[1];
        const uint32_t held = reversed ? kColours[1] : kColours[0];
        EXPECT_EQ(shown(), rest) << reversed;
        EXPECT_TRUE(rig.scene.root->mouseDown(105, 105, kLeft));
        EXPECT_TRUE(kick.isPressed());
        EXPECT_EQ(rig.scene.instrument.getParameter(kParameter + 5), 1.0f);
        EXPECT_EQ(shown(), held) << reversed;
        EXPECT_TRUE(rig.scene.root->mouseUp(105, 105, kLeft));
        EXPECT_EQ(rig.scene.instrument.getParameter(kParameter + 5), 0.0f);
        EXPECT_EQ(shown(), rest) << reversed;
    }
}

TEST(KickButton, ALearnPressAndItsReleaseLeaveTheParameterAlone)
{
    SwitchRig rig(2, 0.0f);
    SwitchImage image(rig.strip.get(), kWidth, kFrameHeight, 2, false, nullptr);
    AKickButton kick(&image, &rig.scene.instrument, kParameter + 5);
    rig.scene.instrument.values[kParameter + 5] = 0.5f;
    rig.scene.instrument.learning = true;
    // The learn press opens the learn window and starts learning. Learning is switched off before
    // the release, but the release still writes nothing, so the stored 0.5 stays.
    EXPECT_TRUE(kick.mouseDown(3, 3, kLeft));
    EXPECT_EQ(rig.scene.instrument.count("openLearnWindowBeside"), 1);
    EXPECT_EQ(rig.scene.instrument.count("startLearning"), 1);
    rig.scene.instrument.learning = false;
    EXPECT_TRUE(kick.mouseUp(3, 3, kLeft));
    EXPECT_EQ(rig.scene.instrument.count("setParameter"), 0);
    EXPECT_EQ(rig.scene.instrument.getParameter(kParameter + 5), 0.5f);
}

} // namespace switch_test
