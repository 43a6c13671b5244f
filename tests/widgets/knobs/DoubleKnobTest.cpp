// The double knob: the picture from coarse and fine, the two rings and
// their edits, the double-click reset of both, stepped snapping, MIDI learn
// of either parameter and the oscillator popup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "tests/support/ui/vstgui/SolidStrip.h"
#include "tests/support/ui/widgets/FrozenClock.h"
#include "tests/support/ui/widgets/WidgetScene.h"
#include "widgets/appearance/KnobImage.h"
#include "widgets/knobs/ADoubleKnob.h"
#include "widgets/popups/AOscFreqPopup.h"

using tarn::test::WidgetScene;

namespace double_knob_test {

constexpr int kCoarse = 30;
constexpr int kFine = 31;
constexpr int kFrames = 64;
constexpr int kLeft = VSTGUI::kLButton;
constexpr int kShift = VSTGUI::kLButton | VSTGUI::kShift;
constexpr int kRight = VSTGUI::kRButton;

// For k below 64 the shifted and plain copies of k do not overlap, so each of the 64 frames gets
// its own colour.
uint32_t frameColour(int k) { return 0x200000u | static_cast<uint32_t>(k) << 9 | static_cast<uint32_t>(k); }

class DoubleKnobTest : public ::testing::Test
{
protected:
    // The coarse parameter is given an id so the knob has a title for its popup.
    DoubleKnobTest() { scene.instrument.ids[kCoarse] = "Osc 1 Coarse"; }
    ~DoubleKnobTest() override { scene.root->removeAll(); } // before the controls go

    static std::vector<uint32_t> frameColours(int frames)
    {
        std::vector<uint32_t> colours;
        for (int k = 0; k < frames; ++k)
            colours.push_back(frameColour(k));
        return colours;
    }

    // The values are stored before the knob is built so that it reads them at construction. Each
    // call adds another knob at (100, 100), and earlier knobs stay in the scene.
    ADoubleKnob& knob(float coarse, float fine, KnobImage* picture = nullptr)
    {
        scene.instrument.values[kCoarse] = coarse;
        scene.instrument.values[kFine] = fine;
        knobs.push_back(std::make_unique<ADoubleKnob>(
            picture != nullptr ? picture : &image, &scene.instrument, kCoarse, kFine, true));
        // A 40 by 40 knob placed here has its centre at the pixel (120, 120) that the tests probe.
        scene.add(knobs.back().get(), 100, 100);
        return *knobs.back();
    }
    float value(int index) { return scene.instrument.values[index]; }
    // The indices of the calls with this name, in the order they were made.
    std::vector<int> edits(const char* name)
    {
        std::vector<int> indices;
        for (const auto& call : scene.instrument.callsNamed(name))
            indices.push_back(call.index);
        return indices;
    }

