// The built plug-ins' editors in a host's X11 window, through the test
// host: one child window of the editor's size, clean closing in every order
// a host may choose, and every way hosts divide their threads: editor calls
// on the thread that made the plug-in or on an editor thread of their own
// (Ardour), instances made and deleted while another editor runs, two
// editors open at once, the editor's thread changing between opens. Needs a
// display (Xvfb); skipped without.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>

#include "tests/support/process/ProcessResources.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/vstgui/ArtworkFolder.h"
#include "tests/support/ui/window/HostWindowTest.h"

using testhost::EditorWindow;
using testhost::LoadedPlugin;

namespace {

class EditorInHostWindow : public tarn::test::HostWindowTest
{
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        if (plugin != nullptr)
        {
            ASSERT_TRUE(plugin->editorRect(rect));
        }
    }
    void idles(int count) { HostWindowTest::idles(count, 5); }
    void openAndIdle()
    {
        ASSERT_TRUE(plugin->openEditor(window->window()));
        idles(3);
    }
    // How many colours the window shows: 1 for a window nobody draws in.
    size_t coloursShown() const
    {
        const testhost::Screenshot shot = window->grab();
        std::set<uint32_t> colours;
        for (int y = 0; y < shot.height; y += 4)
            for (int x = 0; x < shot.width; x += 4)
                colours.insert(shot.at(x, y));
        return colours.size();
    }

    vst::ERect rect{};
};

TEST_P(EditorInHostWindow, OpensOneMappedChildOfTheEditorsSize)
{
    EXPECT_EQ(rect.right - rect.left, 1016);
    EXPECT_EQ(rect.bottom - rect.top, 743);
    openAndIdle();
    const std::vector<testhost::ChildWindow> children = window->children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_TRUE(children[0].mapped);
    EXPECT_EQ(children[0].x, 0);
    EXPECT_EQ(children[0].y, 0);
    EXPECT_EQ(children[0].width, 1016);
    EXPECT_EQ(children[0].height, 743);
    // What the screen shows: the bar's picture (beside its last control) above the skin's background.
    const testhost::Screenshot screen = window->grab();
    const juce::Image background = tarn::test::loadArtwork(1000);
    const juce::Image bar = tarn::test::loadArtwork(164);
    ASSERT_TRUE(background.isValid() && bar.isValid());
    for (const auto& [x, y] : {std::pair{10, 40}, {500, 400}, {1000, 730}})
        EXPECT_EQ(screen.at(x, y) & 0xffffffu, background.getPixelAt(x, y).getARGB() & 0xffffffu) << x << "," << y;
    EXPECT_EQ(screen.at(1014, 15) & 0xffffffu, bar.getPixelAt(1014, 15).getARGB() & 0xffffffu);
    save(screen, "editor-open");
    plugin->closeEditor();
    EXPECT_EQ(window->countWindowsBelow(), 0);
}

TEST_P(EditorInHostWindow, FiftyOpenCloseCyclesLeaveNoWindowAndNoDescriptor)
{
    openAndIdle(); // the first open connects to the display, which stays
    plugin->closeEditor();
    idles(1);
    const int descriptors = tarn::test::openFileDescriptors();
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        ASSERT_TRUE(plugin->openEditor(window->window())) << cycle;
        idles(2);
        ASSERT_EQ(window->children().size(), 1u) << cycle;
        plugin->closeEditor();
        idles(1);
        ASSERT_EQ(window->countWindowsBelow(), 0) << cycle;
    }
    EXPECT_EQ(tarn::test::openFileDescriptors(), descriptors);
}

TEST_P(EditorInHostWindow, ASecondOpenWithoutCloseKeepsOneWindow)
{
    openAndIdle();
    openAndIdle();
    EXPECT_EQ(window->children().size(), 1u);
    plugin->closeEditor();
    plugin->closeEditor(); // a second close is harmless
    EXPECT_EQ(window->countWindowsBelow(), 0);
}

TEST_P(EditorInHostWindow, DeletingThePluginWithTheEditorOpenClosesIt)
{
    openAndIdle();
    plugin.reset();
    EXPECT_EQ(window->countWindowsBelow(), 0);
}

TEST_P(EditorInHostWindow, AHostDestroyingItsWindowBeforeCloseCrashesNothing)
{
    openAndIdle();
    window->destroyWindow();
    plugin->idleEditor();
    plugin->idleEditor();
    plugin->closeEditor();
    plugin->idleEditor();
    plugin.reset();
    SUCCEED();
}

