// The built plug-ins' editors in a host's X11 window, through the test
// host: one child window of the editor's size, clean closing in every order
// a host may choose. Needs a display (Xvfb); skipped without.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "tests/support/ArtworkFolder.h"
#include "tests/support/PluginPaths.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/TestOutput.h"
#include "tools/testhost/EditorWindow.h"
#include "tools/testhost/LoadedPlugin.h"

using testhost::EditorWindow;
using testhost::LoadedPlugin;

namespace {

class EditorInHostWindow : public ::testing::TestWithParam<tarntest::PluginBuild>
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "no display";
        std::string error;
        plugin = LoadedPlugin::load(GetParam().path, testhost::HostConfig{}, &error);
        ASSERT_NE(plugin, nullptr) << error;
        plugin->start();
        ASSERT_TRUE(plugin->editorRect(rect));
        window = EditorWindow::create(rect.right - rect.left, rect.bottom - rect.top, 40, 40, &error);
        ASSERT_NE(window, nullptr) << error;
    }
    void idles(int count)
    {
        window->runIdles([this] { plugin->idleEditor(); }, count, 5);
    }
    void openAndIdle()
    {
        ASSERT_TRUE(plugin->openEditor(window->window()));
        idles(3);
    }

    std::unique_ptr<LoadedPlugin> plugin;
    std::unique_ptr<EditorWindow> window;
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
    const juce::Image background = tarntest::loadArtwork(1000);
    const juce::Image bar = tarntest::loadArtwork(164);
    ASSERT_TRUE(background.isValid() && bar.isValid());
    for (const auto& [x, y] : {std::pair{10, 40}, {500, 400}, {1000, 730}})
        EXPECT_EQ(screen.at(x, y) & 0xffffffu, background.getPixelAt(x, y).getARGB() & 0xffffffu) << x << "," << y;
    EXPECT_EQ(screen.at(1014, 15) & 0xffffffu, bar.getPixelAt(1014, 15).getARGB() & 0xffffffu);
    const std::string shot = GetParam().name == std::string("instrument")
                                 ? std::string("editor-open.png")
                                 : std::string("editor-open-") + GetParam().name + ".png";
    EXPECT_TRUE(screen.writePng(tarn::test::TestOutput::folder().getChildFile(shot).getFullPathName().toStdString()));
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

TEST_P(EditorInHostWindow, OpenWithoutAWindowOrOffTheUiThreadAnswersFalse)
{
    EXPECT_FALSE(plugin->openEditor(0));
    bool opened = true;
    std::thread other([&] { opened = plugin->openEditor(window->window()); });
    other.join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(window->countWindowsBelow(), 0);
    plugin->idleEditor();
    plugin->closeEditor();
}

TEST_P(EditorInHostWindow, TheShotToolSavesTheEditorsPicture)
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

INSTANTIATE_TEST_SUITE_P(Builds, EditorInHostWindow, ::testing::ValuesIn(tarntest::pluginBuilds()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
