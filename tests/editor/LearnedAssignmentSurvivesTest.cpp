// A learnt MIDI assignment outlives the process, as a user of a host that
// ends without deleting its plug-ins expects. A child process learns a
// controller the way a user does (the built plug-in in the test host's X11
// window: the bar's Learn button, a click on the cutoff knob, the controller
// from the host), then ends at once with _exit(), deleting nothing. The test
// process then loads the plug-in for the first time, as the next session
// does: the controller moves the cutoff. Once in a fresh data folder, where
// the assignment needs a configuration made for it, once with a configuration
// already current. Both builds, with the host's editor calls on its own
// thread and on an editor thread of their own.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "plugin/params/ParamId.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/ui/editor/PanelGestures.h"
#include "tests/support/ui/window/HostWindowTest.h"
#include "tools/testhost/EditorThread.h"
#include "tools/testhost/EditorWindow.h"
#include "tools/testhost/LoadedPlugin.h"
#include "uidata/layout/ClosedPanelLayout.h"

namespace learned_assignment_survives_test {

using tarn::test::EditorCalls;
using tarn::test::HostSetup;

constexpr int kRate = 44100;
constexpr int kBlock = 512;
constexpr int kBarHeight = 31;
// The bar's Learn button, in window coordinates.
constexpr int kLearnX = 944;
constexpr int kLearnY = 12;
constexpr uint8_t kController = 20;

// The middle of the closed panel's cutoff knob, in window coordinates.
bool cutoffKnob(int& x, int& y)
{
    for (const tarn::PanelControlRow& row : tarn::kClosedPanelRows)
        if (row.parameter == tarn::param::CUT_OFF)
        {
            const VSTGUI::CRect rect = tarn::test::PanelGestures::rowRect(row);
            x = static_cast<int>(rect.left + rect.right) / 2;
            y = static_cast<int>(rect.top + rect.bottom) / 2 + kBarHeight;
            return true;
        }
    return false;
}

void render(testhost::LoadedPlugin& plugin, int frames)
{
    std::vector<float> left, right;
    for (int done = 0; done < frames; done += kBlock)
        plugin.processReplacing(kBlock, left, right);
}

// The child's whole life: learn, then end without deleting anything. Its
// exit code says which step failed (0: all done).
int learnAndVanish(const HostSetup& setup)
{
    std::unique_ptr<testhost::EditorThread> editorThread;
    if (setup.editorCalls == EditorCalls::onAnEditorThread)
        editorThread = std::make_unique<testhost::EditorThread>();
    auto* plugin = testhost::LoadedPlugin::load(setup.build.path, testhost::HostConfig{}).release();
    if (plugin == nullptr)
        return 2;
    plugin->start(kRate, kBlock);
    plugin->driveEditorFrom(editorThread.get());
    auto* window = testhost::EditorWindow::create(1016, 743, 40, 40, nullptr, editorThread.get()).release();
    if (window == nullptr || !plugin->openEditor(window->window()))
        return 3;
    auto idles = [&](int count) { window->runIdles([plugin] { plugin->idleEditor(); }, count); };
    idles(10);
    int x = 0;
    int y = 0;
    if (!cutoffKnob(x, y))
        return 4;
    window->click(kLearnX, kLearnY);
    idles(3);
    window->click(x, y);
    idles(3);
    plugin->sendMidi({{0, {0xB0, kController, 64}}});
    render(*plugin, 4 * kBlock);
    // The idle after the controller carries the learn out.
    idles(3);
    std::fflush(nullptr);
    _exit(0);
}

class LearnedAssignmentSurvives : public ::testing::TestWithParam<HostSetup>
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "no display";
    }

    // Runs the child's life and answers its exit code (-1: it did not exit).
    int runChild() const
    {
        const pid_t child = fork();
        if (child == 0)
            _exit(learnAndVanish(GetParam()));
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
};

TEST_P(LearnedAssignmentSurvives, AHostEndingItsProcessWithoutDeletingThePlugin)
{
    struct Case
    {
        const char* what;
        // Configuration files before the learn (relative path, text).
        std::vector<std::pair<std::string, std::string>> files;
        const char* expectedFile;
    };
    const Case cases[] = {
        {"a fresh data folder", {}, "control/New Config.xml"},
        {"a configuration current",
         {{"control/Live.xml", "<map name=\"Live\" id=\"0\"><map name=\"map\"/></map>"},
          {"control/configurations.props", "<PROPERTIES><VALUE name=\"default\" val=\"Live\"/></PROPERTIES>"}},
         "control/Live.xml"},
    };
    // Every child runs before this process loads the plug-in itself, so each
    // forks a process that holds nothing of it.
    std::vector<std::unique_ptr<tarn::test::TempDataFolder>> folders;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        folders.push_back(std::make_unique<tarn::test::TempDataFolder>());
        for (const auto& [path, text] : c.files)
            folders.back()->writeFile(path, text);
        EXPECT_EQ(runChild(), 0) << "the child learnt and ended";
    }
    for (size_t i = 0; i < folders.size(); ++i)
    {
        const Case& c = cases[i];
        const tarn::test::TempDataFolder& data = *folders[i];
        SCOPED_TRACE(c.what);
        setenv("TARN_DATA_DIR", data.root().c_str(), 1);
        ASSERT_TRUE(data.exists(c.expectedFile));
        EXPECT_NE(data.readFile(c.expectedFile).find("param=\"26\""), std::string::npos)
            << data.readFile(c.expectedFile);

        // The next session: the controller drives the cutoff.
        std::string error;
        auto plugin = testhost::LoadedPlugin::load(GetParam().build.path, testhost::HostConfig{}, &error);
        ASSERT_NE(plugin, nullptr) << error;
        plugin->start(kRate, kBlock);
        plugin->sendMidi({{0, {0xB0, kController, 127}}});
        render(*plugin, kRate * 2);
        EXPECT_EQ(plugin->getParameter(tarn::param::CUT_OFF), 1.0f);
        plugin->sendMidi({{0, {0xB0, kController, 0}}});
        render(*plugin, kRate * 2);
        EXPECT_EQ(plugin->getParameter(tarn::param::CUT_OFF), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, LearnedAssignmentSurvives, ::testing::ValuesIn(tarn::test::hostSetups()),
                         tarn::test::hostSetupName);

} // namespace learned_assignment_survives_test
