// Cost of the browser's views over a map of many presets, painted without
// a window by JUCE's software renderer: the visible 512 x 512 of the map
// at several zooms, a zoom step (buttons, view, scroll bars, navigator
// thumbnail), a morph drag step with its repaint and a press, building the
// map view from the cache and background, sorting the preset list, and the
// memory a preset's button takes; and the whole browser opened on a map, a
// selection from its list and a switch of its view; the browser's window
// opened on the X11 screen (under a display; skipped without one).

#include <benchmark/benchmark.h>

#include "benchmarks/BenchmarkDataFolder.h"
#include "browser/list/CPresetListComponent.h"
#include "browser/look/CMapLookAndFeel.h"
#include "browser/map/CPresetMapComponent.h"
#include "browser/navigator/CMapNavigator.h"
#include "browser/window/BrowserAction.h"
#include "browser/window/CPresetBrowser.h"
#include "browser/window/CPresetBrowserWindow.h"
#include "presets/files/StoragePaths.h"
#include "soundmap/PresetCache.h"
#include "tests/support/soundmap/FakeSoundMap.h"
#include "tools/testhost/EditorWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <malloc.h>
#include <map>
#include <random>

namespace {
using namespace tarn;

constexpr int kViewSide = 512;

// Presets spread evenly over the map, every type in turn; their cache and
// a background picture in a fresh data folder.
struct MapFiles
{
    explicit MapFiles(int count)
    {
        std::mt19937 random(static_cast<unsigned>(count));
        std::uniform_real_distribution<float> position(0.0f, PresetMapRecord::kMapExtent);
        CBasicScalerEngine::Coordinates coordinates;
        for (int i = 0; i < count; ++i)
        {
            test::FakeSoundMap::Preset& preset = support.addPreset("Preset" + std::to_string(i), i % 12);
            PresetMapRecord r;
            r.presetId = preset.id;
            r.instrumentType = i % 12;
            PresetMapRecord::storeName(r.name, preset.name);
            PresetMapRecord::storeName(r.bankName, "Factory");
            records.push_back(r);
            coordinates.push_back({position(random), position(random)});
        }
        writePresetCache(records, support, coordinates);

        juce::Image picture(juce::Image::RGB, 1024, 1024, false);
        {
            juce::Graphics g(picture);
            g.setGradientFill(
                juce::ColourGradient(juce::Colour(40, 80, 60), 0, 0, juce::Colour(200, 220, 150), 1024, 1024, false));
            g.fillAll();
        }
        const juce::File file(juce::String(support.getMapBackgroundPath(true)));
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(picture, out);
    }

    bench::DataFolder data;
    StoragePaths paths{"Tarn V2", "TARN"};
    test::FakeSoundMap support{&paths};
    std::vector<PresetMapRecord> records;
};

// The map in its viewport with the navigator attached, as the browser
// holds them.
struct MapRig
{
    explicit MapRig(int count) : files(count), map(&files.support)
    {
        viewport.setLookAndFeel(&getMapLookAndFeel());
        viewport.setBounds(0, 0, kViewSide, kViewSide);
        viewport.setViewedComponent(&map, false);
        navigator.setBounds(0, 0, 128, 128);
        navigator.setViewport(&viewport);
        map.setZoom(1.0f);
    }
    ~MapRig()
    {
        navigator.setViewport(nullptr);
        viewport.setViewedComponent(nullptr, false);
        viewport.setLookAndFeel(nullptr);
    }

    // Zooms and centres the view, as the browser's zoom slider does.
    void zoomTo(float zoom)
    {
        map.setZoom(zoom);
        const int side = static_cast<int>(zoom * CPresetMapComponent::kMapSide);
        viewport.setViewPosition((side - kViewSide) / 2, (side - kViewSide) / 2);
    }

    void paintVisible()
    {
        juce::Graphics g(canvas);
        viewport.paintEntireComponent(g, false);
    }

    MapFiles files;
    CPresetMapComponent map;
    tarn::ObservableViewport viewport{"map viewport"};
    tarn::CMapNavigator navigator;
    juce::Image canvas{juce::Image::RGB, kViewSide, kViewSide, true, juce::SoftwareImageType()};
};

juce::MouseEvent mouseAt(juce::Component& target, juce::Point<float> at, juce::Point<float> down)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                            at,
                            juce::ModifierKeys::leftButtonModifier,
                            1.0f,
                            0.0f,
                            0.0f,
                            0.0f,
                            0.0f,
                            &target,
                            &target,
                            now,
                            down,
                            now,
                            1,
                            at != down);
}

struct Juce
{
    juce::ScopedJuceInitialiser_GUI gui;
};

