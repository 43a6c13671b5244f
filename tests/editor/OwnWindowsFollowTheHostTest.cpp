// Our own top-level windows (the Sound MAP, a box) with a host that does
// what Ardour and Qtractor do with their windows after the editor opened,
// through the test host in a real X11 window with XTest input, without and
// with a window manager: the host embeds the window it gave the editor in a
// new top-level window, then replaces that one with another; our windows
// stay transient for whichever holds the editor now, and above the host's
// main window after a click on it. The host hides the editor's window
// without closing the editor: ours hide with it, show again with it, and a
// box still answers. The map opens beside its editor wherever the host moved
// the editor's window. Needs a display (Xvfb); skipped without.
#include <gtest/gtest.h>

#include <cstdlib>

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "tests/support/ui/window/HostWindowTest.h"

namespace {

constexpr const char* kMapTitle = "Sound MAP";
// The top bar's Sound Map toggle, and the keyboard panel's logo (the about
// zone), in the editor's window.
constexpr int kMapToggleX = 690;
constexpr int kMapToggleY = 12;
constexpr int kAboutX = 142;
constexpr int kAboutY = 31 + 433 + 32;
// Where the user moves the map, aside from the logo.
constexpr int kMapAsideX = 400;
constexpr int kMapAsideY = 300;
// The host's main window covers the screen; a point of it that none of the
// other windows covers.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kMainClickX = 1250;
constexpr int kMainClickY = 1000;

class OwnWindowsFollowTheHost : public tarn::test::HostWindowTest
{
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The host's main window, with the editor's window kept above it.
        window->makeMainWindow(0, 0, kScreenWidth, kScreenHeight);
        open();
    }
    std::string aboutTitle() const { return build().isEffect ? "Tarn V2 EFX" : "Tarn V2"; }
    bool shows(const std::string& title) { return screen.windowTitled(title) != 0; }
    // Opens the map and moves it off the keyboard panel's logo.
    void openMap()
    {
        window->click(kMapToggleX, kMapToggleY);
        ASSERT_TRUE(idleUntil([&] { return shows(kMapTitle); })) << "the toggle opens the map";
        screen.move(screen.windowTitled(kMapTitle), kMapAsideX, kMapAsideY);
        idles(5);
    }
    void openAbout()
    {
        window->click(kAboutX, kAboutY);
        ASSERT_TRUE(idleUntil([&] { return shows(aboutTitle()); })) << "the logo opens the about box";
        idles(5);
    }
    // The window manager's (or the X server's) idea of what `title` stays with.
    unsigned long transientFor(const std::string& title)
    {
        return screen.facts(screen.windowTitled(title)).transientFor;
    }
    bool aboveTheMainWindow(const std::string& title)
    {
        return screen.stackingIndex(screen.windowTitled(title)) > screen.stackingIndex(window->mainWindow());
    }
    void saveScreen(const std::string& name) { save(window->grabScreen(0, 0, kScreenWidth, kScreenHeight), name); }

    testhost::ScreenLook screen;
};

TEST_P(OwnWindowsFollowTheHost, StayWithTheTopLevelWindowThatHoldsTheEditorAsTheHostRebuildsIt)
{
    // The host embeds the editor's window in a window of its own after the
    // editor opened.
    window->moveIntoNewTopLevel(false);
    idles(5);
    openMap();
    idleUntil([&] { return transientFor(kMapTitle) == window->topLevel(); });
    EXPECT_EQ(transientFor(kMapTitle), window->topLevel()) << "shown after the host rebuilt its windows";
    openAbout();
    idleUntil([&] { return transientFor(aboutTitle()) == window->topLevel(); });
    EXPECT_EQ(transientFor(aboutTitle()), window->topLevel());

    // Then replaces that window with another, and destroys it.
    window->moveIntoNewTopLevel(true);
    idleUntil([&] {
        return transientFor(kMapTitle) == window->topLevel() && transientFor(aboutTitle()) == window->topLevel();
    });
    EXPECT_EQ(transientFor(kMapTitle), window->topLevel()) << "shown while the host rebuilt its windows";
    EXPECT_EQ(transientFor(aboutTitle()), window->topLevel());

    // The user clicks the host's main window.
    window->clickOnScreen(kMainClickX, kMainClickY);
    idleUntil([&] { return aboveTheMainWindow(kMapTitle) && aboveTheMainWindow(aboutTitle()); });
    saveScreen("own-windows-after-main-click");
    EXPECT_TRUE(aboveTheMainWindow(kMapTitle)) << "the map above the host's main window";
    EXPECT_TRUE(aboveTheMainWindow(aboutTitle())) << "the box above the host's main window";

    // The box still takes its answer.
    const tarn::test::PromptSeen seen = answerPrompt([] {}, aboutTitle(), {}, {XK_Return});
    EXPECT_TRUE(seen.answered);
}

