// Cost of the engine with 32 voices sounding in polyphonic mode. The counter
// "realtime_factor" is seconds of audio rendered per second of CPU time.

#include <benchmark/benchmark.h>

#include <vector>

#include "benchmarks/BenchmarkPatch.h"

namespace {
using bench::kRate;

// Opens the engine in polyphonic mode, sets three mixer channels per voice to half level, and
// plays one note per voice.
void startPolyVoices(CTarn& engine)
{
    EngineCommand command;
    bench::openEngine(engine, command, kRate, KBD_POLY);
    bench::setMixerLevels(engine, command, 3, 0.5f);
    bench::playChromaticChord(engine, command);
}

// renderReplacing updates count in place. Each call asks for all the samples still left, and the
// loop advances by however many were rendered. A zero count ends the loop, so it cannot spin
// without progress.
void renderSeconds(CTarn& engine, std::vector<float>& left, std::vector<float>& right)
{
    const int32_t total = static_cast<int32_t>(left.size());
    int32_t done = 0;
    while (done < total)
    {
        int32_t count = total - done;
        int32_t more = 0;
        engine.renderReplacing(left.data() + done, right.data() + done, count, more);
        if (count == 0)
            break;
        done += count;
    }
}
} // namespace

static void EngineBlock32Voices(benchmark::State& state)
{
    CTarn engine;
    startPolyVoices(engine);
    bench::timeEngineBlocks(state, engine, kRate);
}
BENCHMARK(EngineBlock32Voices);

static void EngineTenSeconds32Voices(benchmark::State& state)
{
    CTarn engine;
    startPolyVoices(engine);
    // 10 * 44100 = 441000 samples per channel.
    std::vector<float> left(static_cast<size_t>(10 * kRate));
    std::vector<float> right(left.size());
    for (auto _ : state)
    {
        renderSeconds(engine, left, right);
        benchmark::DoNotOptimize(left.data());
    }
    // The realtime factor counts all 441000 samples of each iteration.
    bench::setRealtimeFactor(state, static_cast<double>(left.size()), kRate);
}
BENCHMARK(EngineTenSeconds32Voices)->Unit(benchmark::kMillisecond);
