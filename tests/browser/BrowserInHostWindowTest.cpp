// The preset browser as a new user meets it: the built instrument in the test
// host's X11 window over a library of three kinds of sound with its map, the
// editor's Sound Map toggle clicked with XTest, then the browser's own
// window: the list, a row, two snapshot memories, the type filter and a
// morph on the pad, with the host reading the parameters and rendering a
// held note while the pointer moves. Closing the editor takes the window
// away; the toggle then makes a new one from the map on disk. The host makes
// its editor calls on its own thread or, as Ardour does, on an editor thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "soundmap/PresetMapRecord.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/PluginPaths.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/browser/SoundKindsLibrary.h"
#include "tests/support/ui/window/HostWindowTest.h"
#include "tools/testhost/EditorWindow.h"
#include "tools/testhost/LoadedPlugin.h"

using testhost::EditorWindow;
using testhost::LoadedPlugin;
using testhost::Screenshot;
using testhost::ScreenWindow;

namespace {

constexpr int kVolume = 0;
constexpr int kCutoff = 26;
constexpr int kBassType = 2;
constexpr int kNote = 57; // A3
// The editor's Sound Map toggle, in the editor window.
constexpr int kToggleX = 690;
constexpr int kToggleY = 12;

// Points of the browser's content (its window has no frame without a
// window manager): the bar's buttons, the list's rows, the type column, the
// morph pad and the map's part of the view.
struct Point
{
    int x;
    int y;
};
constexpr Point kShowList{577, 16};
constexpr Point kShowMorpher{614, 16};
constexpr Point kSnapN{318, 16};
constexpr Point kSnapS{355, 16};
constexpr Point kBassToggle{572, 273};
constexpr int kViewTop = 30;
// Table outline and header above the first row, and the rows' height.
constexpr int kFirstRowTop = kViewTop + 1 + 28;
constexpr int kRowHeight = 22;
constexpr Point kPadNorth{256, kViewTop + 32};
constexpr Point kPadSouth{256, kViewTop + 480};
constexpr int kDragSteps = 12;
constexpr int kPresetsPerKind = 20;
// The map's part of the view, without the scroll bars.
constexpr int kMapWidth = 500;
constexpr int kMapHeight = 500;

// Pixels of the map that belong to preset shapes: their grey outline, or the
// red one of a current preset. The background's glow hardly ever has three
// equal channels at that level.
int shapePixels(const Screenshot& browser)
{
    int count = 0;
    for (int y = kViewTop; y < kViewTop + kMapHeight; ++y)
        for (int x = 0; x < kMapWidth; ++x)
        {
            const uint32_t pixel = browser.at(x, y) & 0xffffffu;
            if (pixel == 0x4c4c4cu || pixel == 0xff0000u)
                ++count;
        }
    return count;
}

class BrowserInHostWindow : public ::testing::TestWithParam<tarn::test::EditorCalls>
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "no display";
        presets = tarn::test::SoundKindsLibrary::write(data.root().string(), kPresetsPerKind);
        records = tarn::test::SoundKindsLibrary::writeMap();
        ASSERT_EQ(records.size(), presets.size()) << "the map holds every preset";
        if (GetParam() == tarn::test::EditorCalls::onAnEditorThread)
            editorThread = std::make_unique<testhost::EditorThread>();
        std::string error;
        plugin = LoadedPlugin::load(tarn::test::pluginBuilds()[0].path, testhost::HostConfig{}, &error);
        ASSERT_NE(plugin, nullptr) << error;
        plugin->start();
        plugin->driveEditorFrom(editorThread.get());
        window = EditorWindow::create(1016, 743, 40, 40, &error, editorThread.get());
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

    // The browser's window on the screen, when one is mapped.
    const ScreenWindow* browserWindow()
    {
        shown = window->screenWindows();
        for (const ScreenWindow& candidate : shown)
            if (candidate.name == "Sound MAP" && candidate.mapped)
                return &candidate;
        return nullptr;
    }
    bool anyBrowserWindow()
    {
        for (const ScreenWindow& candidate : window->screenWindows())
            if (candidate.name == "Sound MAP")
                return true;
        return false;
    }
    void clickBrowser(Point at)
    {
        window->clickOnScreen(origin.x + at.x, origin.y + at.y);
        idles(5);
    }
    Screenshot grabBrowser() const { return window->grabScreen(origin.x, origin.y, 641, 542); }
    // Opens the browser with the editor's toggle; false when no window came.
    bool openBrowser()
    {
        window->click(kToggleX, kToggleY);
        idles(10);
        const ScreenWindow* found = browserWindow();
        if (found == nullptr)
            return false;
        origin = {found->x, found->y};
        size = {found->width, found->height};
        // The navigator takes its picture half a second after layout.
        idles(60);
        return true;
    }

