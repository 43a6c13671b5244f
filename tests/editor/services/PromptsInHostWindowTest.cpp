// The editor's boxes and choosers as a host meets them: the built plug-ins in
// the test host's X11 window, driven with XTest. Every box and chooser shows
// between the host's editor calls (none of them waits for the user, in either
// threading model), stays with the host's window that holds the editor, and
// does what it did once the user answers it: Export writes, the replace
// question replaces, Import imports, the learn menu's name prompt and its
// replace question make and empty a configuration. Closing the editor or
// deleting the instance with one open takes it away and drops its answer.
// Two instances' map windows open by their own editors. The locale is the
// host's while the user types into a box, not for a moment another.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem.hpp>

#include "tests/support/process/ScopedEnvironment.h"
#include "tests/support/ui/window/HostWindowTest.h"
#include "tools/testhost/PopupAnswer.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/keysym.h>

namespace prompts_in_host_window_test {

namespace {

// The top bar's Export menu, Import button, MIDI assignment menu and Map
// toggle, in window coordinates.
constexpr int kExportX = 405;
constexpr int kImportX = 436;
constexpr int kLearnMenuX = 967;
constexpr int kMapToggleX = 690;
constexpr int kBarY = 12;
// Generous guards against a call that waits for the user: while a window
// shows, and for the call that opened it (the first box of a process reads
// JUCE's font list, slow on a loaded machine).
constexpr double kHangGuardSeconds = 0.5;
constexpr double kOpeningGuardSeconds = 5.0;

const char* const kExportTitle = "Please select the file you want to export...";
const char* const kImportTitle = "Please select the file you want to import...";
const char* const kConfigNameTitle = "New configuration name";
const char* const kMapTitle = "Sound MAP";

class PromptsInHostWindow : public tarn::test::HostWindowTest
{
protected:
    void SetUp() override
    {
        // The choosers start in the home folder: one of the test's own.
        data.makeFolder("home");
        home.set("HOME", data.path("home").string());
        data.writeBank(0, "Mine", {{"Pads", {"Warm", "Cold"}}});
        HostWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        open(10);
        // A user bank's preset: Mine > Pads > Warm.
        ASSERT_TRUE(choose(77, 11, {XK_Down, XK_Right, XK_Right, XK_Return})) << "the bank menu took the keys";
        idles(10);
    }
    // What the host saw is what a good guest gives it.
    void expectAGoodGuest(const tarn::test::PromptSeen& seen, const std::string& title)
    {
        EXPECT_TRUE(seen.answered) << title << ": the user's keys closed it";
        EXPECT_TRUE(seen.shownBetweenCalls) << title << ": no editor call waited for the user";
        EXPECT_LT(seen.longestCallSeconds, kHangGuardSeconds) << title;
        EXPECT_LT(seen.openingCallSeconds, kOpeningGuardSeconds) << title << ": the call that opened it";
        expectWithTheEditor(seen, title);
    }
    // Picks the first entry of the menu at (x, kBarY) with the keyboard.
    void pickFirst(int x) { ASSERT_TRUE(choose(x, kBarY, {XK_Down, XK_Return})) << "the menu at " << x; }
    int bankFolders() const
    {
        int count = 0;
        while (data.exists("save/P" + std::to_string(count)))
            ++count;
        return count;
    }
    std::vector<std::string> exported() const
    {
        std::vector<std::string> files;
        for (const auto& entry : boost::filesystem::directory_iterator(data.path("home")))
            if (entry.path().extension() == ".tarnbank")
                files.push_back(entry.path().filename().string());
        return files;
    }

