// The motion-curve editors in the built plug-ins' editors, through the test
// host in a real X11 window with XTest input, on the open control panel:
// the overview opens the curve editor window, a free-drawing drag changes
// the host's chunk only inside track 0's curve (also when the pointer leaves
// the window), Ctrl+Z and Ctrl+Y (from the window's keyboard and from the
// host) take the stroke back out of the chunk and put it in again while the
// editor is shown, the close box hides the window; and a whole motion recording
// (the bar's record button, a held note, the host moving the cutoff, the
// release) ends with the track reading, its destination set and its loop end
// marked in the editor. A host that keeps those keys for itself: the curve
// editor takes the keyboard when clicked into and gives it back when it
// closes, without and with a window manager. Needs a display (Xvfb);
// skipped without.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "plugin/params/PresetRecord.h"
#include "tests/support/ui/window/HostWindowTest.h"
#include "uidata/pictures/CurveEditorWindowLayout.h"

#include <X11/keysym.h>

using L = tarn::CurveEditorWindowLayout;

namespace curve_editor_in_host_window_test {

constexpr int kBarHeight = 31;
constexpr int kCutOff = 26;
// The open control panel's fold band (page 0 to page 1), the overview's
// middle, the close box's middle and the bar's record button, in window
// coordinates.
constexpr int kFoldX = 500;
constexpr int kFoldY = kBarHeight + 160;
constexpr int kOverviewX = 131 + 68;
constexpr int kOverviewY = kBarHeight + 14 + 48;
constexpr int kCloseX = L::kPanelX + L::kCloseX + L::kCloseSize / 2;
constexpr int kCloseY = kBarHeight + L::kPanelY + L::kCloseY + L::kCloseSize / 2;
constexpr int kRecordX = 761;
constexpr int kRecordY = 12;
// The curve editor window (448 x 238) and its big editor in the host window.
constexpr int kWindowLeft = L::kPanelX;
constexpr int kWindowTop = kBarHeight + L::kPanelY;
constexpr int kWindowWidth = 448;
constexpr int kWindowHeight = 238;
constexpr int kEditorLeft = kWindowLeft + L::kEditorX;
constexpr int kEditorTop = kWindowTop + L::kEditorY;
// The colour of the loop markers.
constexpr uint32_t kMarker = 0xC8C8C8;

// Track 0 in the chunk (the preset record, byte for byte): its points and its settings.
constexpr size_t kCurveStart = offsetof(tarn::PresetRecord, curves);
constexpr size_t kCurveBytes = sizeof(float) * tarn::PresetRecord::kMotionCurvePoints;
constexpr size_t kSettingsStart = kCurveStart + kCurveBytes;

int columnOf(float x) { return kEditorLeft + int((x + 1.0f) * 0.5f * (L::kEditorWidth - 1) + 0.5f); }

class CurveEditorInHostWindow : public tarn::test::HostWindowTest
{
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            open();
    }
    static float floatAt(const std::vector<unsigned char>& bytes, size_t offset)
    {
        float value = 0.0f;
        if (offset + sizeof value <= bytes.size())
            std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    }
    // The first and one past the last byte that differ; equal ends when none does.
    static std::pair<size_t, size_t> changedBytes(const std::vector<unsigned char>& a,
                                                  const std::vector<unsigned char>& b)
    {
        size_t first = 0;
        size_t last = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
            {
                if (last == 0)
                    first = i;
                last = i + 1;
            }
        return {first, last};
    }
    // The pixels of the curve editor window's place that differ between two shots.
    static int windowPixelsDiffering(const testhost::Screenshot& a, const testhost::Screenshot& b)
    {
        int differing = 0;
        for (int y = kWindowTop; y < kWindowTop + kWindowHeight; ++y)
            for (int x = kWindowLeft; x < kWindowLeft + kWindowWidth; ++x)
                differing += (a.at(x, y) & 0xffffff) != (b.at(x, y) & 0xffffff) ? 1 : 0;
        return differing;
    }
    // The columns of the big editor whose rows `top` to `bottom` are all in
    // the markers' colour.
    static std::vector<int> markerColumns(const testhost::Screenshot& shot, int top, int bottom)
    {
        std::vector<int> columns;
        for (int x = kEditorLeft; x < kEditorLeft + L::kEditorWidth; ++x)
        {
            bool marker = true;
            for (int y = top; y <= bottom && marker; ++y)
                marker = (shot.at(x, y) & 0xffffff) == kMarker;
            if (marker)
                columns.push_back(x);
        }
        return columns;
    }
    // Page 1 (the fold's frames take three idles each), then the overview's click.
    testhost::Screenshot showCurveEditor()
    {
        window->click(kFoldX, kFoldY);
        idles(56);
        const testhost::Screenshot pageOne = window->grab();
        window->click(kOverviewX, kOverviewY);
        idles(3);
        return pageOne;
    }
};

