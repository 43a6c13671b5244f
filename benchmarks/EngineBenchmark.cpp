// Cost of the engine with 32 voices sounding in polyphonic mode. The counter
// "realtime_factor" is seconds of audio rendered per second of CPU time.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/CTarn.h"

namespace
{
constexpr float kRate = 44100.0f;

void startPolyVoices(CTarn& engine)
{
    EngineCommand command;
    command.count = 2;
    engine.init(command);
    command.sampleRate = kRate;
    engine.handleEngineMessage(command, CMD_SAMPLE_RATE);
    command.keyboardMode = KBD_POLY;
    command.legatoMode = 0;
    engine.handleEngineMessage(command, CMD_VOICE_MODE);
    for (int32_t v = 0; v < kMaxVoices; ++v)
        for (int32_t channel = 0; channel < 3; ++channel)
        {
            command.voice = v;
            command.slot = channel;
            command.value = 0.5f;
            engine.handleEngineMessage(command, CMD_MIXER_LEVEL);
        }
    for (int32_t k = 0; k < kMaxVoices; ++k)
    {
        command.flag = NOTE_EVENT_ON;
        command.note = 40 + k;
        command.velocity = 100;
        engine.handleEngineMessage(command, CMD_NOTE);
    }
}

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
    float left[kBlockLength];
    float right[kBlockLength];
    for (auto _ : state)
    {
        engine.renderBlock(left, right);
        benchmark::DoNotOptimize(left);
    }
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBlockLength / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(EngineBlock32Voices);

static void EngineTenSeconds32Voices(benchmark::State& state)
{
    CTarn engine;
    startPolyVoices(engine);
    std::vector<float> left(static_cast<size_t>(10 * kRate));
    std::vector<float> right(left.size());
    for (auto _ : state)
    {
        renderSeconds(engine, left, right);
        benchmark::DoNotOptimize(left.data());
    }
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 10.0, benchmark::Counter::kIsRate);
}
BENCHMARK(EngineTenSeconds32Voices)->Unit(benchmark::kMillisecond);
