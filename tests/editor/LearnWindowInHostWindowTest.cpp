// MIDI learn as a user meets it: the built plug-ins in the test host's X11
// window, driven with XTest. Learn mode on, a click on a knob of the closed
// panel opens its learn window, a controller from the host assigns it, the
// window's range sliders are dragged, and a click on the next knob replaces
// the window. The AddressSanitizer build runs these too, where a value that
// reaches a slider of a deleted window shows.
#include <gtest/gtest.h>

#include <cstdint>

#include "plugin/params/ParamId.h"
#include "tests/support/ui/editor/PanelGestures.h"
#include "tests/support/ui/window/HostWindowTest.h"
#include "uidata/layout/ClosedPanelLayout.h"
#include "uidata/pictures/MidiLearnPictures.h"
#include "widgets/knobs/ASlider.h"
#include "widgets/learn/AMidiLearnPanel.h"
#include "widgets/learn/AMidiLearnWindow.h"

namespace {

using tarn::MidiLearnPictures;

constexpr int kBarHeight = 31;
// The bar's Learn button, in window coordinates.
constexpr int kLearnX = 944;
constexpr int kLearnY = 12;
constexpr int kWindowWidth = AMidiLearnPanel::kWidth + AMidiLearnWindow::kExtraWidth;
constexpr int kWindowHeight = AMidiLearnPanel::kHeight + AMidiLearnWindow::kExtraHeight;

// The closed panel's control of `parameter`, in window coordinates.
VSTGUI::CRect controlOf(int parameter)
{
    for (const tarn::PanelControlRow& row : tarn::kClosedPanelRows)
        if (row.parameter == parameter)
        {
            VSTGUI::CRect rect = tarn::test::PanelGestures::rowRect(row);
            rect.offset(0, kBarHeight);
            return rect;
        }
    ADD_FAILURE() << "no control for parameter " << parameter;
    return {};
}

struct Point
{
    int x, y;
};

Point centreOf(const VSTGUI::CRect& rect)
{
    return {static_cast<int>(rect.left + rect.right) / 2, static_cast<int>(rect.top + rect.bottom) / 2};
}

// The middle of the upper-bound slider of the learn window that a click on
// a knob of the panel's right half, below its top rows, opens: on the
// knob's left and above it.
Point highSliderBeside(const VSTGUI::CRect& knob)
{
    const int left = static_cast<int>(knob.left) - kWindowWidth;
    const int top = static_cast<int>(knob.top) - kWindowHeight;
    const int* slider = MidiLearnPictures::kHighSlider;
    return {left + MidiLearnPictures::kPanelX + slider[0] + slider[2] / 2,
            top + MidiLearnPictures::kPanelY + slider[1] + slider[3] / 2};
}

class MidiLearnEditorInHostWindow : public tarn::test::HostWindowTest
{
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            open(10);
    }
    void clickAt(Point p)
    {
        window->click(p.x, p.y);
        idles(3);
    }
    void sendController(uint8_t number, uint8_t value)
    {
        plugin->sendMidi({{0, {0xB0, number, value}}});
        // The first block takes the event; the glide lands within 1.2 s.
        render(100 * kBlock);
        idles(2);
    }
    // Drags the upper-bound slider at `p` down by `pixels`.
    void lowerHighSlider(Point p, int pixels) { drag(p.x, p.y, p.x, p.y + pixels); }
};

TEST_P(MidiLearnEditorInHostWindow, EachLearnWindowsRangeReachesOnlyItsOwnAssignment)
{
    constexpr uint8_t kCutoffController = 20;
    constexpr int kCutoffDrop = 51; // pixels: the upper bound 1 - 51/128
    const VSTGUI::CRect cutoff = controlOf(tarn::param::CUT_OFF);
    const VSTGUI::CRect emphasis = controlOf(tarn::param::EMPHASIS);

    clickAt({kLearnX, kLearnY});
    clickAt(centreOf(cutoff)); // learn window 1
    sendController(kCutoffController, 64);
    lowerHighSlider(highSliderBeside(cutoff), kCutoffDrop);
    save(window->grab(), "learn-window-cutoff");

    clickAt(centreOf(emphasis)); // window 1 goes, window 2 opens
    // Every value of window 2's sliders goes past the registry that held
    // window 1's sliders.
    lowerHighSlider(highSliderBeside(emphasis), 20);
    save(window->grab(), "learn-window-emphasis");
    clickAt({kLearnX, kLearnY}); // learn mode off

    // The cutoff's assignment kept the range its own window gave it.
    sendController(kCutoffController, 127);
    EXPECT_NEAR(plugin->getParameter(tarn::param::CUT_OFF), 1.0f - kCutoffDrop / ASlider::kNormalTravel, 2e-3f);
    sendController(kCutoffController, 0);
    EXPECT_NEAR(plugin->getParameter(tarn::param::CUT_OFF), 0.0f, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(Hosts, MidiLearnEditorInHostWindow, ::testing::ValuesIn(tarn::test::hostSetups()),
                         tarn::test::hostSetupName);

} // namespace
