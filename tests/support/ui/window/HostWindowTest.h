// A built plug-in (either build) in the test host over a temporary data
// folder, started at 44.1 kHz in blocks of 512, with a real X11 window of the
// editor's size (1016 x 743 at 40, 40) to open its editor in: the fixture of
// the end-to-end editor tests. Skipped without a display. The parameter also
// says how the host drives the editor: on the test's thread, or, as Ardour
// does, on an editor thread of its own that holds the host's window and X
// connection while the plug-in is made, fed and deleted on the test's; and
// whether a window manager runs on the screen.
// Header only: only the tests that link the host's window code include it.
// Threads: the test's (the host's instance, parameter and audio thread, and
// its editor thread too unless the editor has a thread of its own).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/hosts/PluginPaths.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/window/WindowManager.h"
#include "tools/testhost/EditorWindow.h"
#include "tools/testhost/LoadedPlugin.h"
#include "tools/testhost/PopupAnswer.h"
#include "tools/testhost/ScreenUser.h"

namespace tarn::test {

// Where the host makes its editor calls.
enum class EditorCalls
{
    onTheHostsThread, // the thread that makes the plug-in (most hosts)
    onAnEditorThread, // a thread of their own (Ardour)
};

struct HostSetup
{
    PluginBuild build;
    EditorCalls editorCalls;
    // A window manager runs on the screen (WindowManager), as on a desktop.
    bool windowManager = false;
};

// Both builds, each driven both ways.
inline std::vector<HostSetup> hostSetups()
{
    std::vector<HostSetup> setups;
    for (const PluginBuild& build : pluginBuilds())
        for (EditorCalls calls : {EditorCalls::onTheHostsThread, EditorCalls::onAnEditorThread})
            setups.push_back({build, calls});
    return setups;
}

// The same, each without and with a window manager.
inline std::vector<HostSetup> hostSetupsWithAndWithoutWindowManager()
{
    std::vector<HostSetup> setups;
    for (HostSetup setup : hostSetups())
        for (bool manager : {false, true})
        {
            setup.windowManager = manager;
            setups.push_back(setup);
        }
    return setups;
}

inline std::string hostSetupName(const ::testing::TestParamInfo<HostSetup>& info)
{
    return std::string(info.param.build.name)
           + (info.param.editorCalls == EditorCalls::onAnEditorThread ? "_editorThread" : "")
           + (info.param.windowManager ? "_windowManager" : "");
}

// What the host saw while the plug-in asked its user something.
struct PromptSeen
{
    bool shownBetweenCalls = false;       // the window showed while no editor call ran
    bool answered = false;                // the user's keys closed it
    double openingCallSeconds = 0.0;      // the longest editor idle until it showed (the first box reads JUCE's fonts)
    double longestCallSeconds = 0.0;      // the longest editor idle while it showed
    testhost::ManagedWindowFacts facts{}; // the window's, as it showed
};

class HostWindowTest : public ::testing::TestWithParam<HostSetup>
{
protected:
    static constexpr int kRate = 44100;
    static constexpr int kBlock = 512;
    static constexpr int kWidth = 1016;
    static constexpr int kHeight = 743;
    // Where the host's window is on the screen.
    static constexpr int kLeft = 40;
    static constexpr int kTop = 40;

    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "no display";
        std::string error;
        if (GetParam().windowManager)
        {
            if (!WindowManager::installed())
                GTEST_SKIP() << "no window manager: sudo apt-get install openbox";
            ASSERT_TRUE(windowManager.start(error)) << error;
        }
        if (GetParam().editorCalls == EditorCalls::onAnEditorThread)
            editorThread = std::make_unique<testhost::EditorThread>();
        plugin = load(&error);
        ASSERT_NE(plugin, nullptr) << error;
        window = testhost::EditorWindow::create(kWidth, kHeight, kLeft, kTop, &error, editorThread.get());
        ASSERT_NE(window, nullptr) << error;
        // Keys that come to the host's window go to the editor, as hosts pass them.
        window->passKeysTo([this](int32_t character, int32_t virtualKey, int32_t modifiers) {
            return plugin != nullptr && plugin->editorKeyDown(character, virtualKey, modifiers);
        });
    }
    // Another instance of the same build in this host, started, its editor
    // driven as this one's is.
    std::unique_ptr<testhost::LoadedPlugin> load(std::string* error)
    {
        std::unique_ptr<testhost::LoadedPlugin> loaded =
            testhost::LoadedPlugin::load(build().path, testhost::HostConfig{}, error);
        if (loaded != nullptr)
        {
            loaded->start(kRate, kBlock);
            loaded->driveEditorFrom(editorThread.get());
        }
        return loaded;
    }
    const PluginBuild& build() const { return GetParam().build; }
    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->closeEditor();
        // Before the data folder goes: the last instance writes its files there.
        plugin.reset();
    }

    // Opens the editor in the window and lets it settle.
    void open(int settlingIdles = 5)
    {
        ASSERT_TRUE(plugin->openEditor(window->window()));
        idles(settlingIdles);
    }
    void idles(int count, int intervalMs = testhost::EditorWindow::kIdleIntervalMs)
    {
        window->runIdles([this] { plugin->idleEditor(); }, count, intervalMs);
    }
    // Idles, as a host does, until `done` holds or `patienceMs` passed; true
    // when it held. The plug-in's boxes show between idles and are answered
    // there, so a test that waits for one goes on idling meanwhile.
    bool idleUntil(const std::function<bool()>& done, int patienceMs = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            idles(1);
        }
        return true;
    }
    // Clicks at (x, y) and lets `user` answer, from a thread of its own, the
    // modal window the click opens, while the host goes on idling until the
    // user is done: a menu's window goes only at an idle after its modal
    // loop ends, and a host that stopped idling would keep it on the screen.
    // Returns what `user` returned.
    bool clickAndAnswer(int x, int y, const std::function<bool()>& user)
    {
        std::atomic<bool> done{false};
        bool answered = false;
        std::thread answering([&] {
            answered = user();
            done = true;
        });
        window->click(x, y);
        while (!done)
            idles(1);
        answering.join();
        idles(5);
        return answered;
    }
    // Runs `act` (the input that opens a box or a chooser, with the idles it
    // needs), then idles as a host does, timing each editor idle, while a
    // user answers the window titled `title` from a thread of their own
    // (typing `text`, then `keys`; see ScreenUser), and goes on idling until
    // the user is done. A window that a loop inside an editor call runs never
    // shows between idles, and that idle lasts until the user answers.
    PromptSeen answerPrompt(const std::function<void()>& act, const std::string& title, const std::string& text,
                            const std::vector<unsigned long>& keys, const std::string& screenshotPath = {})
    {
        PromptSeen seen;
        std::atomic<bool> done{false};
        const testhost::ScreenLook screen;
        act();
        // The user answers once the host idles again on its own.
        std::thread user([&] {
            seen.answered = testhost::ScreenUser::typeAndAnswer(title, text, keys, screenshotPath);
            done = true;
        });
        const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done && std::chrono::steady_clock::now() < patience)
        {
            window->runIdles(
                [&] {
                    const auto start = std::chrono::steady_clock::now();
                    plugin->idleEditor();
                    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                    double& longest = seen.shownBetweenCalls ? seen.longestCallSeconds : seen.openingCallSeconds;
                    longest = std::max(longest, took.count());
                },
                1);
            if (!seen.shownBetweenCalls)
                if (const unsigned long shown = screen.windowTitled(title); shown != 0)
                {
                    seen.shownBetweenCalls = true;
                    seen.facts = screen.facts(shown);
                }
        }
        user.join();
        idles(5);
        return seen;
    }
    // The window of `seen` stays with the host's window that holds the
    // editor (transient for it), carries `title` in UTF-8 and the plug-in's
    // class, and showed over the editor.
    void expectWithTheEditor(const PromptSeen& seen, const std::string& title)
    {
        EXPECT_EQ(seen.facts.transientFor, window->window()) << title;
        EXPECT_EQ(seen.facts.netName, title);
        EXPECT_TRUE(seen.facts.netNameIsUtf8) << title;
        EXPECT_EQ(seen.facts.instanceName, "tarnv2") << title;
        EXPECT_EQ(seen.facts.className, "TarnV2") << title;
        const int centreX = seen.facts.x + seen.facts.width / 2;
        const int centreY = seen.facts.y + seen.facts.height / 2;
        EXPECT_TRUE(centreX >= kLeft && centreX < kLeft + kWidth && centreY >= kTop && centreY < kTop + kHeight)
            << title << " centred at " << centreX << ", " << centreY;
    }
    // Clicks a menu button and answers its modal popup with `keys` (X
    // keysyms) as answerPopup does. A popup that missed a key or closed
    // before its keys is left with nothing chosen, so the user simply tries
    // again, up to three times.
    bool choose(int x, int y, const std::vector<unsigned long>& keys, const std::function<void()>& shown = {})
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (clickAndAnswer(x, y, [&keys, &shown, before = testhost::popupsNow()] {
                    return testhost::answerPopup(before, keys, shown);
                }))
                return true;
        }
        return false;
    }
    // A left-button drag from one point of the window to another in ten
    // moves, an idle after each, as a user's hand gives it.
    void drag(int fromX, int fromY, int toX, int toY)
    {
        window->movePointer(fromX, fromY);
        idles(1);
        window->pressButton(1);
        idles(1);
        for (int step = 1; step <= 10; ++step)
        {
            window->movePointer(fromX + (toX - fromX) * step / 10, fromY + (toY - fromY) * step / 10);
            idles(1);
        }
        window->releaseButton(1);
        idles(2);
    }
    // Renders `frames` (whole blocks) and drops the output.
    void render(int frames)
    {
        std::vector<float> left, right;
        for (int done = 0; done < frames; done += kBlock)
            plugin->processReplacing(kBlock, left, right);
    }
    // The host's state chunk, as bytes.
    std::vector<unsigned char> chunk()
    {
        void* data = nullptr;
        const auto size = static_cast<size_t>(plugin->dispatch(vst::effGetChunk, 0, 0, &data));
        const auto* bytes = static_cast<const unsigned char*>(data);
        return bytes != nullptr ? std::vector<unsigned char>(bytes, bytes + size) : std::vector<unsigned char>();
    }
    // Where a screenshot `name` of this build goes in the test output.
    std::string shotPath(const std::string& name) const
    {
        // The instrument's plain, the effect's with "effect-" before it, and
        // with "-editor-thread" after it when the host has an editor thread.
        const bool ownThread = GetParam().editorCalls == EditorCalls::onAnEditorThread;
        return tarn::test::TestOutput::pathOf(std::string(build().isEffect ? "effect-" : "") + name
                                              + (ownThread ? "-editor-thread" : "")
                                              + (GetParam().windowManager ? "-window-manager" : "") + ".png");
    }
    void save(const testhost::Screenshot& shot, const std::string& name)
    {
        EXPECT_TRUE(shot.writePng(shotPath(name))) << name;
    }

    tarn::test::TempDataFolder data;
    // Before everything else on the screen, and gone after it.
    WindowManager windowManager;
    // Before the window and the plug-in, which use it until they go.
    std::unique_ptr<testhost::EditorThread> editorThread;
    std::unique_ptr<testhost::LoadedPlugin> plugin;
    std::unique_ptr<testhost::EditorWindow> window;
};

} // namespace tarn::test