    tarn::test::ScopedEnvironment home;
};

TEST_P(PromptsInHostWindow, ExportReplaceAndImportAnswerBetweenEditorCalls)
{
    // Export > Bank: the chooser suggests the bank's name; Return saves.
    tarn::test::PromptSeen seen =
        answerPrompt([this] { pickFirst(kExportX); }, kExportTitle, {}, {XK_Return}, shotPath("export-chooser"));
    expectAGoodGuest(seen, kExportTitle);
    const std::vector<std::string> files = exported();
    ASSERT_EQ(files.size(), 1u) << "Export wrote the bank file";
    const std::string file = "home/" + files[0];
    const std::string written = data.readFile(file);
    EXPECT_FALSE(written.empty());

    // Again over the same file: the replace question follows the chooser's
    // answer, and Replace (Return) writes the bank over what is there.
    data.writeFile(file, "old");
    seen = answerPrompt([this] { pickFirst(kExportX); }, kExportTitle, {}, {XK_Return});
    expectAGoodGuest(seen, kExportTitle);
    const std::string question = files[0] + " already exists. Do you want to replace it ?";
    EXPECT_EQ(data.readFile(file), "old") << "nothing written before the user answers";
    seen = answerPrompt([] {}, question, {}, {XK_Return}, shotPath("export-replace"));
    expectAGoodGuest(seen, question);
    EXPECT_EQ(data.readFile(file), written) << "Replace replaced";

    // Cancel (Escape) keeps the file.
    data.writeFile(file, "kept");
    answerPrompt([this] { pickFirst(kExportX); }, kExportTitle, {}, {XK_Return});
    seen = answerPrompt([] {}, question, {}, {XK_Escape});
    EXPECT_TRUE(seen.answered);
    EXPECT_EQ(data.readFile(file), "kept");
    data.writeFile(file, written);

    // Import: a double click on the file (the list's first row) imports it
    // as a new bank.
    const int banks = bankFolders();
    const testhost::ScreenLook screen;
    window->click(kImportX, kBarY);
    ASSERT_TRUE(idleUntil([&] { return screen.windowTitled(kImportTitle) != 0; })) << "the chooser shows";
    idles(15); // its list is read
    const testhost::ManagedWindowFacts chooser = screen.facts(screen.windowTitled(kImportTitle));
    save(window->grabScreen(chooser.x, chooser.y, chooser.width, chooser.height), "import-chooser");
    EXPECT_EQ(chooser.transientFor, window->window());
    for (int click = 0; click < 2; ++click)
        window->clickOnScreen(chooser.x + 90, chooser.y + 87);
    EXPECT_TRUE(idleUntil([&] { return screen.windowTitled(kImportTitle) == 0; })) << "the double click chose";
    idles(5);
    EXPECT_EQ(bankFolders(), banks + 1) << "Import imported";
}

TEST_P(PromptsInHostWindow, TheLearnMenusNamePromptAndReplaceQuestionAnswerBetweenEditorCalls)
{
    // "New Config": the name prompt; Return keeps "New Config" and makes it.
    tarn::test::PromptSeen seen = answerPrompt(
        [this] { pickFirst(kLearnMenuX); }, kConfigNameTitle, {}, {XK_Return}, shotPath("learn-config-name"));
    expectAGoodGuest(seen, kConfigNameTitle);
    // Again: the name is taken now, so the replace question follows.
    seen = answerPrompt([this] { pickFirst(kLearnMenuX); }, kConfigNameTitle, {}, {XK_Return});
    expectAGoodGuest(seen, kConfigNameTitle);
    const std::string question = "Replace New Config?";
    seen = answerPrompt([] {}, question, {}, {XK_Return}, shotPath("learn-replace"));
    expectAGoodGuest(seen, question);
}

TEST_P(PromptsInHostWindow, TypingANameLeavesTheHostsLocaleInForce)
{
    // The host runs in the "C" locale while its environment names another,
    // which a plug-in that set the locale from the environment would bring
    // in; another thread of the host looks at the locale all along.
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    tarn::test::ScopedEnvironment locale;
    locale.set("LC_ALL", "C.UTF-8");
    std::atomic<bool> watching{true};
    std::atomic<int> otherLocales{0};
    std::thread watcher([&] {
        while (watching)
            if (const char* now = std::setlocale(LC_ALL, nullptr); now == nullptr || std::strcmp(now, "C") != 0)
                ++otherLocales;
    });
    const tarn::test::PromptSeen seen =
        answerPrompt([this] { pickFirst(kLearnMenuX); }, kConfigNameTitle, "Keys", {XK_Return});
    watching = false;
    watcher.join();
    EXPECT_TRUE(seen.answered);
    EXPECT_EQ(otherLocales, 0) << "the locale changed while the user typed";
}

TEST_P(PromptsInHostWindow, ClosingTheEditorOrDeletingTheInstanceTakesAnOpenChooserAway)
{
    const testhost::ScreenLook screen;
    const auto chooserShows = [&] { return screen.windowTitled(kExportTitle) != 0; };
    pickFirst(kExportX);
    ASSERT_TRUE(idleUntil(chooserShows)) << "the chooser shows";
    plugin->closeEditor();
    EXPECT_FALSE(chooserShows()) << "it went with the editor";
    EXPECT_TRUE(exported().empty());
    open(10);
    idles(20);
    EXPECT_TRUE(exported().empty()) << "its answer was dropped";

    // The same with the instance deleted while the editor is open.
    pickFirst(kExportX);
    ASSERT_TRUE(idleUntil(chooserShows));
    plugin->closeEditor();
    plugin.reset();
    EXPECT_FALSE(chooserShows());
    plugin = load(nullptr);
    ASSERT_NE(plugin, nullptr);
    open(10);
    ASSERT_TRUE(choose(77, 11, {XK_Down, XK_Right, XK_Right, XK_Return})) << "Mine > Pads > Warm";
    idles(10);
    // The editor answers as before: the chooser opens again and saves.
    const tarn::test::PromptSeen seen = answerPrompt([this] { pickFirst(kExportX); }, kExportTitle, {}, {XK_Return});
    expectAGoodGuest(seen, kExportTitle);
    EXPECT_EQ(exported().size(), 1u);
}

TEST_P(PromptsInHostWindow, TwoInstancesMapsOpenByTheirOwnEditorsAndStayWithTheirHosts)
{
    constexpr int kSecondLeft = 250;
    constexpr int kSecondTop = 260;
    std::string error;
    std::unique_ptr<testhost::LoadedPlugin> second = load(&error);
    ASSERT_NE(second, nullptr) << error;
    std::unique_ptr<testhost::EditorWindow> secondWindow =
        testhost::EditorWindow::create(kWidth, kHeight, kSecondLeft, kSecondTop, &error, editorThread.get());
    ASSERT_NE(secondWindow, nullptr) << error;
    ASSERT_TRUE(second->openEditor(secondWindow->window()));
    const auto idleBoth = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            idles(1);
            secondWindow->runIdles([&] { second->idleEditor(); }, 1);
        }
    };
    idleBoth(5);