    // The list row of a preset, with the types of `hiddenType` filtered out.
    int rowOf(const std::string& name, int hiddenType = -1) const
    {
        int row = 0;
        for (const tarn::PresetMapRecord& record : records)
        {
            if (record.instrumentType == hiddenType)
                continue;
            if (name == record.name)
                return row;
            ++row;
        }
        return -1;
    }
    const tarn::test::SoundKindsLibrary::Preset& preset(const std::string& name) const
    {
        return *std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.name == name; });
    }
    // The host reads the sound's name where the plug-in keeps it, in the
    // category path of its state ("bank/sub-bank/preset").
    std::string categoryPath()
    {
        void* data = nullptr;
        const intptr_t bytes = plugin->dispatch(vst::effGetChunk, 0, 0, &data);
        tarn::PresetRecord state{};
        if (data == nullptr || bytes != static_cast<intptr_t>(sizeof(state)))
            return {};
        std::memcpy(&state, data, sizeof(state));
        return std::string(state.categoryPath, strnlen(state.categoryPath, sizeof(state.categoryPath)));
    }
    void expectHostHas(const std::string& name)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(categoryPath(), "MapKinds/" + preset(name).subBank + "/" + name);
        EXPECT_NEAR(plugin->getParameter(kVolume), preset(name).record.VOLUME, 1e-4f);
        EXPECT_NEAR(plugin->getParameter(kCutoff), preset(name).record.CUT_OFF, 1e-4f);
    }
    // Where a screenshot goes ("-editor-thread" added for that host).
    std::string shotPath(const std::string& name) const
    {
        const bool ownThread = GetParam() == tarn::test::EditorCalls::onAnEditorThread;
        return tarn::test::TestOutput::pathOf(name + (ownThread ? "-editor-thread" : "") + ".png");
    }
    // Renders `frames` of the held note; answers the level of the last half.
    // The level of the second half of `frames` rendered, on both channels:
    // a voice's pan, which the voice spread draws anew whenever the voice
    // settings are sent, moves its level between the sides but not in their
    // sum.
    double render(int frames)
    {
        std::vector<float> left;
        std::vector<float> right;
        plugin->processReplacing(frames, left, right);
        std::vector<float> both(left.size());
        for (size_t i = 0; i < both.size() && i < right.size(); ++i)
            both[i] = 0.5f * (left[i] + right[i]);
        return audiomeasure::rmsDb(both, static_cast<size_t>(frames / 2));
    }

    tarn::test::TempDataFolder data;
    std::vector<tarn::test::SoundKindsLibrary::Preset> presets;
    std::vector<tarn::PresetMapRecord> records;
    std::unique_ptr<testhost::EditorThread> editorThread;
    std::unique_ptr<LoadedPlugin> plugin;
    std::unique_ptr<EditorWindow> window;
    std::vector<ScreenWindow> shown;
    Point origin{0, 0};
    Point size{0, 0};
};

