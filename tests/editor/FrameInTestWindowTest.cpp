// A CFrame shown in a plain test window on the X display: XTest input
// reaches the right view at the right point, and the screen shows exactly
// the frame's image. Needs a display (Xvfb); skipped without.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "platform/vstgui/controls/COptionMenu.h"
#include "platform/vstgui/frame/CFrame.h"
#include "platform/vstgui/frame/RepaintPump.h"
#include "plugin/process/JuceEnvironment.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/vstgui/RecordingView.h"
#include "tools/testhost/EditorWindow.h"

using namespace VSTGUI;
using tarn::test::RecordingView;
using testhost::EditorWindow;

namespace {

// Runs JUCE's loop alone until the condition holds, at most five seconds: the
// pump's timer is what acts there, and on a loaded machine it may fire late.
bool dispatchUntil(const std::function<bool()>& holds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!holds())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

// The values an option menu reports, one per pick.
struct PickedValues : CControlListener
{
    std::vector<float> values;
    void valueChanged(CControl* control) override { values.push_back(control->getValue()); }
};

// A window of JUCE's own that counts its paints.
struct CountingWindow : juce::Component
{
    int paints = 0;
    void paint(juce::Graphics& g) override
    {
        ++paints;
        g.fillAll(juce::Colours::orange);
    }
};

// The refresh rate JUCE reads for its first display (0 when it names none).
double firstDisplayRate()
{
    const juce::Displays& displays = juce::Desktop::getInstance().getDisplays();
    return displays.displays.isEmpty() ? 0.0 : displays.displays.getReference(0).verticalFrequencyHz.value_or(0.0);
}

// Closes whatever popup is still open when it fires: a test that misses its
// entry fails instead of waiting.
struct PopupSafety : juce::Timer
{
    void timerCallback() override
    {
        stopTimer();
        juce::PopupMenu::dismissAllActiveMenus();
    }
};

class FrameInTestWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "no display";
        juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        std::string error;
        window = EditorWindow::create(320, 200, 60, 60, &error);
        ASSERT_NE(window, nullptr) << error;
        frame = new CFrame(CRect(0, 0, 320, 200), reinterpret_cast<void*>(window->window()), nullptr);
        ASSERT_TRUE(frame->isWindowed());
        left = new RecordingView(CRect(10, 10, 110, 90), 0xc03020);
        panel = new CViewContainer(CRect(150, 20, 310, 190));
        panel->setBackgroundColor(MakeCColor(20, 40, 160));
        inner = new RecordingView(CRect(20, 30, 120, 130), 0x30c060);
        panel->addView(inner);
        frame->addView(left);
        frame->addView(panel);
        idles(3);
    }
    void TearDown() override
    {
        if (frame != nullptr)
            frame->forget();
        window.reset();
        juceInit.reset();
    }
    // The host's idle: the window's events, then the frame's drawing.
    void idles(int count)
    {
        window->runIdles(
            [this] {
                JuceEnvironment::dispatchPendingMessages();
                frame->idle();
            },
            count,
            5);
    }
    // An option menu of Alpha, Beta, a separator and Gamma at (20, 100),
    // shown in the frame.
    COptionMenu* addMenu(CControlListener& listener)
    {
        auto* menu = new COptionMenu(CRect(20, 100, 120, 116), &listener, 3);
        for (const char* title : {"Alpha", "Beta", "-", "Gamma"})
            menu->addEntry(title);
        frame->addView(menu);
        idles(1);
        return menu;
    }
    // Clicks the menu addMenu shows; once its popup is up, types `keys` (X
    // keysyms; Down first reaches the first entry), then runs `afterKeys`,
    // all inside the popup's modal loop. The values picked; a popup that
    // takes no pick closes after a few seconds.
    std::vector<float> typeIntoTheMenuAClickOpens(const std::vector<unsigned long>& keys,
                                                  const std::function<void()>& afterKeys = {})
    {
        PickedValues listener;
        addMenu(listener);
        bool typed = false;
        juce::Timer::callAfterDelay(400, [&] {
            typed = true;
            for (unsigned long keysym : keys)
                window->typeKey(keysym);
            if (afterKeys)
                afterKeys();
        });
        PopupSafety safety;
        safety.startTimer(4000);
        window->click(60, 108);
        for (int i = 0; i < 200 && listener.values.empty(); ++i)
            idles(1);
        EXPECT_TRUE(typed) << "the popup stayed open until the keys came";
        return listener.values;
    }
    bool screenShowsTheFrame() const
    {
        const testhost::Screenshot shot = window->grab();
        const juce::Image& image = frame->getImage();
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                if ((shot.at(x, y) & 0xffffffu) != tarn::test::ImageProbe::rgbAt(image, x, y))
                    return false;
        return true;
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
    std::unique_ptr<EditorWindow> window;
    CFrame* frame = nullptr;
    RecordingView* left = nullptr;
    CViewContainer* panel = nullptr;
    RecordingView* inner = nullptr;
};

