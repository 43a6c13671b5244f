// A top-bar tooltip and a pointer that leaves the editor fast: one jump of
// the pointer from a button to a place outside the host's window, with no
// move in between. Whether the tooltip was about to show or already showed,
// it is gone once the pointer left, and the editor shows what it showed
// before the pointer came.
#include <gtest/gtest.h>

#include "tests/support/ui/window/HostWindowTest.h"

namespace {

// The Save button, whose tooltip reads "Save".
constexpr int kSaveX = 16;
constexpr int kSaveY = 12;
// A place on the screen outside the host's window (at 40, 40).
constexpr int kOutsideX = 1270;
constexpr int kOutsideY = 1010;
// Idles of 20 ms: twice the bar's tooltip delay.
constexpr int kPastTheDelay = 50;

class TopBarTooltipInHostWindow : public tarn::test::HostWindowTest
{
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window->movePointerOnScreen(kOutsideX, kOutsideY);
        open(10);
    }
    static int differing(const testhost::Screenshot& a, const testhost::Screenshot& b)
    {
        int count = 0;
        for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
            count += a.pixels[i] != b.pixels[i] ? 1 : 0;
        return count;
    }
};

TEST_P(TopBarTooltipInHostWindow, ATooltipGoesWhenThePointerLeavesTheEditorAtOnce)
{
    const testhost::Screenshot clean = window->grab();

    // Over the button for a moment, then straight out of the window.
    window->movePointer(kSaveX, kSaveY);
    idles(2);
    window->movePointer(kSaveX + 1, kSaveY);
    idles(2);
    window->movePointerOnScreen(kOutsideX, kOutsideY);
    idles(kPastTheDelay);
    const testhost::Screenshot passed = window->grab();
    save(passed, "topbar-tooltip-passed");
    EXPECT_EQ(differing(clean, passed), 0) << "no tooltip shows after the pointer left";

    // Resting until the tooltip shows, then straight out of the window.
    window->movePointer(kSaveX, kSaveY);
    idles(2);
    window->movePointer(kSaveX + 1, kSaveY);
    idles(kPastTheDelay);
    const testhost::Screenshot shown = window->grab();
    save(shown, "topbar-tooltip-shown");
    ASSERT_GT(differing(clean, shown), 0) << "the tooltip shows while the pointer rests";
    window->movePointerOnScreen(kOutsideX, kOutsideY);
    idles(kPastTheDelay);
    const testhost::Screenshot left = window->grab();
    save(left, "topbar-tooltip-left");
    EXPECT_EQ(differing(clean, left), 0) << "the tooltip went with the pointer";
}

TEST_P(TopBarTooltipInHostWindow, ATooltipGoesWhenThePointerLeftWhileTheHostHeldIt)
{
    // The editor hears nothing of a pointer that leaves while the host holds
    // it: it learns that the pointer left from the display.
    const testhost::Screenshot clean = window->grab();
    for (const bool shownFirst : {false, true})
    {
        window->movePointer(kSaveX, kSaveY);
        idles(2);
        window->movePointer(kSaveX + 1, kSaveY);
        idles(shownFirst ? kPastTheDelay : 2);
        window->holdPointer();
        window->movePointerOnScreen(kOutsideX, kOutsideY);
        window->releasePointer();
        idles(kPastTheDelay);
        const testhost::Screenshot after = window->grab();
        save(after, shownFirst ? "topbar-tooltip-held-shown" : "topbar-tooltip-held-passed");
        EXPECT_EQ(differing(clean, after), 0) << (shownFirst ? "the shown tooltip went" : "no tooltip showed");
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, TopBarTooltipInHostWindow, ::testing::ValuesIn(tarn::test::hostSetups()),
                         tarn::test::hostSetupName);

} // namespace