TEST_P(OwnWindowsFollowTheHost, HideWhileTheHostHidesTheEditorAndShowAgainWithIt)
{
    openMap();
    openAbout();
    saveScreen("own-windows-shown");

    // Ours follow at the plug-in's next idles, and a window manager maps and
    // unmaps them when it gets to it: wait for the state, not a fixed time.
    window->hideTopLevel();
    idleUntil([&] { return !shows(kMapTitle) && !shows(aboutTitle()); });
    saveScreen("own-windows-editor-hidden");
    EXPECT_FALSE(shows(kMapTitle)) << "the map hides with the editor";
    EXPECT_FALSE(shows(aboutTitle())) << "the box hides with the editor";

    window->showTopLevel();
    idleUntil([&] { return shows(kMapTitle) && shows(aboutTitle()); });
    saveScreen("own-windows-editor-shown-again");
    EXPECT_TRUE(shows(kMapTitle)) << "the map shows again";
    EXPECT_TRUE(shows(aboutTitle())) << "the box shows again";
    EXPECT_EQ(transientFor(kMapTitle), window->topLevel());

    // The box waited for its answer all along.
    const tarn::test::PromptSeen seen = answerPrompt([] {}, aboutTitle(), {}, {XK_Return});
    EXPECT_TRUE(seen.answered);
    EXPECT_TRUE(shows(kMapTitle));

    // A map shown again by its toggle after the host hid and showed the
    // editor with the map hidden.
    window->click(kMapToggleX, kMapToggleY);
    ASSERT_TRUE(idleUntil([&] { return !shows(kMapTitle); })) << "the toggle hides the map";
    window->hideTopLevel();
    idles(5);
    window->showTopLevel();
    idles(5);
    EXPECT_FALSE(shows(kMapTitle)) << "a map the user hid stays hidden";
    openMap();
}

TEST_P(OwnWindowsFollowTheHost, AWindowClosedWhileMinimisedTakesNeitherOursNorTheHostsAlong)
{
    if (!GetParam().windowManager)
        GTEST_SKIP() << "minimising is a window manager's";
    openMap();
    const auto wmState = [&](unsigned long id) { return screen.facts(id).wmState; };
    constexpr int kNormal = 1;
    constexpr int kIconic = 3;
    const unsigned long map = screen.windowTitled(kMapTitle);
    const unsigned long main = window->mainWindow();

    // The user minimises the host's window: the window manager minimises
    // the windows transient for it with it (our map), and the window it is
    // transient for (the host's main window).
    window->minimiseTopLevel();
    idleUntil([&] { return wmState(map) == kIconic; });
    saveScreen("own-windows-minimised");
    EXPECT_EQ(wmState(map), kIconic) << "the map minimised with the host's window";

    // The host closes its window while it is minimised, the user brings the
    // host's main window back, and the host shows its window again.
    window->hideTopLevel();
    idles(10);
    EXPECT_NE(wmState(map), kIconic) << "the map is no minimised window while the editor is closed";
    EXPECT_FALSE(shows(kMapTitle));
    window->restoreMainWindow();
    idles(10);
    saveScreen("own-windows-host-restored");
    EXPECT_FALSE(shows(kMapTitle)) << "the editor is still closed";
    window->showTopLevel();
    idleUntil([&] { return shows(kMapTitle); });
    idles(10);
    saveScreen("own-windows-shown-after-minimised");
    EXPECT_EQ(wmState(main), kNormal) << "the host's main window stays";
    EXPECT_EQ(wmState(window->topLevel()), kNormal) << "the host's window shows";
    EXPECT_TRUE(shows(kMapTitle)) << "the map shows again with the editor";
    EXPECT_EQ(wmState(screen.windowTitled(kMapTitle)), kNormal);
    EXPECT_EQ(transientFor(kMapTitle), window->topLevel());
}

TEST_P(OwnWindowsFollowTheHost, TheMapOpensBesideItsEditorWhereverTheHostMovedIt)
{
    // The host (or the user) moves the editor's window after it opened.
    constexpr int kMovedX = 220;
    constexpr int kMovedY = 180;
    screen.move(window->topLevel(), kMovedX, kMovedY);
    idles(10);
    const testhost::ManagedWindowFacts editor = screen.facts(window->window());
    window->click(kMapToggleX, kMapToggleY);
    ASSERT_TRUE(idleUntil([&] { return shows(kMapTitle); })) << "the toggle opens the map";
    // By the editor's corner (a window manager may shift it by its frame, and
    // on a busy machine moves it there a little after it shows).
    const int tolerance = GetParam().windowManager ? 30 : 0;
    const auto beside = [&](const testhost::ManagedWindowFacts& facts) {
        return std::abs(facts.x - (editor.x + 20)) <= tolerance && std::abs(facts.y - (editor.y + 50)) <= tolerance;
    };
    idleUntil([&] { return beside(screen.facts(screen.windowTitled(kMapTitle))); });
    const testhost::ManagedWindowFacts map = screen.facts(screen.windowTitled(kMapTitle));
    saveScreen("map-beside-moved-editor");
    EXPECT_NEAR(map.x, editor.x + 20, tolerance);
    EXPECT_NEAR(map.y, editor.y + 50, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Hosts, OwnWindowsFollowTheHost,
                         ::testing::ValuesIn(tarn::test::hostSetupsWithAndWithoutWindowManager()),
                         tarn::test::hostSetupName);

} // namespace