TEST_F(FrameInTestWindow, TheScreenShowsTheFramesImage)
{
    EXPECT_TRUE(screenShowsTheFrame());
    left->setColour(0xe0e0a0);
    left->invalid();
    idles(1);
    EXPECT_TRUE(screenShowsTheFrame()) << "one idle brings the window up to date";
    const testhost::Screenshot shot = window->grab();
    EXPECT_EQ(shot.at(50, 50) & 0xffffffu, 0xe0e0a0u);
    const juce::File file = tarn::test::TestOutput::folder().getChildFile("frame-in-test-window.png");
    EXPECT_TRUE(shot.writePng(file.getFullPathName().toStdString()));
    CCoord x = 0;
    CCoord y = 0;
    ASSERT_TRUE(frame->getPosition(x, y));
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 60);
}

TEST_F(FrameInTestWindow, AWindowTakenAwayFromOverTheFrameLeavesTheFrameShown)
{
    // The parts the window system asks to see again come from the frame's
    // image: taken by the host's idle before JUCE's dispatch, or painted by
    // JUCE when it gets there first.
    auto idle = [&] {
        frame->takeExposures();
        JuceEnvironment::dispatchPendingMessages();
        frame->idle();
    };
    {
        auto cover = EditorWindow::create(200, 150, 100, 80); // over the left view and the panel
        ASSERT_NE(cover, nullptr);
        idles(2);
        EXPECT_FALSE(screenShowsTheFrame()) << "covered";
        cover.reset();
        window->runIdles(idle, 4, 5);
        EXPECT_TRUE(screenShowsTheFrame()) << "taken by the idle";
    }
    {
        // The window goes after the idle's look: JUCE's dispatch gets there
        // first, handles the exposure and paints it itself.
        auto cover = EditorWindow::create(200, 150, 100, 80);
        ASSERT_NE(cover, nullptr);
        idles(2);
        EXPECT_FALSE(screenShowsTheFrame()) << "covered";
        frame->takeExposures();
        cover.reset();
        JuceEnvironment::dispatchPendingMessages();
        frame->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // for the server to show it
        EXPECT_TRUE(screenShowsTheFrame()) << "painted by JUCE";
    }
}

TEST_F(FrameInTestWindow, AClickReachesTheViewUnderItAtItsPoint)
{
    window->click(200, 100);
    idles(2);
    ASSERT_GE(inner->events.size(), 2u);
    const RecordingView::Event* down = nullptr;
    const RecordingView::Event* up = nullptr;
    for (const auto& e : inner->events)
    {
        if (e.kind == "down")
            down = &e;
        if (e.kind == "up")
            up = &e;
    }
    ASSERT_NE(down, nullptr);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(down->where, CPoint(50, 80)) << "in the panel's coordinates";
    EXPECT_EQ(down->buttons & kLButton, kLButton);
    for (const auto& e : left->events)
        EXPECT_NE(e.kind, "down");

    window->click(60, 50, 3);
    idles(2);
    bool rightDown = false;
    for (const auto& e : left->events)
        rightDown = rightDown || (e.kind == "down" && e.buttons == kRButton);
    EXPECT_TRUE(rightDown);
}

