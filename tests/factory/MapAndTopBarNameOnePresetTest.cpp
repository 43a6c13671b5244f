// The Sound MAP and the top bar name one current preset: the instrument made
// over a fresh data folder (the factory library, whose start sound lies in
// the aggregate bank "All") with its editor in the test host's X11 window,
// the map opened with the top bar's toggle, then a click on empty ground of
// the map and one on a preset, all with XTest. After each step the map's
// name field and the top bar's preset field name the same preset, and it is
// the plug-in's own (its library position and the name its sound carries). The host makes its
// editor calls on its own thread or, as Ardour does, on an editor thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browser/map/CPresetMapComponent.h"
#include "browser/window/CPresetBrowser.h"
#include "browser/window/CPresetBrowserBar.h"
#include "browser/window/CPresetBrowserWindow.h"
#include "editor/TarnBromVEdit.h"
#include "editor/services/UiServices.h"
#include "editor/topbar/TarnBromVBar.h"
#include "platform/vstgui/controls/CTextEdit.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/library/mapsupport/PresetId.h"
#include "tests/factory/ProvidedFactoryLibrary.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/window/HostWindowTest.h"
#include "tools/testhost/EditorThread.h"
#include "tools/testhost/EditorWindow.h"

namespace map_and_top_bar_name_one_preset_test {

using tarn::test::EditorCalls;

// The top bar's Sound Map toggle and preset field, in the editor's window.
constexpr int kToggleX = 690;
constexpr int kToggleY = 12;
constexpr int kPresetFieldTag = 5003;
constexpr const char* kModifiedMark = "* ";
// The browser's size; its map view below the bar, without the scroll bars.
constexpr int kBrowserWidth = 641;
constexpr int kBrowserHeight = 542;
constexpr int kViewTop = 30;
constexpr int kViewSide = 500;

// What the user reads, and what the plug-in holds.
struct Names
{
    std::string topBar;    // the preset field, without the modified mark
    bool modified = false; // the top bar shows the modified mark
    std::string map;       // the browser's name field
    std::string loaded;    // the preset the plug-in says it loaded
    std::string position;  // the preset at the plug-in's library position
    std::string sound;     // the preset name its sound carries
    std::string mapRecord; // the map's record of the plug-in's current preset ("" when none)
};

class MapAndTopBarNameOnePreset : public ::testing::TestWithParam<EditorCalls>
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "no display";
        if (GetParam() == EditorCalls::onAnEditorThread)
            editorThread = std::make_unique<testhost::EditorThread>();
        host = std::make_unique<tarn::test::DirectHost>();
        plugin = host->create(UiServices::forPlugin());
        editor = dynamic_cast<TarnBromVEdit*>(plugin->getGuiEditor());
        ASSERT_NE(editor, nullptr);
        std::string error;
        window = testhost::EditorWindow::create(1016, 743, 40, 40, &error, editorThread.get());
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(onEditorThread<bool>([this] { return editor->open(reinterpret_cast<void*>(window->window())); }));
        idles(10);
    }
    void TearDown() override
    {
        if (editor != nullptr && window != nullptr)
            testhost::EditorThread::on(editorThread.get(), [this] { editor->close(); });
        plugin.reset();
        window.reset();
    }

    template <typename Result, typename Call>
    Result onEditorThread(Call call)
    {
        Result result{};
        testhost::EditorThread::on(editorThread.get(), [&] { result = call(); });
        return result;
    }
    void idles(int count)
    {
        window->runIdles([this] { editor->idle(); }, count, 10);
    }
    tarn::CPresetBrowser* browser() const
    {
        tarn::CPresetBrowserWindow* shown = editor->getTopBar()->getBrowserWindow();
        return shown != nullptr ? dynamic_cast<tarn::CPresetBrowser*>(shown->getContentComponent()) : nullptr;
    }
    const testhost::ScreenWindow* mapWindow()
    {
        screen = window->screenWindows();
        for (const testhost::ScreenWindow& candidate : screen)
            if (candidate.name == tarn::CPresetBrowserWindow::kTitle && candidate.mapped)
                return &candidate;
        return nullptr;
    }

    Names read()
    {
        Names names;
        testhost::EditorThread::on(editorThread.get(), [&] {
            auto* field = static_cast<VSTGUI::CTextEdit*>(editor->getTopBar()->getControl(kPresetFieldTag));
            names.topBar = field != nullptr ? field->getText() : "";
            names.modified = names.topBar.rfind(kModifiedMark, 0) == 0;
            if (names.modified)
                names.topBar.erase(0, std::strlen(kModifiedMark));
            if (tarn::CPresetBrowser* shown = browser())
            {
                names.map = shown->getBar().getNameField().getText().toStdString();
                if (const tarn::PresetMapRecord* record = shown->getMap()->findRecord(plugin->getCurrentMapPresetId()))
                    names.mapRecord = record->name;
            }
            char bank[64] = {};
            char subBank[64] = {};
            char preset[64] = {};
            plugin->getCurrentNames(bank, subBank, preset);
            names.loaded = preset;
            const tarn::PresetPosition& at = plugin->getPosition();
            names.position = plugin->presetNameOf(at.bank, at.subBank, at.preset);
            const tarn::PresetRecord sound = plugin->getCurrentPreset();
            const std::string path(sound.categoryPath, strnlen(sound.categoryPath, sizeof(sound.categoryPath)));
            names.sound = path.substr(path.rfind('/') + 1);
        });
        return names;
    }
    void expectOnePreset(const Names& names)
    {
        EXPECT_FALSE(names.topBar.empty());
        EXPECT_EQ(names.map, names.topBar) << "the map names the top bar's preset";
        EXPECT_EQ(names.loaded, names.topBar) << "the plug-in's preset";
        EXPECT_EQ(names.position, names.topBar) << "where the plug-in stands in the library";
        EXPECT_EQ(names.sound, names.topBar) << "its sound carries the name";
        EXPECT_EQ(names.mapRecord, names.topBar) << "the map knows the plug-in's preset";
    }
    // A point of the map's view, in the browser, that no visible preset
    // covers and that lies well away from every one.
    bool emptyGround(int& x, int& y)
    {
        return onEditorThread<bool>([&] {
            tarn::CPresetBrowser* shown = browser();
            if (shown == nullptr)
                return false;
            const juce::Point<int> view = shown->getMapViewport().getViewPosition();
            constexpr int kClearance = 6;
            for (int top = 40; top < kViewSide - 40; top += 4)
                for (int left = 40; left < kViewSide - 40; left += 4)
                {
                    const juce::Rectangle<int> around(
                        view.x + left - kClearance, view.y + top - kClearance, 2 * kClearance, 2 * kClearance);
                    bool clear = true;
                    for (const auto& button : shown->getMap()->getButtons())
                        if (button->isVisible() && button->getBounds().intersects(around))
                        {
                            clear = false;
                            break;
                        }
                    if (clear)
                    {
                        x = left;
                        y = kViewTop + top;
                        return true;
                    }
                }
            return false;
        });
    }
    // A point of the map's view, in the browser, on a visible preset that no
    // other covers, and the preset's name.
    bool presetDot(int& x, int& y, std::string& name)
    {
        return onEditorThread<bool>([&] {
            tarn::CPresetBrowser* shown = browser();
            if (shown == nullptr)
                return false;
            const juce::Rectangle<int> view(shown->getMapViewport().getViewPosition(), {kViewSide, kViewSide});
            const auto& buttons = shown->getMap()->getButtons();
            for (const auto& button : buttons)
            {
                if (!button->isVisible() || button->getRecord() == nullptr
                    || !view.reduced(20).contains(button->getBounds()))
                    continue;
                const juce::Point<int> centre = button->getBounds().getCentre();
                bool alone = true;
                for (const auto& other : buttons)
                    if (other != button && other->isVisible() && other->getBounds().expanded(2).contains(centre))
                    {
                        alone = false;
                        break;
                    }
                if (!alone)
                    continue;
                x = centre.x - view.getX();
                y = kViewTop + centre.y - view.getY();
                name = button->getRecord()->name;
                return true;
            }
            return false;
        });
    }
    std::string shotPath(const std::string& name) const
    {
        const bool ownThread = GetParam() == EditorCalls::onAnEditorThread;
        return tarn::test::TestOutput::pathOf(name + (ownThread ? "-editor-thread" : "") + ".png");
    }
    void saveScreens(const std::string& name, const testhost::ScreenWindow& map)
    {
        window->grab().writePng(shotPath(name + "-editor"));
        window->grabScreen(map.x, map.y, kBrowserWidth, kBrowserHeight).writePng(shotPath(name + "-map"));
    }

    tarn::test::TempDataFolder data;
    tarn::test::ProvidedFactoryLibrary provided;
    std::unique_ptr<testhost::EditorThread> editorThread;
    std::unique_ptr<tarn::test::DirectHost> host;
    std::unique_ptr<TarnBromV> plugin;
    TarnBromVEdit* editor = nullptr;
    std::unique_ptr<testhost::EditorWindow> window;
    std::vector<testhost::ScreenWindow> screen;
};

