// tarn_editorbench --plugin PATH [--instances 4] [--idles 500] [--interval 20]
//                  [--param INDEX] [--editor-thread 0|1] [--playing 0|1]
// What a VST 2.4 plug-in's editor costs, measured as a host sees it, so two
// plug-ins can be compared on one machine. In one fresh process:
//
//   1. one instance; its editor opened in a host window (the first open of
//      the process), then idled for half a second;
//   2. `instances` more instances, their editors closed;
//   3. their editors opened one after another, each in a window of its own,
//      each idled for half a second; then closed again.
//      The host's windows are made before memory is read: they are the
//      host's cost, not the editor's.
//   4. with audio running on a thread of its own (real-time paced blocks of
//      512 frames), `idles` editor idles of the first instance `interval` ms
//      apart with nothing changing, then as many with the parameter INDEX
//      changed by the audio thread (as host automation) before each idle.
//
// With --editor-thread 1 every editor call and the host's windows live on a
// thread of the host's own (as Ardour keeps one), while instances are made,
// fed and deleted on the main thread; by default the main thread does it all.
//
// With --playing 1 it measures instead a further editor as a host reads its
// memory, where every instance plays: two instances, both playing their
// start sound (real-time paced blocks of 512 frames on threads of their
// own), the first's editor opened and idled three times, then the second's
// opened and idled three times (and its window made before). An instance's
// audio thread asks for the pages of its sound's rings (delay, chorus) in
// its first blocks, and a host's idle commits them: they are the
// instance's memory, not its editor's. Steps 2 to 4 do not play.
//
// Times are wall-clock; memory is the process's resident set. Prints one line
// of "key=value" fields on stdout:
//   open_ms            the first effEditOpen of the process
//   open_shown_ms      that effEditOpen and the first effEditIdle after it
//   second_open_ms     the second instance's effEditOpen (its first idle in
//                      second_open_shown_ms)
//   further_open_ms    mean effEditOpen of every further instance
//   first_editor_kb    resident memory added by the first open editor
//   editor_kb          mean resident memory added by each further open editor
//   instance_kb        mean resident memory added by each further instance
//   idle_us, idle_max_us              effEditIdle with nothing changing
//   param_idle_us, param_idle_max_us  effEditIdle after a parameter change
// and with --playing 1 only
//   playing_editor_kb  resident memory added by the second editor
// Needs a display (Xvfb will do). Without TARN_DATA_DIR, Tarn runs on an
// empty data folder of its own.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/testhost/EditorWindow.h"
#include "tools/testhost/LoadedPlugin.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options
{
    std::string plugin;
    int instances = 4;
    int idles = 500;
    int intervalMs = testhost::EditorWindow::kIdleIntervalMs;
    int param = 0;
    bool editorThread = false;
    bool playing = false;
};

// Idles that let an opened editor settle (draw, map its windows) before the
// memory is read: half a second of a host's editor timer.
constexpr int kSettleIdles = 25;
// The idles after which a host reads a further editor's memory with every
// instance playing: the editor shows and is drawn by then.
constexpr int kPlayingIdles = 3;
// How long the instances play before the first editor opens: their audio
// threads ask for their rings' pages in their first blocks.
constexpr auto kPlayBeforeOpen = std::chrono::milliseconds(200);
constexpr float kSampleRate = 44100.0f;
constexpr int kBlock = 512;

bool parseInt(const char* text, int low, int high, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        bool ok = true;
        if (key == "--plugin")
            options.plugin = value;
        else if (key == "--instances")
            ok = parseInt(value, 1, 64, options.instances);
        else if (key == "--idles")
            ok = parseInt(value, 1, 100000, options.idles);
        else if (key == "--interval")
            ok = parseInt(value, 0, 1000, options.intervalMs);
        else if (key == "--param")
            ok = parseInt(value, 0, 100000, options.param);
        else if (key == "--editor-thread" || key == "--playing")
        {
            int on = 0;
            ok = parseInt(value, 0, 1, on);
            (key == "--playing" ? options.playing : options.editorThread) = on == 1;
        }
        else
            ok = false;
        if (!ok)
            return false;
    }
    return argc % 2 == 1 && !options.plugin.empty();
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "tarn_editorbench: %s\n", message.c_str());
    return 1;
}

// The process's resident set in kilobytes.
long residentKb()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One instance with its host window.
struct Instance
{
    std::unique_ptr<testhost::LoadedPlugin> plugin;
    std::unique_ptr<testhost::EditorWindow> window;
    double openMs = 0.0;
    double shownMs = 0.0;
};