// Kept until the process ends: JUCE's shutdown among the other static
// objects at exit would run after singletons it still uses (with a display
// connected it then frees memory twice).
Juce& juceRunning()
{
    static Juce* const running = new Juce;
    return *running;
}

} // namespace

static void MapRepaintVisible(benchmark::State& state)
{
    juceRunning();
    MapRig rig(2000);
    const float zoom = static_cast<float>(state.range(0)) / 10.0f;
    rig.zoomTo(zoom);
    for (auto _ : state)
        rig.paintVisible();
    state.counters["zoom"] = zoom;
    state.counters["presets"] = 2000;
}
BENCHMARK(MapRepaintVisible)->Arg(5)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

static void MapZoomStep(benchmark::State& state)
{
    juceRunning();
    MapRig rig(2000);
    const float zoom = static_cast<float>(state.range(0)) / 10.0f;
    // Each step changes the zoom: back and forth by a tenth.
    const float other = zoom < 5.0f ? zoom + 0.1f : zoom - 0.1f;
    bool flip = false;
    for (auto _ : state)
    {
        rig.zoomTo(flip ? other : zoom);
        flip = !flip;
    }
    state.counters["zoom"] = zoom;
    state.counters["thumbnail_px"] = rig.navigator.getThumbnail().getWidth();
}
BENCHMARK(MapZoomStep)->Arg(5)->Arg(10)->Arg(20)->Arg(30)->Arg(40)->Arg(50)->Unit(benchmark::kMillisecond);

