// Audio-thread cost of MIDI learn per render step: one controller value that
// drives many parameters, then one glide step of all of them.
#include "presets/midilearn/ControlManager.h"
#include "presets/midilearn/ControlMapHandler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Receives each glided parameter value and only hands it to DoNotOptimize, so the compiler cannot
// drop the glide work; the parameter index is ignored.
struct SinkHandler : tarn::ControlMapHandler
{
    void applyControlValue(int, float value) override { benchmark::DoNotOptimize(value); }
};

void dispatchAndGlide(benchmark::State& state)
{
    // createTempFile only names a path, and TARN_DATA_DIR points there while the manager lives;
    // the inner scope destroys the manager before the folder is deleted and the variable cleared.
    const auto folder = juce::File::createTempFile("tarn-control-bench");
    ::setenv("TARN_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
    {
        tarn::ControlManager manager(nullptr);
        manager.loadControlFolder(folder.getChildFile("control"));
        manager.createMap("Bench");
        const int parameters = static_cast<int>(state.range(0));
        // Every parameter is assigned to the same controller, CC 74, so one dispatch drives all of
        // them at once.
        for (int parameter = 0; parameter < parameters; ++parameter)
            manager.assignController(tarn::ControlMap::kTypeCC, 74, parameter);

        SinkHandler handler;
        int step = 0;
        for (auto _ : state)
        {
            // Every 64th step the controller target flips: step 64 gives 64 / 64 % 2 = 1, so 1.0;
            // step 128 gives 0, so 0.0. The other steps only glide toward the last target.
            if (++step % 64 == 0)
                manager.dispatchController(tarn::ControlMap::kTypeCC, 74, (step / 64 % 2) ? 1.0f : 0.0f);
            manager.glideParameters(&handler);
        }
    }
    folder.deleteRecursively();
    ::unsetenv("TARN_DATA_DIR");
}

} // namespace

BENCHMARK(dispatchAndGlide)->Arg(1)->Arg(16)->Arg(128);