TEST_P(BrowserInHostWindow, ListSnapshotsAndMorphReachTheHostAndANewBrowserComesFromTheMap)
{
    ASSERT_FALSE(anyBrowserWindow());
    ASSERT_TRUE(openBrowser()) << "the Sound Map toggle opens the browser";
    // Beside its own editor: (20, 50) from the host window's corner at (40, 40).
    EXPECT_EQ(origin.x, 40 + 20);
    EXPECT_EQ(origin.y, 40 + 50);
    EXPECT_EQ(size.x, 641);
    EXPECT_EQ(size.y, 542);
    const Screenshot opened = grabBrowser();
    opened.writePng(shotPath("browser"));
    EXPECT_GT(shapePixels(opened), 40) << "the map shows presets as it opens";

    // The list; a row makes its preset the host's.
    clickBrowser(kShowList);
    const std::string north = "Bass_03";
    const std::string south = "Lead_05";
    ASSERT_GE(rowOf(north), 0);
    clickBrowser({120, kFirstRowTop + kRowHeight * rowOf(north) + kRowHeight / 2});
    expectHostHas(north);
    clickBrowser(kSnapN);

    // Basses filtered out, a lead from the shorter list.
    clickBrowser(kBassToggle);
    ASSERT_GE(rowOf(south, kBassType), 0);
    clickBrowser({120, kFirstRowTop + kRowHeight * rowOf(south, kBassType) + kRowHeight / 2});
    expectHostHas(south);
    clickBrowser(kSnapS);
    const float northVolume = preset(north).record.VOLUME;
    const float southVolume = preset(south).record.VOLUME;
    ASSERT_GT(southVolume - northVolume, 0.4f) << "a quiet bass and a loud lead";
    ASSERT_NE(preset(north).record.CUT_OFF, preset(south).record.CUT_OFF);

    // The pad: a press on the N memory, a drag to the S one, a held note.
    clickBrowser(kShowMorpher);
    window->movePointerOnScreen(origin.x + kPadNorth.x, origin.y + kPadNorth.y);
    window->pressButton(1);
    idles(5);
    EXPECT_NEAR(plugin->getParameter(kVolume), northVolume, 1e-4f) << "the press replaces the sound with N's";
    plugin->sendMidi({{0, {0x90, kNote, 100}}});
    render(44100);
    std::vector<float> volumes{plugin->getParameter(kVolume)};
    std::vector<double> levels{render(8192)};
    for (int step = 1; step <= kDragSteps; ++step)
    {
        const int y = kPadNorth.y + (kPadSouth.y - kPadNorth.y) * step / kDragSteps;
        window->movePointerOnScreen(origin.x + kPadNorth.x, origin.y + y);
        idles(3);
        if (step == kDragSteps / 2)
            grabBrowser().writePng(shotPath("browser-morph"));
        volumes.push_back(plugin->getParameter(kVolume));
        levels.push_back(render(8192));
    }
    window->releaseButton(1);
    idles(5);
    plugin->sendMidi({{0, {0x80, kNote, 0}}});

    EXPECT_NEAR(volumes.back(), southVolume, 1e-4f) << "the pointer ends on S";
    for (int step = 1; step <= kDragSteps; ++step)
    {
        SCOPED_TRACE(step);
        // Inverse-distance weights between two points blend linearly.
        const float expected = northVolume + (southVolume - northVolume) * static_cast<float>(step) / kDragSteps;
        EXPECT_NEAR(volumes[static_cast<size_t>(step)], expected, 0.01f);
        EXPECT_GT(volumes[static_cast<size_t>(step)], volumes[static_cast<size_t>(step - 1)]);
        EXPECT_GT(levels[static_cast<size_t>(step)], levels[static_cast<size_t>(step - 1)] - 0.25)
            << "the held note grows louder step by step";
    }
    EXPECT_GT(levels.front(), -60.0) << "the note sounds";
    EXPECT_GT(levels.back() - levels.front(), 6.0) << "and ends clearly louder";

    // Closing the editor takes the window away; the toggle of the next
    // editor makes a new browser from the map on disk.
    plugin->closeEditor();
    idles(5);
    EXPECT_FALSE(anyBrowserWindow()) << "no window left";
    ASSERT_TRUE(plugin->openEditor(window->window()));
    idles(10);
    ASSERT_TRUE(openBrowser());
    const Screenshot reopened = grabBrowser();
    reopened.writePng(shotPath("browser-reopened"));
    EXPECT_GT(shapePixels(reopened), 40) << "the map from disk";
    // A new browser: its memories are empty again, as in the first one.
    for (int y = 5; y < 28; ++y)
        for (int x = 262; x < 411; ++x)
            ASSERT_EQ(reopened.at(x, y), opened.at(x, y)) << "memory buttons at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Hosts, BrowserInHostWindow,
                         ::testing::Values(tarn::test::EditorCalls::onTheHostsThread,
                                           tarn::test::EditorCalls::onAnEditorThread),
                         [](const auto& info) {
                             return std::string(info.param == tarn::test::EditorCalls::onAnEditorThread ? "editorThread"
                                                                                                        : "hostThread");
                         });

} // namespace