// The host's editor thread, when it keeps one (else null).
testhost::EditorThread* editorThread = nullptr;

std::unique_ptr<testhost::LoadedPlugin> loadInstance(const std::string& path, std::string& error)
{
    auto plugin = testhost::LoadedPlugin::load(path, testhost::HostConfig{}, &error);
    if (plugin != nullptr)
    {
        plugin->start(kSampleRate, kBlock);
        plugin->driveEditorFrom(editorThread);
    }
    return plugin;
}

// A host window of the editor's size (the host's own cost, before any
// measure is taken).
bool makeWindow(Instance& instance, int index, std::string& error)
{
    vst::ERect rect{};
    if (!instance.plugin->editorRect(rect))
    {
        error = "the plug-in has no editor rectangle";
        return false;
    }
    instance.window = testhost::EditorWindow::create(
        rect.right - rect.left, rect.bottom - rect.top, 40 + 20 * index, 40 + 20 * index, &error, editorThread);
    return instance.window != nullptr;
}

// Opens the editor in its host window, timing effEditOpen and the first
// idle, then lets it settle (`idles` more idles).
bool openEditor(Instance& instance, std::string& error, int idles = kSettleIdles)
{
    const Clock::time_point start = Clock::now();
    if (!instance.plugin->openEditor(instance.window->window()))
    {
        error = "the editor did not open";
        return false;
    }
    instance.openMs = millisecondsSince(start);
    instance.plugin->idleEditor();
    instance.shownMs = millisecondsSince(start);
    instance.window->runIdles([&] { instance.plugin->idleEditor(); }, idles);
    return true;
}