TEST_P(CurveEditorInHostWindow, TheOverviewOpensTheEditorWhoseStrokesStayInTrackZerosCurve)
{
    const testhost::Screenshot pageOne = showCurveEditor();
    const testhost::Screenshot shown = window->grab();
    save(shown, "curve-editor");
    ASSERT_GT(windowPixelsDiffering(pageOne, shown), kWindowWidth * kWindowHeight / 2)
        << "the curve editor window is shown";

    // Free drawing, the window's first tool, across the big editor.
    const std::vector<unsigned char> before = chunk();
    drag(240, 240, 580, 380);
    const std::vector<unsigned char> drawn = chunk();
    save(window->grab(), "curve-editor-drawn");
    const auto [first, last] = changedBytes(before, drawn);
    EXPECT_GT(last, first) << "the drag drew into the curve";
    EXPECT_GE(first, kCurveStart);
    EXPECT_LE(last, kCurveStart + kCurveBytes);

    // Out of the window to the right, past the host's window too.
    drag(400, 300, 1100, 250);
    const std::vector<unsigned char> beyond = chunk();
    const auto [outFirst, outLast] = changedBytes(drawn, beyond);
    EXPECT_GT(outLast, outFirst) << "the drag drew up to the curve's end";
    EXPECT_GE(outFirst, kCurveStart);
    EXPECT_LE(outLast, kCurveStart + kCurveBytes);
    const size_t lastPoint = kCurveStart + kCurveBytes - sizeof(float);
    EXPECT_NE(floatAt(beyond, lastPoint), floatAt(drawn, lastPoint)) << "the stroke reached the curve's last point";

    window->click(kCloseX, kCloseY);
    idles(3);
    EXPECT_EQ(windowPixelsDiffering(pageOne, window->grab()), 0) << "the close box hid the window";
}

TEST_P(CurveEditorInHostWindow, UndoAndRedoKeysChangeTheStoredCurveWhileTheEditorIsShown)
{
    showCurveEditor();
    const std::vector<unsigned char> before = chunk();
    drag(240, 240, 580, 380);
    const std::vector<unsigned char> drawn = chunk();
    ASSERT_NE(drawn, before) << "the stroke is in the chunk";
    // A click on a tool button takes the pointer's focus from the curve; the
    // keys still reach it.
    window->click(kWindowLeft + L::kToolX[0] + 10, kWindowTop + L::kToolY + 10);
    idles(3);

    // Ctrl+Z from the window's keyboard takes the stroke out of the preset.
    window->typeKey(XK_z, true);
    idles(3);
    EXPECT_EQ(chunk(), before) << "Ctrl+Z restored the curve";
    save(window->grab(), "curve-editor-undone");

    // Ctrl+Y from the host puts it back.
    constexpr int32_t kControl = 8; // VST's control modifier
    EXPECT_EQ(plugin->dispatch(vst::effEditKeyDown, 'y', 0, nullptr, static_cast<float>(kControl)), 1);
    idles(3);
    EXPECT_EQ(chunk(), drawn) << "Ctrl+Y drew the stroke again";
    save(window->grab(), "curve-editor-redone");

    // With the editor hidden the keys are the host's.
    window->click(kCloseX, kCloseY);
    idles(3);
    EXPECT_EQ(plugin->dispatch(vst::effEditKeyDown, 'z', 0, nullptr, static_cast<float>(kControl)), 0);
    idles(3);
    EXPECT_EQ(chunk(), drawn);
}

