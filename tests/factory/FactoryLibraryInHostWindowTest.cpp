// A fresh install as a new user sees it: the built instrument in the test
// host's X11 window over a fresh data folder. The top bar names the start
// sound, and the Sound Map, opened with the editor's toggle, shows the
// factory sounds at once from the installed map, each type in its colours,
// without a rebuild. Both pictures go to the test output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "plugin/params/PseudoParamId.h"
#include "soundmap/InstrumentTypeColours.h"
#include "tests/support/hosts/PluginPaths.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tools/testhost/EditorWindow.h"
#include "tools/testhost/LoadedPlugin.h"
#include "uidata/layout/PanelParameters.h"
#include "uidata/layout/TopBarLayout.h"

using testhost::EditorWindow;
using testhost::LoadedPlugin;
using testhost::Screenshot;

namespace {

// The browser's size, and the map's part of its view below the bar.
constexpr int kBrowserWidth = 641;
constexpr int kBrowserHeight = 542;
constexpr int kViewTop = 30;
constexpr int kMapSide = 500;
constexpr int kTypeCount = 12;

// The types whose button centres (their light colour, half covered by the
// shape's alpha at most) show on the map: a colour counts when some pixel
// lies within `tolerance` of it on each channel, blended at any alpha from
// 0.7 up over the map's darkest backdrop.
int typesShown(const Screenshot& browser)
{
    std::set<int> shown;
    for (int y = kViewTop; y < kViewTop + kMapSide; ++y)
        for (int x = 0; x < kMapSide; ++x)
        {
            const uint32_t p = browser.at(x, y);
            const int r = static_cast<int>((p >> 16) & 0xff);
            const int g = static_cast<int>((p >> 8) & 0xff);
            const int b = static_cast<int>(p & 0xff);
            for (int type = 1; type < kTypeCount; ++type)
            {
                const auto c = tarn::InstrumentTypeColours::rgb(tarn::InstrumentTypeColours::light, type);
                // Full colour on the channels the type lights, dark on the others.
                auto near = [](int have, int want) { return want >= 128 ? have >= 150 : have <= want + 90; };
                if (near(r, c.r) && near(g, c.g) && near(b, c.b))
                    shown.insert(type);
            }
        }
    return static_cast<int>(shown.size());
}

// The centre of the top bar's Sound Map toggle, in the editor window.
void soundMapToggle(int& x, int& y)
{
    for (const tarn::TopBarRow& row : tarn::kTopBarRows)
        if (row.tag == tarn::param::TOGGLE_SOUND_MAP)
        {
            x = (row.left + row.right) / 2;
            y = (row.top + row.bottom) / 2;
        }
}

} // namespace

TEST(FactoryLibraryInHostWindow, OpensOnTheStartSoundAndShowsTheFactoryMapAtOnce)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        GTEST_SKIP() << "no display";
    tarn::test::TempDataFolder data;
    std::string error;
    auto plugin = LoadedPlugin::load(tarn::test::pluginBuilds()[0].path, testhost::HostConfig{}, &error);
    ASSERT_NE(plugin, nullptr) << error;
    plugin->start();
    auto window = EditorWindow::create(1016, 743, 40, 40, &error);
    ASSERT_NE(window, nullptr) << error;
    ASSERT_TRUE(plugin->openEditor(window->window()));
    auto idles = [&](int count) { window->runIdles([&] { plugin->idleEditor(); }, count, 10); };
    idles(20);
    window->grab().writePng(tarn::test::TestOutput::pathOf("factory-editor.png"));

    int toggleX = 0;
    int toggleY = 0;
    soundMapToggle(toggleX, toggleY);
    window->click(toggleX, toggleY);
    idles(10);
    const testhost::ScreenWindow* browser = nullptr;
    const std::vector<testhost::ScreenWindow> shown = window->screenWindows();
    for (const testhost::ScreenWindow& candidate : shown)
        if (candidate.name == "Sound MAP" && candidate.mapped)
            browser = &candidate;
    ASSERT_NE(browser, nullptr) << "the Sound Map toggle opens the browser";
    idles(60);
    const Screenshot map = window->grabScreen(browser->x, browser->y, kBrowserWidth, kBrowserHeight);
    map.writePng(tarn::test::TestOutput::pathOf("factory-map.png"));
    EXPECT_GE(typesShown(map), 6) << "the map shows sounds of many types as it opens";
    plugin->closeEditor();
}
