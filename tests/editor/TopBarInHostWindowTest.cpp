// The top bar as a user meets it: the built plug-ins in the test host's X11
// window over a library in a temporary data folder, driven with XTest. Save
// rewrites the edited preset on disk; Save As opens its (modal) popup, whose
// "New bank ..." is chosen with the keyboard while the host's idle call runs
// the popup, and makes a bank on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/PluginPaths.h"
#include "tests/support/TempDataFolder.h"
#include "tests/support/TestOutput.h"
#include "tools/testhost/EditorWindow.h"
#include "tools/testhost/LoadedPlugin.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using testhost::EditorWindow;
using testhost::LoadedPlugin;

namespace {

constexpr int kCutoff = 26;
// The value of one parameter in a Parametres file, whose lines read
// "<identifier> <value>".
float parameterOf(const std::string& parameters, const std::string& identifier)
{
    std::istringstream lines(parameters);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(identifier + " ", 0) == 0)
            return std::stof(line.substr(identifier.size() + 1));
    return NAN;
}

// Presses and releases keys through a second connection to the X server, as
// a user at the keyboard does while the host's UI thread is busy.
void pressKeys(const std::vector<unsigned long>& keysyms, int gapMs)
{
    Display* keyboard = XOpenDisplay(nullptr);
    if (keyboard == nullptr)
        return;
    for (unsigned long keysym : keysyms)
    {
        const KeyCode key = XKeysymToKeycode(keyboard, keysym);
        XTestFakeKeyEvent(keyboard, key, True, CurrentTime);
        XTestFakeKeyEvent(keyboard, key, False, CurrentTime);
        XSync(keyboard, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
    XCloseDisplay(keyboard);
}

class TopBarInHostWindow : public ::testing::TestWithParam<tarntest::PluginBuild>
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "no display";
        data.writeBank(0, "Mine", {{"Pads", {"Warm", "Cold"}}});
        std::string error;
        plugin = LoadedPlugin::load(GetParam().path, testhost::HostConfig{}, &error);
        ASSERT_NE(plugin, nullptr) << error;
        plugin->start();
        window = EditorWindow::create(1016, 743, 40, 40, &error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(plugin->openEditor(window->window()));
        idles(10);
    }
    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->closeEditor();
        plugin.reset();
    }
    void idles(int count)
    {
        window->runIdles([this] { plugin->idleEditor(); }, count, 10);
    }
    std::vector<std::string> presetFiles() const
    {
        std::vector<std::string> files;
        for (int p = 0; p < 2; ++p)
            files.push_back(data.readFile("save/P0/B0/I" + std::to_string(p) + "/Parametres"));
        return files;
    }
    int bankFolders() const
    {
        int count = 0;
        while (data.exists("save/P" + std::to_string(count)))
            ++count;
        return count;
    }

    tarn::test::TempDataFolder data;
    std::unique_ptr<LoadedPlugin> plugin;
    std::unique_ptr<EditorWindow> window;
};

TEST_P(TopBarInHostWindow, SaveWritesTheEditedPresetAndSaveAsMakesANewBank)
{
    // The plug-in starts in the aggregate bank; the user bank's first preset
    // is chosen in the bank menu with the keyboard: Mine > Pads > Warm.
    std::thread chooser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        pressKeys({XK_Down, XK_Right, XK_Right, XK_Return}, 300);
    });
    window->click(77, 11);
    idles(20);
    chooser.join();
    idles(10);

    const testhost::Screenshot clean = window->grab();
    window->grab().writePng(tarn::test::TestOutput::path(std::string("topbar-") + GetParam().name + ".png"));
    const std::vector<std::string> before = presetFiles();

    plugin->setParameter(kCutoff, 0.3f);
    idles(5);
    const testhost::Screenshot edited = window->grab();
    window->click(16, 12); // Save
    idles(5);
    const testhost::Screenshot saved = window->grab();

    const std::vector<std::string> after = presetFiles();
    int rewritten = 0;
    for (size_t p = 0; p < after.size(); ++p)
        if (after[p] != before[p])
        {
            ++rewritten;
            EXPECT_NEAR(parameterOf(after[p], "CUT_OFF"), 0.3f, 1e-4f) << "preset " << p;
        }
    EXPECT_EQ(rewritten, 1) << "the current preset, and only it";
    // The preset field: "* " while modified, the plain name again once saved.
    auto sameField = [](const testhost::Screenshot& a, const testhost::Screenshot& b) {
        for (int y = 0; y < 24; ++y)
            for (int x = 277; x < 359; ++x)
                if (a.at(x, y) != b.at(x, y))
                    return false;
        return true;
    };
    EXPECT_FALSE(sameField(clean, edited)) << "the field shows the modified mark";
    EXPECT_TRUE(sameField(clean, saved)) << "and loses it after the save";

    // Save As: the popup is modal and runs inside the idle call, so the
    // keys come from another thread of the host while that call waits.
    const int banksBefore = bankFolders();
    std::thread user([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        window->grab().writePng(tarn::test::TestOutput::path(std::string("topbar-menu-") + GetParam().name + ".png"));
        pressKeys({XK_Down, XK_Down, XK_Return}, 300);
    });
    window->click(47, 12); // Save As
    idles(20);
    user.join();
    idles(10);
    EXPECT_EQ(bankFolders(), banksBefore + 1) << "\"New bank ...\" made a bank on disk";
}

INSTANTIATE_TEST_SUITE_P(Builds, TopBarInHostWindow, ::testing::ValuesIn(tarntest::pluginBuilds()),
                         [](const ::testing::TestParamInfo<tarntest::PluginBuild>& info) { return info.param.name; });

} // namespace