TEST_P(CurveEditorInHostWindow, ARecordingEndsReadingWithItsDestinationAndItsLoopEndMarked)
{
    showCurveEditor();
    const int editorMiddle = kEditorTop + L::kEditorHeight / 2;
    const std::vector<unsigned char> before = chunk();
    const float loopStart = floatAt(before, kSettingsStart + offsetof(tarn::PresetRecord::MotionCurveSettings, start));
    const float loopEndBefore =
        floatAt(before, kSettingsStart + offsetof(tarn::PresetRecord::MotionCurveSettings, stop));
    EXPECT_EQ(markerColumns(window->grab(), editorMiddle - 20, editorMiddle + 20),
              (std::vector<int>{columnOf(loopStart), columnOf(loopEndBefore)}));

    // The record button arms the first empty track; a held note records.
    window->click(kRecordX, kRecordY);
    idles(3);
    plugin->sendMidi({{0, {0x90, 60, 100}}});
    for (int block = 0; block < 400; ++block)
    {
        plugin->setParameter(kCutOff, 0.2f + 0.6f * float(block % 100) / 100.0f);
        render(kBlock);
        if (block % 20 == 0)
            idles(1);
    }
    plugin->sendMidi({{0, {0x80, 60, 0}}});
    render(4 * kBlock);
    // The bar takes one engine message per idle.
    idles(10);
    const testhost::Screenshot recorded = window->grab();
    save(recorded, "curve-editor-recorded");

    const std::vector<unsigned char> state = chunk();
    const float loopEnd = floatAt(state, kSettingsStart + offsetof(tarn::PresetRecord::MotionCurveSettings, stop));
    EXPECT_GT(loopEnd, -0.9f) << "about 400 blocks of a 16000-block curve";
    EXPECT_LT(loopEnd, -0.1f);
    EXPECT_EQ(floatAt(state, kSettingsStart + offsetof(tarn::PresetRecord::MotionCurveSettings, destination)), 11.0f)
        << "the cutoff's destination code";
    EXPECT_EQ(floatAt(state, kSettingsStart + offsetof(tarn::PresetRecord::MotionCurveSettings, read)), 1.0f);
    EXPECT_EQ(floatAt(state, kSettingsStart + offsetof(tarn::PresetRecord::MotionCurveSettings, recordState)), 0.0f);
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < tarn::PresetRecord::kMotionCurvePoints; ++i)
    {
        const float point = floatAt(state, kCurveStart + sizeof(float) * static_cast<size_t>(i));
        lowest = std::min(lowest, point);
        highest = std::max(highest, point);
    }
    EXPECT_LT(lowest, highest) << "the cutoff's movements are in the curve";

    EXPECT_EQ(markerColumns(recorded, editorMiddle - 20, editorMiddle + 20),
              (std::vector<int>{columnOf(loopStart), columnOf(loopEnd)}))
        << "the loop end the recording stopped at, marked in the editor";
}

INSTANTIATE_TEST_SUITE_P(Hosts, CurveEditorInHostWindow, ::testing::ValuesIn(tarn::test::hostSetups()),
                         tarn::test::hostSetupName);

// A host that keeps Ctrl+Z and Ctrl+Y for its own undo and passes the editor
// no key, without and with a window manager.
class CurveEditorKeys : public CurveEditorInHostWindow
{
protected:
    void SetUp() override
    {
        CurveEditorInHostWindow::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            window->passKeysTo(nullptr);
    }
    bool hostGot(unsigned long keysym) const
    {
        const std::vector<unsigned long> keys = window->hostKeys();
        return std::find(keys.begin(), keys.end(), keysym) != keys.end();
    }
};

TEST_P(CurveEditorKeys, TheWindowClickedIntoTakesTheKeyboardAndGivesItBackWhenItCloses)
{
    showCurveEditor();
    const std::vector<unsigned char> before = chunk();
    // The stroke is a click into the curve editor.
    drag(240, 240, 580, 380);
    const std::vector<unsigned char> drawn = chunk();
    ASSERT_NE(drawn, before) << "the stroke is in the chunk";

    window->typeKey(XK_z, true);
    idles(3);
    EXPECT_TRUE(chunk() == before) << "Ctrl+Z reached the curve editor";
    window->typeKey(XK_y, true);
    idles(3);
    EXPECT_TRUE(chunk() == drawn) << "Ctrl+Y reached the curve editor";
    EXPECT_FALSE(hostGot(XK_z)) << "the host's undo stayed out of it";

    // The user clicks the host: the keys are the host's again, until a
    // click into the curve editor (a tool button) takes them back.
    window->takeKeyboard();
    idles(3);
    window->typeKey(XK_z, true);
    idles(3);
    EXPECT_TRUE(chunk() == drawn);
    EXPECT_TRUE(hostGot(XK_z)) << "Ctrl+Z went to the host";
    window->click(kWindowLeft + L::kToolX[0] + 10, kWindowTop + L::kToolY + 10);
    idles(3);
    window->typeKey(XK_z, true);
    idles(3);
    EXPECT_TRUE(chunk() == before) << "Ctrl+Z after a click on a tool button";

    // The close box gives the keyboard back to the host's window.
    window->click(kCloseX, kCloseY);
    idles(3);
    EXPECT_TRUE(window->keyboardFocusInside()) << "the host's window has the keyboard";
    window->typeKey(XK_space);
    idles(3);
    EXPECT_TRUE(hostGot(XK_space)) << "Space went to the host";
}

INSTANTIATE_TEST_SUITE_P(Hosts, CurveEditorKeys,
                         ::testing::ValuesIn(tarn::test::hostSetupsWithAndWithoutWindowManager()),
                         tarn::test::hostSetupName);

} // namespace curve_editor_in_host_window_test