TEST_P(EditorInHostWindow, OpenWithoutAWindowAnswersFalse)
{
    EXPECT_FALSE(plugin->openEditor(0));
    EXPECT_EQ(window->countWindowsBelow(), 0);
    plugin->idleEditor();
    plugin->closeEditor();
}

TEST_P(EditorInHostWindow, TheEditorFollowsTheThreadThatDrivesItFromOneOpenToTheNext)
{
    openAndIdle();
    plugin->closeEditor();
    // The host moves its editor calls to yet another thread (a host that
    // restarts its editor thread, say): the editor draws there as well.
    plugin->driveEditorFrom(nullptr); // each call runs where it is made
    std::thread other([&] {
        EXPECT_TRUE(plugin->openEditor(window->window()));
        for (int i = 0; i < 3; ++i)
            plugin->idleEditor();
    });
    other.join();
    EXPECT_GT(coloursShown(), 10u);
    std::thread closer([&] { plugin->closeEditor(); });
    closer.join();
    EXPECT_EQ(window->countWindowsBelow(), 0);
    // And back where it began.
    plugin->driveEditorFrom(editorThread.get());
    openAndIdle();
    EXPECT_GT(coloursShown(), 10u);
}

TEST_P(EditorInHostWindow, InstancesComeAndGoWhileAnotherEditorRuns)
{
    openAndIdle();
    // The host's editor thread keeps idling this editor while its other
    // thread makes, plays and deletes instances, as Ardour does when a track
    // is added or removed with a plug-in window open.
    std::atomic<bool> stop{false};
    std::thread host([&] {
        while (!stop.load())
            idles(1);
    });
    for (int round = 0; round < 6; ++round)
    {
        std::string error;
        std::unique_ptr<LoadedPlugin> other = load(&error);
        ASSERT_NE(other, nullptr) << error;
        other->setParameter(26, 0.1f * static_cast<float>(round));
        std::vector<float> left, right;
        other->processReplacing(kBlock, left, right);
    }
    stop = true;
    host.join();
    idles(2);
    EXPECT_GT(coloursShown(), 10u);
    EXPECT_EQ(window->children().size(), 1u);
}

TEST_P(EditorInHostWindow, TwoInstancesEditorsOpenAtOnceEachDrawInItsWindow)
{
    std::string error;
    std::unique_ptr<LoadedPlugin> second = load(&error);
    ASSERT_NE(second, nullptr) << error;
    std::unique_ptr<EditorWindow> secondWindow =
        EditorWindow::create(kWidth, kHeight, 80, 120, &error, editorThread.get());
    ASSERT_NE(secondWindow, nullptr) << error;
    openAndIdle();
    ASSERT_TRUE(second->openEditor(secondWindow->window()));
    for (int i = 0; i < 4; ++i)
    {
        idles(1);
        secondWindow->runIdles([&] { second->idleEditor(); }, 1, 5);
    }
    EXPECT_GT(coloursShown(), 10u);
    EXPECT_EQ(secondWindow->children().size(), 1u);
    second->closeEditor();
    EXPECT_EQ(secondWindow->countWindowsBelow(), 0);
    second.reset();
    // The first goes on after the second instance went.
    idles(2);
    EXPECT_GT(coloursShown(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Hosts, EditorInHostWindow, ::testing::ValuesIn(tarn::test::hostSetups()),
                         tarn::test::hostSetupName);

// The shot tool is a host of its own: one run per build.
class EditorShotTool : public ::testing::TestWithParam<tarn::test::PluginBuild>
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "no display";
    }
};

TEST_P(EditorShotTool, SavesTheEditorsPicture)
{
    const juce::File shot =
        tarn::test::TestOutput::folder().getChildFile(std::string("editor-shot-") + GetParam().name + ".png");
    shot.deleteFile();
    const std::string command = std::string("'") + TARN_EDITOR_SHOT_PATH + "' --plugin '" + GetParam().path
                                + "' --out '" + shot.getFullPathName().toStdString() + "' --idles 3 --click 500,400";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const juce::Image picture = juce::ImageFileFormat::loadFrom(shot);
    EXPECT_EQ(picture.getWidth(), 1016);
    EXPECT_EQ(picture.getHeight(), 743);
}

INSTANTIATE_TEST_SUITE_P(Builds, EditorShotTool, ::testing::ValuesIn(tarn::test::pluginBuilds()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