TEST_P(MapAndTopBarNameOnePreset, FromTheStartSoundAfterAClickOnEmptyGroundAndOnAPreset)
{
    window->click(kToggleX, kToggleY);
    idles(10);
    const testhost::ScreenWindow* found = mapWindow();
    ASSERT_NE(found, nullptr) << "the toggle opens the map";
    const testhost::ScreenWindow map = *found;
    idles(30);
    saveScreens("map-names-opened", map);
    {
        SCOPED_TRACE("the map opened on the start sound");
        const Names names = read();
        EXPECT_FALSE(names.modified);
        expectOnePreset(names);
    }

    int x = 0;
    int y = 0;
    ASSERT_TRUE(emptyGround(x, y)) << "the map shows empty ground";
    window->clickOnScreen(map.x + x, map.y + y);
    idles(20);
    saveScreens("map-names-ground", map);
    {
        SCOPED_TRACE("after a click on empty ground");
        const Names names = read();
        EXPECT_TRUE(names.modified) << "the blend is an edit of the preset it names";
        expectOnePreset(names);
    }

    std::string chosen;
    ASSERT_TRUE(presetDot(x, y, chosen)) << "the map shows a preset";
    window->clickOnScreen(map.x + x, map.y + y);
    idles(20);
    saveScreens("map-names-preset", map);
    {
        SCOPED_TRACE("after a click on a preset");
        const Names names = read();
        EXPECT_FALSE(names.modified) << "the preset as stored";
        EXPECT_EQ(names.topBar, chosen);
        expectOnePreset(names);
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, MapAndTopBarNameOnePreset,
                         ::testing::Values(EditorCalls::onTheHostsThread, EditorCalls::onAnEditorThread),
                         [](const auto& info) {
                             return std::string(info.param == EditorCalls::onAnEditorThread ? "editorThread"
                                                                                            : "hostThread");
                         });

} // namespace map_and_top_bar_name_one_preset_test
