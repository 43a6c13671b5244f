// A built plug-in (either build, the test's parameter) in the test host over
// a temporary data folder, started at 44.1 kHz in blocks of 512, with a real
// X11 window of the editor's size (1016 x 743 at 40, 40) to open its editor
// in: the fixture of the end-to-end editor tests. Skipped without a display.
// Header only: only the tests that link the host's window code include it.
// Threads: the test's (the host's UI and audio thread at once).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/PluginPaths.h"
#include "tests/support/TempDataFolder.h"
#include "tests/support/TestOutput.h"
#include "tools/testhost/EditorWindow.h"
#include "tools/testhost/LoadedPlugin.h"

namespace tarntest {

class HostWindowTest : public ::testing::TestWithParam<PluginBuild>
{
protected:
    static constexpr int kRate = 44100;
    static constexpr int kBlock = 512;
    static constexpr int kWidth = 1016;
    static constexpr int kHeight = 743;

    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "no display";
        std::string error;
        plugin = testhost::LoadedPlugin::load(GetParam().path, testhost::HostConfig{}, &error);
        ASSERT_NE(plugin, nullptr) << error;
        plugin->start(kRate, kBlock);
        window = testhost::EditorWindow::create(kWidth, kHeight, 40, 40, &error);
        ASSERT_NE(window, nullptr) << error;
    }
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
        // The instrument's plain, the effect's with "effect-" before it.
        return tarn::test::TestOutput::pathOf(std::string(GetParam().isEffect ? "effect-" : "") + name + ".png");
    }
    void save(const testhost::Screenshot& shot, const std::string& name)
    {
        EXPECT_TRUE(shot.writePng(shotPath(name))) << name;
    }

    tarn::test::TempDataFolder data;
    std::unique_ptr<testhost::LoadedPlugin> plugin;
    std::unique_ptr<testhost::EditorWindow> window;
};

} // namespace tarntest