static void MapDragStep(benchmark::State& state)
{
    juceRunning();
    MapRig rig(2000);
    const float zoom = static_cast<float>(state.range(0)) / 10.0f;
    rig.zoomTo(zoom);
    const juce::Point<float> press = rig.viewport.getViewPosition().toFloat() + juce::Point<float>(256.0f, 256.0f);
    rig.map.mouseDown(mouseAt(rig.map, press, press));
    bool flip = false;
    for (auto _ : state)
    {
        const juce::Point<float> at = press + juce::Point<float>(flip ? 40.0f : -40.0f, flip ? -20.0f : 30.0f);
        rig.map.mouseDrag(mouseAt(rig.map, at, press));
        rig.paintVisible();
        flip = !flip;
    }
    rig.map.mouseUp(mouseAt(rig.map, press, press));
    state.counters["zoom"] = zoom;
}
BENCHMARK(MapDragStep)->Arg(5)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The press: the nearest search, four loads (cheap here: the fake library
// copies records), the toggles and the first blend under the process lock.
static void MapPress(benchmark::State& state)
{
    juceRunning();
    MapRig rig(2000);
    bool flip = false;
    for (auto _ : state)
    {
        const juce::Point<float> at(flip ? 300.0f : 700.0f, flip ? 600.0f : 200.0f);
        rig.map.mouseDown(mouseAt(rig.map, at, at));
        rig.map.mouseUp(mouseAt(rig.map, at, at));
        flip = !flip;
    }
}
BENCHMARK(MapPress)->Unit(benchmark::kMillisecond);

static void MapViewBuild(benchmark::State& state)
{
    juceRunning();
    const int count = static_cast<int>(state.range(0));
    MapFiles files(count);
    for (auto _ : state)
    {
        auto map = std::make_unique<CPresetMapComponent>(&files.support);
        benchmark::DoNotOptimize(map.get());
        // Deleting the view is not part of building it.
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.counters["presets"] = count;
}
BENCHMARK(MapViewBuild)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

static void PresetListSort(benchmark::State& state)
{
    juceRunning();
    const int column = static_cast<int>(state.range(0));
    MapFiles files(10000);
    std::array<PresetMapRecord*, 4> slots{
        &files.records[10], &files.records[20], &files.records[30], &files.records[40]};
    CPresetListComponent list;
    list.setSnapshotSlots(slots.data());
    list.setRecords(&files.records);
    bool forwards = true;
    for (auto _ : state)
    {
        list.sortOrderChanged(column, forwards);
        forwards = !forwards;
    }
    state.counters["rows"] = static_cast<double>(list.getRows().size());
}
BENCHMARK(PresetListSort)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// What a preset costs the map view: its button (object and heap) and its
// record; the fixed part is the background and the bounded thumbnail.
static void MapMemory(benchmark::State& state)
{
    juceRunning();
    const int count = static_cast<int>(state.range(0));
    MapFiles files(count);
    for (auto _ : state)
    {
        const std::size_t before = mallinfo2().uordblks;
        auto map = std::make_unique<CPresetMapComponent>(&files.support);
        const std::size_t after = mallinfo2().uordblks;
        const juce::Image& background = map->getBackground();
        const double backgroundBytes = static_cast<double>(background.getWidth()) * background.getHeight()
                                       * (background.hasAlphaChannel() ? 4 : 3);
        state.counters["button_object_bytes"] = sizeof(PresetMapButton);
        state.counters["per_preset_bytes"] =
            (static_cast<double>(after - before) - backgroundBytes) / static_cast<double>(count);
        state.counters["record_bytes"] = sizeof(PresetMapRecord);
        state.counters["background_MB"] = backgroundBytes / 1048576.0;
        state.counters["thumbnail_MB"] =
            tarn::ViewportNavigator::kMaxThumbnailSide * tarn::ViewportNavigator::kMaxThumbnailSide * 3 / 1048576.0;
    }
}
BENCHMARK(MapMemory)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Opening the browser on a map: the browser with its map view, list, bar
// and selector, its first zoom and the navigator's first thumbnail (the
// window around it is JUCE's, not measured here).
static void BrowserOpen(benchmark::State& state)
{
    juceRunning();
    const int count = static_cast<int>(state.range(0));
    MapFiles files(count);
    for (auto _ : state)
    {
        auto browser = std::make_unique<CPresetBrowser>(&files.support);
        browser->sliderValueChanged(&browser->getZoomSlider());
        browser->getNavigator().rebuildThumbnail();
        benchmark::DoNotOptimize(browser.get());
        state.PauseTiming();
        browser.reset();
        state.ResumeTiming();
    }
    state.counters["presets"] = count;
}
BENCHMARK(BrowserOpen)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same in the "Sound MAP" window as the toggle opens it: the window put
// on the screen at (20, 50) with the browser in it, the first zoom, the
// navigator's first thumbnail and the window's first paint sent to the X
// server.
static void BrowserWindowOpen(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
    {
        state.SkipWithError("no display to open the window on");
        return;
    }
    // A host's window: it also keeps the X errors of a display without a
    // window manager from ending the process, as a host does.
    const auto host = testhost::EditorWindow::create(64, 64);
    if (host == nullptr)
    {
        state.SkipWithError("no X server");
        return;
    }
    juceRunning();
    const int count = static_cast<int>(state.range(0));
    MapFiles files(count);
    for (auto _ : state)
    {
        auto window = std::make_unique<CPresetBrowserWindow>(&files.support);
        window->setLookAndFeel(&getMapLookAndFeel());
        window->addToDesktop(window->getDesktopWindowStyleFlags(), nullptr);
        window->setTopLeftPosition(20, 50);
        window->setVisible(true);
        auto* browser = dynamic_cast<CPresetBrowser*>(window->getContentComponent());
        browser->sliderValueChanged(&browser->getZoomSlider());
        browser->getNavigator().rebuildThumbnail();
        if (juce::ComponentPeer* peer = window->getPeer())
            peer->performAnyPendingRepaintsNow();
        benchmark::DoNotOptimize(browser);
        state.PauseTiming();
        window->setLookAndFeel(nullptr);
        window.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        state.ResumeTiming();
    }
    state.counters["presets"] = count;
}
BENCHMARK(BrowserWindowOpen)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A row chosen in the list: the history step and every view showing the
// preset (the fake library's load is a record copy).
static void BrowserSelectFromList(benchmark::State& state)
{
    juceRunning();
    MapFiles files(2000);
    CPresetBrowser browser(&files.support);
    browser.sliderValueChanged(&browser.getZoomSlider());
    browser.setView(CPresetBrowser::listView);
    int row = 0;
    for (auto _ : state)
    {
        browser.getList().getTable().selectRow(row);
        row = (row + 997) % 2000;
    }
    state.counters["history"] = static_cast<double>(browser.getBackHistory().size());
}
BENCHMARK(BrowserSelectFromList)->Unit(benchmark::kMillisecond);

// Map to list and back, each view painted.
static void BrowserSwitchView(benchmark::State& state)
{
    juceRunning();
    MapFiles files(2000);
    CPresetBrowser browser(&files.support);
    browser.setLookAndFeel(&getMapLookAndFeel());
    browser.sliderValueChanged(&browser.getZoomSlider());
    juce::Image canvas(
        juce::Image::RGB, CPresetBrowser::kWidth, CPresetBrowser::kHeight, true, juce::SoftwareImageType());
    bool list = false;
    for (auto _ : state)
    {
        browser.actionListenerCallback(list ? BrowserAction::showList : BrowserAction::showMap);
        juce::Graphics g(canvas);
        browser.paintEntireComponent(g, false);
        list = !list;
    }
    browser.setLookAndFeel(nullptr);
}
BENCHMARK(BrowserSwitchView)->Unit(benchmark::kMillisecond);