// Real-time paced processing on a thread of its own, which also plays the
// host's automation: a parameter value posted by the UI side is set before
// the next block.
class AudioThread
{
public:
    explicit AudioThread(vst::AEffect* effect) : effect(effect), thread([this] { run(); }) {}
    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    // Sets `index` to `value` from the audio thread and waits until it has.
    void automate(int index, float value)
    {
        automatedIndex = index;
        automatedValue = value;
        const int wanted = ++posted;
        while (applied.load() != wanted)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

private:
    void run()
    {
        std::vector<float> inLeft(kBlock, 0.0f), inRight(kBlock, 0.0f), outLeft(kBlock), outRight(kBlock);
        float* inputs[2] = {inLeft.data(), inRight.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        const auto period = std::chrono::duration<double>(kBlock / static_cast<double>(kSampleRate));
        Clock::time_point next = Clock::now();
        while (running)
        {
            const int wanted = posted.load();
            if (wanted != applied.load())
            {
                effect->setParameter(effect, automatedIndex.load(), automatedValue.load());
                applied = wanted;
            }
            effect->processReplacing(effect, inputs, outputs, kBlock);
            next += std::chrono::duration_cast<Clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    }

    vst::AEffect* effect;
    std::atomic<bool> running{true};
    std::atomic<int> posted{0};
    std::atomic<int> applied{0};
    std::atomic<int> automatedIndex{0};
    std::atomic<float> automatedValue{0.0f};
    std::thread thread;
};

struct IdleTimes
{
    double meanUs = 0.0;
    double maxUs = 0.0;
};

// `count` idles `intervalMs` apart, the host window's events handled in
// between; `beforeIdle` runs (untimed) before each.
template <typename BeforeIdle>
IdleTimes timeIdles(Instance& instance, int count, int intervalMs, BeforeIdle&& beforeIdle)
{
    IdleTimes times;
    double sum = 0.0;
    int n = 0;
    instance.window->runIdles(
        [&] {
            beforeIdle(n);
            const Clock::time_point start = Clock::now();
            instance.plugin->idleEditor();
            const double us = 1000.0 * millisecondsSince(start);
            sum += us;
            times.maxUs = std::max(times.maxUs, us);
            ++n;
            if (n % 50 == 0)
                instance.plugin->clearCalls(); // the test host records every callback
        },
        count,
        intervalMs);
    times.meanUs = n > 0 ? sum / n : 0.0;
    return times;
}

// --playing 1: the second editor's resident memory, every instance playing.
int measurePlaying(const Options& options)
{
    std::string error;
    Instance instances[2];
    for (int i = 0; i < 2; ++i)
    {
        instances[i].plugin = loadInstance(options.plugin, error);
        if (instances[i].plugin == nullptr)
            return fail("cannot load " + options.plugin + ": " + error);
        if (!makeWindow(instances[i], i, error))
            return fail(error);
    }
    AudioThread firstAudio(instances[0].plugin->effect());
    AudioThread secondAudio(instances[1].plugin->effect());
    std::this_thread::sleep_for(kPlayBeforeOpen);
    // Each editor shows, is drawn (its first idle) and idles twice more.
    if (!openEditor(instances[0], error, kPlayingIdles - 1))
        return fail(error);
    const long before = residentKb();
    if (!openEditor(instances[1], error, kPlayingIdles - 1))
        return fail(error);
    const long after = residentKb();
    for (Instance& instance : instances)
        instance.plugin->closeEditor();
    std::printf("playing_editor_kb=%ld\n", after - before);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
        return fail("usage: tarn_editorbench --plugin PATH [--instances N] [--idles N] [--interval MS] [--param INDEX] "
                    "[--editor-thread 0|1] [--playing 0|1]");

    std::filesystem::path ownData;
    if (std::getenv("TARN_DATA_DIR") == nullptr)
    {
        ownData = std::filesystem::temp_directory_path() / ("tarn-editorbench-" + std::to_string(getpid()));
        std::filesystem::create_directories(ownData);
        setenv("TARN_DATA_DIR", ownData.c_str(), 1);
    }

    int status = 0;
    std::unique_ptr<testhost::EditorThread> ownEditorThread;
    if (options.editorThread)
    {
        ownEditorThread = std::make_unique<testhost::EditorThread>();
        editorThread = ownEditorThread.get();
    }
    if (options.playing)
        status = measurePlaying(options);
    else
    {
        std::string error;
        std::vector<Instance> instances(static_cast<size_t>(options.instances) + 1);
        Instance& first = instances.front();
        first.plugin = loadInstance(options.plugin, error);
        if (first.plugin == nullptr)
            return fail("cannot load " + options.plugin + ": " + error);

        // 1. The first editor of the process.
        if (!makeWindow(first, 0, error))
            return fail(error);
        const long beforeFirst = residentKb();
        if (!openEditor(first, error))
            return fail(error);
        const long afterFirst = residentKb();

        // 2. Further instances, editors closed.
        for (size_t i = 1; i < instances.size(); ++i)
        {
            instances[i].plugin = loadInstance(options.plugin, error);
            if (instances[i].plugin == nullptr)
                return fail("cannot load a further instance: " + error);
        }
        const long withInstances = residentKb();
        for (size_t i = 1; i < instances.size(); ++i)
            if (!makeWindow(instances[i], static_cast<int>(i), error))
                return fail(error);
        const long beforeEditors = residentKb();

        // 3. Their editors.
        double furtherOpenMs = 0.0;
        for (size_t i = 1; i < instances.size(); ++i)
        {
            if (!openEditor(instances[i], error))
                return fail(error);
            furtherOpenMs += instances[i].openMs;
        }
        const long afterEditors = residentKb();
        for (size_t i = 1; i < instances.size(); ++i)
        {
            instances[i].plugin->closeEditor();
            instances[i].window.reset();
        }

        // 4. The first editor's idles with audio running.
        IdleTimes still;
        IdleTimes changed;
        {
            AudioThread audio(first.plugin->effect());
            first.window->runIdles([&] { first.plugin->idleEditor(); }, kSettleIdles);
            still = timeIdles(first, options.idles, options.intervalMs, [](int) {});
            changed = timeIdles(first, options.idles, options.intervalMs, [&](int n) {
                audio.automate(options.param, (n % 2 == 0) ? 0.25f : 0.75f);
            });
        }
        first.plugin->closeEditor();

        const double further = static_cast<double>(options.instances);
        std::printf("open_ms=%.2f open_shown_ms=%.2f second_open_ms=%.2f second_open_shown_ms=%.2f "
                    "further_open_ms=%.2f first_editor_kb=%ld editor_kb=%.0f instance_kb=%.0f "
                    "idle_us=%.1f idle_max_us=%.1f param_idle_us=%.1f param_idle_max_us=%.1f\n",
                    first.openMs,
                    first.shownMs,
                    instances[1].openMs,
                    instances[1].shownMs,
                    furtherOpenMs / further,
                    afterFirst - beforeFirst,
                    static_cast<double>(afterEditors - beforeEditors) / further,
                    static_cast<double>(withInstances - afterFirst) / further,
                    still.meanUs,
                    still.maxUs,
                    changed.meanUs,
                    changed.maxUs);
    }
    if (!ownData.empty())
        std::filesystem::remove_all(ownData);
    return status;
}
