// Cost of the global modulation and effects: each effect on its own on a
// stereo block, and the full 32-voice patch with the LFO on pulse width and
// cutoff, the formant filter rotating, a three-tap chorus and a feedback delay.
// The counter "realtime_factor" is seconds of audio rendered per second of CPU time.

#include <benchmark/benchmark.h>

#include "benchmarks/BenchmarkPatch.h"
#include "engine/modules/effects/CChorus.h"
#include "engine/modules/effects/CDelay.h"
#include "engine/modules/filters/CFormantFilter.h"
#include "engine/modules/modulation/CLfo.h"

namespace {
using bench::kRate;

// One call counts kBlockLength samples at kRate per iteration.
void setRealtimeFactor(benchmark::State& state) { bench::setRealtimeFactor(state, kBlockLength, kRate); }

void fillNoise(float* left, float* right)
{
    // The seed restarts at 1 on each call, so every block gets the same noise. The top 24 bits of
    // each linear congruential step are scaled to 0..1 and shifted to -0.5..0.5. For example, the
    // first step gives 1015568748, and 1015568748 >> 8 = 3967065, which scales to about 0.2365, so
    // the sample is about -0.2635.
    uint32_t seed = 1;
    for (int32_t i = 0; i < kBlockLength; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        left[i] = right[i] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
}

// Times one block of an effect per iteration on fresh noise.
template <typename Process>
void timeOnNoise(benchmark::State& state, Process process)
{
    float left[kBlockLength];
    float right[kBlockLength];
    for (auto _ : state)
    {
        // The refill sits inside the timed loop, so its cost is part of each measured block. Each
        // effect then processes in place, with the same buffers as input and output.
        fillNoise(left, right);
        process(left, right);
        benchmark::DoNotOptimize(left);
    }
    setRealtimeFactor(state);
}

void fullPatch(CTarn& engine)
{
    EngineCommand command;
    bench::openEngine(engine, command, kRate, KBD_POLY);
    bench::setMixerLevels(engine, command, 3, 0.5f);

    // One command object is reused for every message below, so fields set for an earlier message
    // stay set for later ones.
    command.type = LFO_TRIANGLE;
    command.rate = 3.0f;
    command.tempoSync = 0;
    command.hostTempo = 120.0f;
    command.syncRatio = 1.0f;
    engine.handleEngineMessage(command, CMD_LFO);
    // Each voice gets both connections, so the LFO drives pulse width and cutoff on all voices.
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        engine.connect(SRC_LFO, DST_OSC12_PWM, v);
        engine.connect(SRC_LFO, DST_FILTER_CUTOFF, v);
    }

    engine.setFormantOn(1);
    engine.setFormantMix(0.7f);
    engine.setFormantPoint(5, 0.8f, 0.4f);
    engine.setFormantLfoRate(1.0f);
    engine.setFormantLfoOn(1.0f);

    command.type = 2;
    command.amount = 0.6f;
    command.rate = 0.8f;
    command.chorusMix = 0.5f;
    command.enable = 1;
    engine.handleEngineMessage(command, CMD_CHORUS);

    // The left and right delays share the value 0.6 and differ only in period, 375 ms against 500
    // ms. tempoSync is cleared again because the chorus message left the command in its current
    // state.
    command.periodMs = 375.0f;
    command.value = 0.6f;
    command.tempoSync = 0;
    engine.handleEngineMessage(command, CMD_DELAY_LEFT);
    command.periodMs = 500.0f;
    engine.handleEngineMessage(command, CMD_DELAY_RIGHT);
    command.amount = 0.4f;
    command.enable = 1;
    engine.handleEngineMessage(command, CMD_DELAY_MIX);

    // The chord comes last, so every voice starts with the LFO and effects already in place.
    bench::playChromaticChord(engine, command);
}
} // namespace

static void ChorusThreeTapsBlock(benchmark::State& state)
{
    CChorus chorus;
    chorus.init(kRate, kBlockLength, nullptr);
    ModuleMessage message;
    message.tapMode = 2;
    message.depth = 0.6f;
    message.rate = 0.8f;
    message.mix = 0.5f;
    message.baseDelay = 20.0f;
    message.spreadRate = 0.02f;
    message.spread = 0.25f;
    chorus.params(message, CChorus::kSettings);
    timeOnNoise(state, [&](float* left, float* right) { chorus.process(left, right, left, right, kBlockLength); });
}
BENCHMARK(ChorusThreeTapsBlock);

static void DelayFeedbackBlock(benchmark::State& state)
{
    CDelay delay;
    delay.init(kRate, kBlockLength);
    ModuleMessage message;
    message.timeMs = 375.0f;
    message.feedback = 0.6f;
    delay.params(message, CDelay::kLeft);
    message.timeMs = 500.0f;
    delay.params(message, CDelay::kRight);
    timeOnNoise(state, [&](float* left, float* right) { delay.process(left, right, left, right, kBlockLength); });
}
BENCHMARK(DelayFeedbackBlock);

static void FormantRotatingBlock(benchmark::State& state)
{
    CFormantFilter filter;
    filter.setOn(1);
    filter.setMix(0.7f);
    filter.setPoint(5, 0.8f, 0.4f);
    filter.setLfoRate(1.0f);
    filter.setLfoOn(1.0f);
    // 32 voices matches the full-patch benchmark.
    filter.setVoiceCount(32);
    timeOnNoise(state, [&](float* left, float* right) { filter.process(left, right, kBlockLength); });
}
BENCHMARK(FormantRotatingBlock);

static void LfoBlock(benchmark::State& state)
{
    CLfo lfo;
    ModuleMessage message;
    // The LFO has no input, so this benchmark does not use the noise helper. Its output port 0 is
    // read after each processBlock, and the counter assumes one kBlockLength block per iteration.
    lfo.init(message, CLfo::kSizesFromMessage, kRate);
    SignalPort* out = lfo.outputPort(0);
    message.wave = LFO_TRIANGLE;
    message.rate = 3.0f;
    lfo.params(message, CLfo::kSettings);
    for (auto _ : state)
    {
        lfo.processBlock();
        benchmark::DoNotOptimize(out->data[0]);
    }
    setRealtimeFactor(state);
}
BENCHMARK(LfoBlock);

static void FullPatchWithEffects32Voices(benchmark::State& state)
{
    CTarn engine;
    fullPatch(engine);
    bench::timeEngineBlocks(state, engine, kRate);
}
BENCHMARK(FullPatchWithEffects32Voices);
