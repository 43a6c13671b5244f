// A property of every knob, double knob and slider: whatever the user does
// (presses with any buttons, drags, releases, wheel steps, double clicks,
// in and out of MIDI-learn mode, while values change from elsewhere and
// controls are disabled), the host hears each beginEdit matched by exactly
// one endEdit of the same index, never an endEdit without a beginEdit, and
// never a second beginEdit of a parameter whose edit is open.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/vstgui/StripPicture.h"
#include "tests/support/ui/widgets/FrozenClock.h"
#include "tests/support/ui/widgets/WidgetScene.h"
#include "widgets/appearance/KnobImage.h"
#include "widgets/appearance/SliderImage.h"
#include "widgets/knobs/ADoubleKnob.h"
#include "widgets/knobs/AKnob.h"
#include "widgets/knobs/ASlider.h"

using tarn::test::BitmapRef;
using tarn::test::WidgetScene;

namespace gesture_framing_test {

constexpr int kKnobMain = 10;
constexpr int kKnobSecond = 11;
constexpr int kCoarse = 12;
constexpr int kFine = 13;
constexpr int kSlider = 14;
constexpr int kSteppedSlider = 15;

// Replays the edit notifications; a failure names the first bad one.
::testing::AssertionResult editsAreFramed(const std::vector<tarn::test::RecordingInstrument::Call>& calls,
                                          bool mustBeClosed)
{
    std::map<int, int> open;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        const auto& call = calls[i];
        if (call.name == "beginEdit" && ++open[call.index] > 1)
            return ::testing::AssertionFailure() << "call " << i << ": a second beginEdit of " << call.index;
        if (call.name == "endEdit" && --open[call.index] < 0)
            return ::testing::AssertionFailure()
                   << "call " << i << ": endEdit of " << call.index << " without beginEdit";
    }
    if (mustBeClosed)
        for (const auto& [index, count] : open)
            if (count != 0)
                return ::testing::AssertionFailure() << "the edit of " << index << " was never ended";
    return ::testing::AssertionSuccess();
}

struct Controls
{
    Controls()
        : strip(new VSTGUI::CBitmap(tarn::test::stripPicture(40, 40, {0x102030, 0x203040, 0x304050, 0x405060}))),
          handle(new VSTGUI::CBitmap(tarn::test::ImageProbe::filled(16, 10, 0xd02020))),
          knobImage(strip.get(), 40, 40, 4, false, nullptr),
          doubleImage(strip.get(), 40, 40, 4, false, nullptr),
          sliderImage(nullptr, handle.get(), 20, 47, 18, 10, 2, 0, 37, 0, nullptr),
          steppedImage(nullptr, handle.get(), 20, 47, 18, 10, 2, 0, 37, 5, nullptr)
    {
        knobImage.doubleClickTime = 300;
        knobImage.clickSteps = true;
        knobImage.glideBack = true;
        doubleImage.doubleClickTime = 300;
        doubleImage.stepped = true;
        steppedImage.clickSteps = true;
        scene.instrument.learnable[kKnobMain] = true;
        scene.instrument.ids[kSlider] = "Slider";
        knob = std::make_unique<AKnob>(&knobImage, &scene.instrument, kKnobMain, kKnobSecond, true);
        doubleKnob = std::make_unique<ADoubleKnob>(&doubleImage, &scene.instrument, kCoarse, kFine, true);
        slider = std::make_unique<ASlider>(&sliderImage, &scene.instrument, kSlider, true);
        stepped = std::make_unique<ASlider>(&steppedImage, &scene.instrument, kSteppedSlider, true);
        scene.add(knob.get(), 20, 20);
        scene.add(doubleKnob.get(), 80, 20);
        scene.add(slider.get(), 140, 20);
        scene.add(stepped.get(), 180, 20);
    }
    ~Controls() { scene.root->removeAll(); } // before the controls go
    AComponent* control(int k)
    {
        AComponent* all[] = {knob.get(), doubleKnob.get(), slider.get(), stepped.get()};
        return all[k];
    }