    const testhost::ScreenLook screen;
    window->click(kMapToggleX, kBarY);
    idleBoth(10);
    ASSERT_TRUE(idleUntil([&] { return screen.windowsTitled(kMapTitle).size() == 1; }));
    secondWindow->click(kMapToggleX, kBarY);
    const auto bothShown = [&] {
        idleBoth(1);
        return screen.windowsTitled(kMapTitle).size() == 2;
    };
    ASSERT_TRUE(idleUntil(bothShown));
    idleBoth(10);

    // Each map is transient for its own host's window, by its editor's corner.
    struct Expected
    {
        unsigned long host;
        int left, top;
    };
    const Expected expected[] = {{window->window(), kLeft, kTop}, {secondWindow->window(), kSecondLeft, kSecondTop}};
    const std::vector<unsigned long> maps = screen.windowsTitled(kMapTitle);
    for (const Expected& editor : expected)
    {
        const auto mine = std::find_if(
            maps.begin(), maps.end(), [&](unsigned long map) { return screen.facts(map).transientFor == editor.host; });
        ASSERT_NE(mine, maps.end()) << "a map stays with the host window " << editor.host;
        const testhost::ManagedWindowFacts facts = screen.facts(*mine);
        EXPECT_EQ(facts.netName, kMapTitle);
        EXPECT_TRUE(facts.netNameIsUtf8);
        EXPECT_EQ(facts.className, "TarnV2");
        EXPECT_EQ(facts.x, editor.left + 20);
        EXPECT_EQ(facts.y, editor.top + 50);
    }
    EXPECT_NE(screen.facts(maps[0]).x, screen.facts(maps[1]).x) << "the second map does not cover the first";

    second->closeEditor();
    secondWindow.reset();
    second.reset();
}

INSTANTIATE_TEST_SUITE_P(Hosts, PromptsInHostWindow, ::testing::ValuesIn(tarn::test::hostSetups()),
                         tarn::test::hostSetupName);

} // namespace

} // namespace prompts_in_host_window_test