TEST_F(FrameInTestWindow, WheelAndKeysReachTheViews)
{
    window->wheel(40, 40, 1);
    window->wheel(40, 40, -2);
    idles(2);
    std::vector<float> turns;
    for (const auto& e : left->events)
        if (e.kind == "wheel")
            turns.push_back(e.distance);
    EXPECT_EQ(turns, (std::vector<float>{1.0f, -1.0f, -1.0f}));

    frame->setFocusView(left);
    window->click(40, 40); // the window takes the keyboard with a click
    idles(2);
    window->typeKey(XK_z, true);
    idles(2);
    ASSERT_FALSE(left->keys.empty());
    EXPECT_EQ(left->keys.back().character, 'z');
    EXPECT_EQ(left->keys.back().modifier & vst::MODIFIER_CONTROL, vst::MODIFIER_CONTROL);
}

TEST_F(FrameInTestWindow, AMenuPopsUpOverTheWindowUntilDismissed)
{
    struct Listener : CControlListener
    {
        int changes = 0;
        void valueChanged(CControl*) override { ++changes; }
    } listener;
    auto* menu = new COptionMenu(CRect(20, 100, 120, 116), &listener, 3, nullptr, nullptr, COptionMenu::kCheckStyle);
    for (const char* title : {"Alpha", "Beta", "-", "Gamma"})
        menu->addEntry(title);
    menu->setCurrent(1);
    frame->addView(menu);
    idles(1);

    // While the popup runs its modal loop, look at the screen, then close it.
    testhost::Screenshot during;
    juce::Timer::callAfterDelay(400, [&] {
        during = window->grab();
        juce::PopupMenu::dismissAllActiveMenus();
    });
    EXPECT_FALSE(menu->takeFocus());
    EXPECT_EQ(menu->getCurrentIndex(true), 1);
    EXPECT_EQ(listener.changes, 0);

    ASSERT_EQ(during.width, 320);
    int changed = 0;
    for (int y = 116; y < 200; ++y)
        for (int x = 20; x < 200; ++x)
            if ((during.at(x, y) & 0xffffffu) != tarn::test::ImageProbe::rgbAt(frame->getImage(), x, y))
                ++changed;
    EXPECT_GT(changed, 1000) << "the popup shows below the menu";
    const juce::File file = tarn::test::TestOutput::folder().getChildFile("option-menu-popup.png");
    EXPECT_TRUE(during.writePng(file.getFullPathName().toStdString()));
    // JUCE deletes the closed popup's window at a later message; the idle
    // after that shows what lay under it.
    int idlesToClear = 0;
    while (!screenShowsTheFrame() && idlesToClear < 5)
    {
        idles(1);
        ++idlesToClear;
    }
    EXPECT_LT(idlesToClear, 5) << "the popup is gone";
}

TEST_F(FrameInTestWindow, AClickInThePopupPicksTheEntry)
{
    PickedValues listener;
    COptionMenu* menu = addMenu(listener);

    // The last entry is the popup's lowest row: click just above its bottom.
    juce::Timer::callAfterDelay(400, [&] {
        const testhost::Screenshot shot = window->grab();
        int bottom = 116;
        while (bottom + 1 < shot.height
               && (shot.at(60, bottom + 1) & 0xffffffu)
                      != tarn::test::ImageProbe::rgbAt(frame->getImage(), 60, bottom + 1))
            ++bottom;
        window->movePointer(60, bottom - 10);
        juce::Timer::callAfterDelay(150, [this, bottom] { window->click(60, bottom - 10); });
    });
    // Should the click miss, the popup closes anyway and the test fails.
    PopupSafety safety;
    safety.startTimer(3000);
    EXPECT_TRUE(menu->takeFocus());
    ASSERT_EQ(listener.values.size(), 1u);
    EXPECT_EQ(listener.values[0], 3.0f) << "Gamma, separators counted";
}