    WidgetScene scene{400, 300, 31};
    BitmapRef strip;
    BitmapRef handle;
    KnobImage knobImage;
    KnobImage doubleImage;
    SliderImage sliderImage;
    SliderImage steppedImage;
    std::unique_ptr<AKnob> knob;
    std::unique_ptr<ADoubleKnob> doubleKnob;
    std::unique_ptr<ASlider> slider;
    std::unique_ptr<ASlider> stepped;
};

TEST(GestureFraming, EveryBeginEditIsMatchedByExactlyOneEndEditOfTheSameIndex)
{
    const int buttonChoices[] = {VSTGUI::kLButton,
                                 VSTGUI::kLButton | VSTGUI::kShift,
                                 VSTGUI::kRButton,
                                 VSTGUI::kLButton | VSTGUI::kAlt,
                                 VSTGUI::kRButton | VSTGUI::kShift | VSTGUI::kAlt};
    const int parameters[] = {kKnobMain, kKnobSecond, kCoarse, kFine, kSlider, kSteppedSlider};
    tarn::test::FrozenClock clock(1000);
    for (unsigned seed = 1; seed <= 150; ++seed)
    {
        Controls c;
        APanel& root = *c.scene.root;
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        // A point on a control (or, now and then, beside all of them).
        auto point = [&](int& px, int& py) {
            if (pick(8) == 0)
            {
                px = 300 + pick(90);
                py = 200 + pick(90);
                return;
            }
            AComponent* target = c.control(pick(4));
            px = target->getX() + pick(target->getWidth());
            py = target->getY() + pick(target->getHeight());
        };
        int held = 0; // the buttons of the press in progress, 0 when none
        int px = 0;
        int py = 0;
        std::ostringstream story;
        for (int step = 0; step < 120; ++step)
        {
            switch (pick(11))
            {
            case 0:
            case 1: // a press (now and then while another is held)
                if (held != 0 && pick(4) != 0)
                    break;
                point(px, py);
                held = buttonChoices[pick(5)];
                story << "down " << px << "," << py << "/" << held << "; ";
                root.mouseDown(px, py, held);
                break;
            case 2:
            case 3: // a drag
                px += pick(61) - 30;
                py += pick(61) - 30;
                story << "drag " << px << "," << py << "; ";
                root.mouseDragged(px, py, held);
                break;
            case 4: // a release
                story << "up; ";
                root.mouseUp(px, py, held);
                held = 0;
                break;
            case 5:
            { // the wheel
                int wx = 0;
                int wy = 0;
                point(wx, wy);
                const float distances[] = {-2.0f, -1.0f, 1.0f, 3.0f, 0.5f};
                story << "wheel " << wx << "," << wy << "; ";
                root.mouseWheel(wx, wy, distances[pick(5)]);
                break;
            }
            case 6: // a double click
                if (held != 0)
                    break;
                point(px, py);
                story << "double click " << px << "," << py << "; ";
                root.mouseDown(px, py, VSTGUI::kLButton);
                root.mouseUp(px, py, VSTGUI::kLButton);
                clock.advance(pick(250));
                root.mouseDown(px, py, VSTGUI::kLButton);
                held = VSTGUI::kLButton;
                break;
            case 7: // time passes: glides, hover popups
                clock.advance(pick(1500));
                root.idle();
                point(px, py);
                if (held == 0)
                    root.mouseMoved(px, py);
                break;
            case 8: // learn mode on or off
                c.scene.instrument.learning = !c.scene.instrument.learning;
                story << "learning " << c.scene.instrument.learning << "; ";
                break;
            case 9: // a control disabled or enabled (the matrix amounts)
                c.control(pick(4))->setEnabled(pick(2) == 0);
                c.scene.instrument.knobMode = pick(3);
                break;
            case 10: // a value from the host or MIDI
                c.scene.instrument.setParameter(parameters[pick(6)], static_cast<float>(pick(101)) / 100.0f);
                break;
            }
            ASSERT_TRUE(editsAreFramed(c.scene.instrument.calls, false)) << "seed " << seed << ": " << story.str();
        }
        root.mouseUp(px, py, held);
        EXPECT_TRUE(editsAreFramed(c.scene.instrument.calls, true)) << "seed " << seed << ": " << story.str();
    }
}

} // namespace gesture_framing_test
