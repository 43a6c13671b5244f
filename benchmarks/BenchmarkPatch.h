#pragma once

// Shared set-up of the engine benchmarks: an engine opened at a rate and
// keyboard mode, mixer levels, a chord across all voices, the timed block
// loop and the "realtime_factor" counter (seconds of audio rendered per
// second of CPU time).

#include <benchmark/benchmark.h>

#include "engine/CTarn.h"

namespace bench {
constexpr float kRate = 44100.0f;

// Initialises the engine with two outputs at the rate, in the keyboard mode, legato off.
inline void openEngine(CTarn& engine, EngineCommand& command, float rate, int32_t keyboardMode)
{
    command.count = 2;
    engine.init(command);
    command.sampleRate = rate;
    engine.handleEngineMessage(command, CMD_SAMPLE_RATE);
    command.keyboardMode = keyboardMode;
    command.legatoMode = 0;
    engine.handleEngineMessage(command, CMD_VOICE_MODE);
}

// The first mixer channels of every voice at one level.
inline void setMixerLevels(CTarn& engine, EngineCommand& command, int32_t channels, float level)
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
        for (int32_t channel = 0; channel < channels; ++channel)
        {
            command.voice = v;
            command.slot = channel;
            command.value = level;
            engine.handleEngineMessage(command, CMD_MIXER_LEVEL);
        }
}

// One note-on per voice, chromatically upward from note 40.
inline void playChromaticChord(CTarn& engine, EngineCommand& command)
{
    for (int32_t k = 0; k < kMaxVoices; ++k)
    {
        command.flag = NOTE_EVENT_ON;
        command.note = 40 + k;
        command.velocity = 100;
        engine.handleEngineMessage(command, CMD_NOTE);
    }
}

// Seconds of audio rendered per second of CPU time, for samplesPerIteration samples at rate.
inline void setRealtimeFactor(benchmark::State& state, double samplesPerIteration, double rate)
{
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * samplesPerIteration / rate, benchmark::Counter::kIsRate);
}

// Times one engine block per iteration, then sets the realtime counter.
inline void timeEngineBlocks(benchmark::State& state, CTarn& engine, float rate)
{
    float left[kBlockLength];
    float right[kBlockLength];
    for (auto _ : state)
    {
        engine.renderBlock(left, right);
        benchmark::DoNotOptimize(left);
    }
    setRealtimeFactor(state, kBlockLength, rate);
}
} // namespace bench
