// Two instances' editors open at once in one host, each in a window of its
// own (the second opened last, below the first): what the user does in one
// editor shows in that editor only. Dragging a knob and resting on it, or
// resting on a top-bar button, in the first leaves the second's picture and
// sound as they were, whichever editor the user clicked last.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/ui/window/HostWindowTest.h"

namespace two_editors_in_host_window_test {

constexpr int kCutoff = 26;
constexpr int kKnobX = 668;
constexpr int kKnobY = 256;
// Where the second window lies on the 1280 x 1024 screen: below the first's
// knobs, so that both editors' cutoff knobs show.
constexpr int kSecondX = 40;
constexpr int kSecondY = 560;
constexpr int kScreenHeight = 1024;

class TwoEditorsInHostWindow : public tarn::test::HostWindowTest
{
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string error;
        second = load(&error);
        ASSERT_NE(second, nullptr) << error;
        secondWindow = testhost::EditorWindow::create(kWidth, kHeight, kSecondX, kSecondY, &error, editorThread.get());
        ASSERT_NE(secondWindow, nullptr) << error;
        open(5);
        ASSERT_TRUE(second->openEditor(secondWindow->window()));
        bothIdle(10);
    }
    void TearDown() override
    {
        if (second != nullptr)
            second->closeEditor();
        second.reset();
        secondWindow.reset();
        HostWindowTest::TearDown();
    }
    // The host idles both editors, one after the other, `count` times.
    void bothIdle(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            idles(1, 10);
            secondWindow->runIdles([this] { second->idleEditor(); }, 1, 10);
        }
    }
    // What the screen shows of the second editor.
    testhost::Screenshot secondShown() const
    {
        return secondWindow->grabScreen(kSecondX, kSecondY, kWidth, kScreenHeight - kSecondY);
    }
    static int differing(const testhost::Screenshot& a, const testhost::Screenshot& b)
    {
        int count = 0;
        for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
            count += a.pixels[i] != b.pixels[i] ? 1 : 0;
        return count;
    }
    // The pointer rests at a point of the first window for longer than any
    // hover delay, with both editors idling.
    void restInFirst(int x, int y)
    {
        window->movePointer(x, y);
        bothIdle(1);
        window->movePointer(x + 1, y);
        bothIdle(80);
    }

    std::unique_ptr<testhost::LoadedPlugin> second;
    std::unique_ptr<testhost::EditorWindow> secondWindow;
};

TEST_P(TwoEditorsInHostWindow, WhatTheUserDoesInOneEditorShowsInThatOneOnly)
{
    for (const bool secondClickedLast : {false, true})
    {
        if (secondClickedLast)
        {
            secondWindow->click(500, 400); // panel ground
            bothIdle(5);
        }
        const testhost::Screenshot before = secondShown();
        const float firstCutoff = plugin->getParameter(kCutoff);
        const float secondCutoff = second->getParameter(kCutoff);

        window->movePointer(kKnobX, kKnobY);
        bothIdle(1);
        window->pressButton(1);
        bothIdle(1);
        // Up, and to one side, then to the other: a knob turned by the
        // pointer's angle or by its height lands elsewhere each time.
        const int side = secondClickedLast ? 3 : -3;
        for (int step = 1; step <= 10; ++step)
        {
            window->movePointer(kKnobX + side * step, kKnobY - 4 * step);
            bothIdle(1);
        }
        window->releaseButton(1);
        bothIdle(2);
        restInFirst(kKnobX, kKnobY); // the knob's hover popup shows in the first
        restInFirst(16, 12);         // the Save button's tooltip too

        const testhost::Screenshot after = secondShown();
        const std::string when = secondClickedLast ? "second-clicked-last" : "second-opened-last";
        save(after, "two-editors-second-" + when);
        save(window->grab(), "two-editors-first-" + when);
        EXPECT_NE(plugin->getParameter(kCutoff), firstCutoff) << "the drag turned the first's knob, " << when;
        EXPECT_EQ(second->getParameter(kCutoff), secondCutoff) << when;
        EXPECT_EQ(differing(before, after), 0) << "the second editor shows what it showed, " << when;
        window->movePointerOnScreen(1270, 10); // away from both
        bothIdle(5);
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, TwoEditorsInHostWindow, ::testing::ValuesIn(tarn::test::hostSetups()),
                         tarn::test::hostSetupName);

} // namespace two_editors_in_host_window_test