    // The clock is frozen, so the time between clicks changes only through clock.advance.
    tarn::test::FrozenClock clock{5000};
    WidgetScene scene{1016, 712, 31};
    tarn::test::SolidStrip strip{40, 40, frameColours(kFrames)};
    KnobImage image{strip.get(), 40, 40, kFrames, false, nullptr};
    std::vector<std::unique_ptr<ADoubleKnob>> knobs;
};

TEST_F(DoubleKnobTest, TheFrameComesFromCoarseAndFineToTheNearestHalfAwayFromZero)
{
    struct Case
    {
        float coarse, fine;
        int frame;
    };
    // The cases fit a position of coarse + (fine − 0.5) × 0.08, multiplied by 63 frames. That
    // position is clamped to 0 in the fourth case and to 63 in the last.
    const Case cases[] = {
        {0.5f, 1.0f, 34}, // 63 x 0.54 = 34.02
        {0.5f, 0.5f, 32}, // 31.5 goes up
        {0.5f, 0.0f, 29}, // 63 x 0.46 = 28.98
        {0.0f, 0.0f, 0},  // below the strip
        {1.0f, 1.0f, 63}, // beyond it
    };
    for (const Case& c : cases)
    {
        // The knob is built with fine at 0.5, so the frame it shows must follow the later
        // parameter change.
        ADoubleKnob& k = knob(c.coarse, 0.5f);
        scene.instrument.setParameter(kFine, c.fine);
        EXPECT_EQ(k.getFrame(), c.frame) << c.coarse << " " << c.fine;
        scene.paint();
        EXPECT_EQ(scene.pixel(120, 120), frameColour(c.frame)) << c.coarse << " " << c.fine;
    }
}

// At construction the fine value 1.0 is ignored, so 63 × 0.5 = 31.5 rounds up to 32.
TEST_F(DoubleKnobTest, TheFirstFrameComesFromTheCoarseValueAlone) { EXPECT_EQ(knob(0.5f, 1.0f).getFrame(), 32); }

TEST_F(DoubleKnobTest, APlainDragEditsTheCoarseRingAndShiftOrTheRightButtonTheFine)
{
    struct Case
    {
        int buttons;
        int edited;
    };
    for (const Case& c : {Case{kLeft, kCoarse}, Case{kShift, kFine}, Case{kRight, kFine}})
    {
        scene.instrument.clearCalls();
        ADoubleKnob& k = knob(0.25f, 0.25f);
        k.mouseDown(20, 20, c.buttons);
        k.mouseDragged(20, -44, c.buttons); // 64 up: half the range at 128 pixels for both rings
        k.mouseUp(20, -44, c.buttons);
        EXPECT_FLOAT_EQ(value(c.edited), 0.75f) << c.buttons;
        EXPECT_FLOAT_EQ(value(c.edited == kCoarse ? kFine : kCoarse), 0.25f) << c.buttons;
        // Only the dragged ring opens and closes an edit.
        EXPECT_EQ(edits("beginEdit"), std::vector<int>{c.edited});
        EXPECT_EQ(edits("endEdit"), std::vector<int>{c.edited});
    }
}

TEST_F(DoubleKnobTest, TheWheelEditsTheRingLastChangedFramedByItsOwnParameter)
{
    ADoubleKnob& k = knob(0.5f, 0.5f);
    // Changing fine from the host makes the fine ring the one last changed.
    scene.instrument.setParameter(kFine, 0.5f);
    EXPECT_EQ(k.getRing(), ADoubleKnob::kFineRing);
    scene.instrument.clearCalls();
    // One wheel step moves the value by 1/16: 0.5 + 0.0625 = 0.5625.
    k.mouseWheel(5, 5, 1.0f);
    EXPECT_FLOAT_EQ(value(kFine), 0.5625f);
    EXPECT_FLOAT_EQ(value(kCoarse), 0.5f);
    EXPECT_EQ(edits("beginEdit"), std::vector<int>{kFine});
    EXPECT_EQ(edits("endEdit"), std::vector<int>{kFine});

    scene.instrument.setParameter(kCoarse, 0.5f);
    EXPECT_EQ(k.getRing(), ADoubleKnob::kCoarseRing);
    k.mouseWheel(5, 5, -1.0f);
    EXPECT_FLOAT_EQ(value(kCoarse), 0.4375f);
}

TEST_F(DoubleKnobTest, AChangeFromElsewhereDuringADragKeepsTheDraggedRing)
{
    ADoubleKnob& k = knob(0.5f, 0.5f);
    k.mouseDown(20, 20, kShift);
    scene.instrument.setParameter(kCoarse, 0.1f); // automation
    // Shift chose the fine ring at the press. A drag of 16 pixels up adds 16/128 to fine, so 0.5
    // becomes 0.625, and the coarse automation is left as it is.
    k.mouseDragged(20, 4, kShift);
    EXPECT_FLOAT_EQ(value(kFine), 0.625f);
    EXPECT_FLOAT_EQ(value(kCoarse), 0.1f);
    k.mouseUp(20, 4, kShift);
    EXPECT_EQ(edits("endEdit"), std::vector<int>{kFine});
}

TEST_F(DoubleKnobTest, ADoubleClickResetsBothRingsWithinTheirOwnEdits)
{
    image.doubleClickTime = 500;
    image.defaultValue = 0.5f;
    ADoubleKnob& k = knob(0.2f, 0.9f);
    k.mouseDown(20, 20, kLeft);
    k.mouseUp(20, 20, kLeft);
    scene.instrument.clearCalls();
    // A gap of 300 ms is within the 500 ms double-click time.
    clock.advance(300);
    k.mouseDown(20, 20, kLeft);
    k.mouseUp(20, 20, kLeft);
    EXPECT_EQ(value(kCoarse), 0.5f);
    EXPECT_EQ(value(kFine), 0.5f);
    // The second press and the reset produce two coarse edits and one fine edit, each one closed.
    EXPECT_EQ(edits("beginEdit"), (std::vector<int>{kCoarse, kFine, kCoarse}));
    EXPECT_EQ(edits("endEdit"), (std::vector<int>{kCoarse, kFine, kCoarse}));
}

TEST_F(DoubleKnobTest, ASteppedPictureSnapsValuesToItsFrames)
{
    tarn::test::SolidStrip five(40, 40, frameColours(5));
    KnobImage stepped(five.get(), 40, 40, 5, false, nullptr);
    stepped.stepped = true;
    ADoubleKnob& k = knob(0.0f, 0.5f, &stepped);
    // With five frames the steps are 0, 0.25, 0.5, 0.75 and 1, so 0.6 snaps to 0.5.
    k.setValue(0.6f);
    EXPECT_FLOAT_EQ(value(kCoarse), 0.5f);
    k.setValue(1.0f);
    EXPECT_FLOAT_EQ(value(kCoarse), 1.0f);

    tarn::test::SolidStrip one(40, 40, frameColours(1));
    KnobImage single(one.get(), 40, 40, 1, false, nullptr);
    single.stepped = true;
    ADoubleKnob& lone = knob(0.0f, 0.5f, &single);
    // A single frame gives no steps, so the value is kept as set.
    lone.setValue(0.6f);
    EXPECT_FLOAT_EQ(value(kCoarse), 0.6f) << "one frame: nothing to snap to";
    EXPECT_EQ(lone.getFrame(), 0);
}

TEST_F(DoubleKnobTest, InLearnModeShiftOrTheRightButtonLearnsTheFineParameter)
{
    scene.instrument.learning = true;
    ADoubleKnob& k = knob(0.5f, 0.5f);
    struct Case
    {
        int buttons;
        int target;
    };
    for (const Case& c : {Case{kLeft, kCoarse}, Case{kShift, kFine}, Case{kRight, kFine}})
    {
        scene.instrument.clearCalls();
        k.mouseDown(20, 20, c.buttons);
        k.mouseUp(20, 20, c.buttons);
        // Learning starts on the parameter the buttons choose, and no edit is opened or closed.
        EXPECT_EQ(edits("startLearning"), std::vector<int>{c.target});
        EXPECT_TRUE(edits("beginEdit").empty());
        EXPECT_TRUE(edits("endEdit").empty());
    }
}

TEST_F(DoubleKnobTest, TheOscillatorPopupIsTitledByTheCoarseIdCutTo31Characters)
{
    scene.instrument.ids[kCoarse] = std::string(40, 'x');
    ADoubleKnob& k = knob(0.5f, 0.5f);
    EXPECT_EQ(k.getTitle(), std::string(31, 'x'));
    auto* popup = dynamic_cast<AOscFreqPopup*>(k.getValuePopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getTitle(), std::string(31, 'x'));
    k.mouseDown(20, 20, kLeft);
    EXPECT_EQ(scene.root->getPopup(), popup);
    // The knob is placed at x 100 and is 40 wide, so its right edge is 140.
    EXPECT_EQ(popup->getX(), 140) << "right of the knob";
    // Marking the popup up to date lets the drag show that it asks for a redraw.
    popup->setUpToDate(true);
    k.mouseDragged(20, 10, kLeft);
    EXPECT_FALSE(popup->isUpToDate()) << "the popup follows the value";
    k.mouseUp(20, 10, kLeft);
    // The release closes the popup.
    EXPECT_EQ(scene.root->getPopup(), nullptr);
}

} // namespace double_knob_test