TEST_F(FrameInTestWindow, KeysReachAPopupAClickOpened)
{
    // As a user does: a click opens the menu, the keys go wherever the
    // keyboard is, and the popup takes them.
    const std::vector<float> picked = typeIntoTheMenuAClickOpens({XK_Down, XK_Down, XK_Return});
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], 1.0f) << "Beta";
}

TEST_F(FrameInTestWindow, KeysThatARoundTripReadAheadStillReachThePopup)
{
    // JUCE's loop handles its connection's events only when the connection has
    // new data. A round trip in the popup's loop (the popup asks where the
    // pointer is several times a second) reads the keys that came meanwhile
    // into Xlib's queue, and then nothing more comes: the keys must be handled
    // all the same.
    const std::vector<float> picked =
        typeIntoTheMenuAClickOpens({XK_Down, XK_Down, XK_Return}, [] { juce::Desktop::getMousePosition(); });
    ASSERT_EQ(picked.size(), 1u) << "the keys were left waiting";
    EXPECT_EQ(picked[0], 1.0f) << "Beta";
}

TEST_F(FrameInTestWindow, JucesOtherWindowsRepaintAtTheDisplaysRateWhileAFrameNeedsNoTimer)
{
    // The frame's window was made with the displays' rate lowered, so that its
    // own repaint timer wakes nobody; it stays lowered while frames are open.
    EXPECT_EQ(firstDisplayRate(), RepaintPump::kFramesOnlyRateHz);
    EXPECT_FALSE(RepaintPump::isRunning()) << "nothing but the frame shows";

    // A window of JUCE's shows: the idle that sees its events starts the pump.
    CountingWindow other;
    other.setSize(60, 40);
    other.addToDesktop(0);
    other.setVisible(true);
    window->runIdles(
        [&] {
            frame->takeExposures();
            JuceEnvironment::dispatchPendingMessages();
            frame->idle();
        },
        5,
        5);
    ASSERT_TRUE(RepaintPump::isRunning());
    // In JUCE's loop alone, as in a modal loop where no idle runs, a repaint
    // it asks for is painted.
    for (int round = 0; round < 3; ++round)
    {
        const int before = other.paints;
        other.repaint();
        EXPECT_TRUE(dispatchUntil([&] { return other.paints > before; })) << "round " << round;
    }

    // Gone: the pump stops itself.
    other.removeFromDesktop();
    EXPECT_TRUE(dispatchUntil([] { return !RepaintPump::isRunning(); }));

    // A press on the frame starts it before a widget can open a menu in a
    // modal loop; finding no other window, it stops again.
    frame->onMouseDown(CPoint(5, 5), kLButton);
    frame->onMouseUp(CPoint(5, 5), kLButton);
    EXPECT_TRUE(RepaintPump::isRunning());
    EXPECT_TRUE(dispatchUntil([] { return !RepaintPump::isRunning(); }));

    // A second frame keeps the rate lowered until both have gone.
    std::string error;
    auto secondWindow = EditorWindow::create(100, 80, 400, 60, &error);
    ASSERT_NE(secondWindow, nullptr) << error;
    auto* second = new CFrame(CRect(0, 0, 100, 80), reinterpret_cast<void*>(secondWindow->window()), nullptr);
    frame->forget();
    frame = nullptr;
    EXPECT_EQ(firstDisplayRate(), RepaintPump::kFramesOnlyRateHz);
    second->forget();
    EXPECT_NE(firstDisplayRate(), RepaintPump::kFramesOnlyRateHz) << "JUCE's own rate is back";
}

} // namespace
