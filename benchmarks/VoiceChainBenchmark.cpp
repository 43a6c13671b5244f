// Cost of the full voice chain through the engine: three oscillators (saw,
// pulse, triangle), low noise, a resonant filter with envelope and key follow,
// both envelopes and the amplifier, with and without soft clipping, on the
// best vector loops this processor runs; the "_portable" cases run the loops
// built for processors without AVX2/FMA (as TARN_SIMD=portable does for every
// case, and TARN_SIMD=avx2 the AVX2 loops without AVX-512VL); and the ladder
// filter alone, and one oscillator alone. Counters: "realtime_factor" (seconds of audio per CPU second)
// and "ns_per_voice_sample".

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "benchmarks/BenchmarkPatch.h"
#include "engine/modules/dsp/VectorPath.h"
#include "engine/modules/filters/CLadderFilter.h"
#include "tests/support/engine/ModuleRig.h"
#include "tests/support/engine/ScopedVectorPath.h"

namespace {
enum Patch
{
    kPolyFourOctaves = 0,
    kUnison = 1,
    kHighPulses = 2
};

void send(CTarn& engine, EngineCommand& c, int32_t type) { engine.handleEngineMessage(c, type); }

void setUpFullPatch(CTarn& engine, float rate, bool softClip, Patch patch)
{
    EngineCommand c;
    bench::openEngine(engine, c, rate, patch == kUnison ? KBD_LAST : KBD_POLY);
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        c.voice = v;
        c.width = 0.5f;
        c.sawSwitch = patch == kHighPulses ? 0 : 1;
        c.pulseSwitch = patch == kHighPulses ? 1 : 0;
        c.triangleSwitch = 0;
        send(engine, c, CMD_OSC1_WAVE);
        c.sawSwitch = 0;
        c.pulseSwitch = 1;
        c.width = 0.3f;
        send(engine, c, CMD_OSC2_WAVE);
        c.pulseSwitch = patch == kHighPulses ? 1 : 0;
        c.triangleSwitch = patch == kHighPulses ? 0 : 1;
        c.width = 0.5f;
        send(engine, c, CMD_OSC3_WAVE);
        for (int32_t channel = 0; channel < 4; ++channel)
        {
            c.slot = channel;
            c.value = channel == 3 ? 0.05f : 0.3f;
            send(engine, c, CMD_MIXER_LEVEL);
        }
        c.cutoff = 800.0f;
        c.emphasis = 3.0f;
        send(engine, c, CMD_FILTER);
        c.amount = 0.3f;
        send(engine, c, CMD_FILTER_CONTOUR);
        const float stage[6] = {5.0f, 2000.0f, 2000.0f, 0.0f, 1.0f, 0.7f};
        std::copy(stage, stage + 6, c.stage);
        for (int32_t e : {0, 1})
        {
            c.slot = e;
            send(engine, c, CMD_ENVELOPE);
        }
    }
    c.flag = 5;
    send(engine, c, CMD_NOISE);
    c.amount = 12.0f;
    c.flag = 1;
    send(engine, c, CMD_KBD_FOLLOW);
    for (int32_t channel = 0; channel < 5; ++channel)
    {
        c.slot = channel;
        c.enable = softClip ? 1 : 0;
        send(engine, c, CMD_SOFT_CLIP);
    }
    for (int32_t k = 0; k < kMaxVoices; ++k)
    {
        c.flag = NOTE_EVENT_ON;
        c.note = patch == kPolyFourOctaves ? 36 + (k * 48) / kMaxVoices : patch == kUnison ? 60 : 96 + k % 12;
        c.velocity = 100;
        send(engine, c, CMD_NOTE);
        if (patch == kUnison)
            break;
    }
}

// Path: the vector loops to time (the portable ones stand for a processor
// without AVX2/FMA); restored afterwards.
void voiceChain(benchmark::State& state, float rate, bool softClip, Patch patch,
                VectorPath::Kind path = VectorPath::active())
{
    const ScopedVectorPath scoped(path);
    if (VectorPath::active() != path)
    {
        state.SkipWithError("this processor cannot run these loops");
        return;
    }
    CTarn engine;
    setUpFullPatch(engine, rate, softClip, patch);
    float left[kBlockLength];
    float right[kBlockLength];
    for (int b = 0; b < 200; ++b)
        engine.renderBlock(left, right);
    bench::timeEngineBlocks(state, engine, rate);
    const double samples = static_cast<double>(state.iterations()) * kBlockLength;
    state.counters["ns_per_voice_sample"] =
        benchmark::Counter(samples * kMaxVoices / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The ladder filter alone: voices at emphasis 3 and spread cutoffs, on the
// best vector loops and (the "_avx2" cases) on AVX2 alone: 8 voices are one
// group of lanes, 32 two pairs of groups. The "_plain_moving" cases play the
// chords' kind of voice: no emphasis, the envelope moving every sample.
void ladder(benchmark::State& state, int32_t voices, VectorPath::Kind path, float emphasis = 3.0f, bool moving = false)
{
    const ScopedVectorPath scoped(path);
    if (VectorPath::active() != path)
    {
        state.SkipWithError("this processor cannot run these loops");
        return;
    }
    CLadderFilter filter;
    ModuleMessage message = modulerig::sizedMessage();
    modulerig::SemitoneRatios semitones;
    semitones.handTo(message);
    if (filter.init(message, CLadderFilter::kSizesFromMessage, bench::kRate) != 0)
    {
        state.SkipWithError("init failed");
        return;
    }
    std::vector<modulerig::TestPort> audio(static_cast<size_t>(voices));
    std::vector<modulerig::TestPort> envelope(static_cast<size_t>(voices));
    for (int32_t v = 0; v < voices; ++v)
    {
        message.voice = v;
        message.state = VOICE_ACTIVE;
        filter.params(message, CLadderFilter::kVoiceState);
        message.cutoff = 300.0f + 150.0f * static_cast<float>(v);
        message.emphasis = emphasis;
        filter.params(message, CLadderFilter::kCutoffEmphasis);
        message.value = 0.3f;
        filter.params(message, CLadderFilter::kContour);
        filter.attachAudioInput(&audio[static_cast<size_t>(v)].port, v);
        filter.attachInput(CLadderFilter::kInputEnvelope, &envelope[static_cast<size_t>(v)].port, v, 0);
        filter.sourcePort(v);
    }
    // A saw cycle into each voice, the envelope half open; the same block over and over.
    for (int32_t v = 0; v < voices; ++v)
    {
        const double hz = 55.0 * (1.0 + 0.25 * v);
        audio[static_cast<size_t>(v)].next([&](int32_t i) {
            const double t = static_cast<double>(i) * hz / bench::kRate;
            return static_cast<float>(0.6 * (t - std::floor(t)) - 0.3);
        });
        if (moving)
            envelope[static_cast<size_t>(v)].next(
                [&](int32_t i) { return 0.4f + 0.2f * static_cast<float>(i) / static_cast<float>(kBlockLength); });
        else
            envelope[static_cast<size_t>(v)].fill(0.5f);
    }
    for (int b = 0; b < 100; ++b)
        filter.process();
    for (auto _ : state)
        filter.process();
    bench::setRealtimeFactor(state, kBlockLength, bench::kRate);
}

// One oscillator alone: eight voices of one wave spread over two octaves
// (110 to 415 Hz), each re-sent its pitch every block as the engine does.
void oscillator(benchmark::State& state, modulerig::Waves waves)
{
    COscillator osc;
    ModuleMessage message;
    if (osc.init(message, bench::kRate, 1) != 0)
    {
        state.SkipWithError("init failed");
        return;
    }
    constexpr int32_t kVoices = 8;
    for (int32_t v = 0; v < kVoices; ++v)
    {
        osc.sourcePort(COscillator::kPortAudio, v);
        message.voice = v;
        message.sawOn = waves.saw;
        message.pulseOn = waves.pulse;
        message.triangleOn = waves.triangle;
        osc.params(message, COscillator::kWaveform);
    }
    auto update = [&]() {
        for (int32_t v = 0; v < kVoices; ++v)
        {
            message.voice = v;
            message.state = VOICE_ACTIVE;
            message.frequency = 110.0f * std::pow(2.0f, static_cast<float>(v) / 4.0f);
            message.width = 0.3f;
            message.sync = 0;
            message.lowFrequency = 0;
            osc.params(message, COscillator::kVoiceUpdate);
        }
    };
    for (int b = 0; b < 100; ++b)
    {
        update();
        osc.process();
    }
    for (auto _ : state)
    {
        update();
        osc.process();
    }
    bench::setRealtimeFactor(state, kBlockLength, bench::kRate);
}
} // namespace

BENCHMARK_CAPTURE(oscillator, saw8, modulerig::Waves{1, 0, 0});
BENCHMARK_CAPTURE(oscillator, pulse8, modulerig::Waves{0, 1, 0});
BENCHMARK_CAPTURE(oscillator, triangle8, modulerig::Waves{0, 0, 1});
BENCHMARK_CAPTURE(oscillator, all8, modulerig::Waves{1, 1, 1});
BENCHMARK_CAPTURE(voiceChain, poly_44k_clip_off, 44100.0f, false, kPolyFourOctaves);
BENCHMARK_CAPTURE(voiceChain, poly_44k_clip_on, 44100.0f, true, kPolyFourOctaves);
BENCHMARK_CAPTURE(voiceChain, poly_96k_clip_off, 96000.0f, false, kPolyFourOctaves);
BENCHMARK_CAPTURE(voiceChain, poly_96k_clip_on, 96000.0f, true, kPolyFourOctaves);
BENCHMARK_CAPTURE(voiceChain, unison32_44k, 44100.0f, false, kUnison);
BENCHMARK_CAPTURE(voiceChain, high_pulses_44k, 44100.0f, false, kHighPulses);
BENCHMARK_CAPTURE(voiceChain, poly_44k_clip_off_portable, 44100.0f, false, kPolyFourOctaves, VectorPath::kPortable);
BENCHMARK_CAPTURE(voiceChain, poly_44k_clip_on_portable, 44100.0f, true, kPolyFourOctaves, VectorPath::kPortable);
BENCHMARK_CAPTURE(ladder, voices8, 8, VectorPath::active());
BENCHMARK_CAPTURE(ladder, voices32, 32, VectorPath::active());
BENCHMARK_CAPTURE(ladder, voices8_avx2, 8, VectorPath::kWide);
BENCHMARK_CAPTURE(ladder, voices32_avx2, 32, VectorPath::kWide);
BENCHMARK_CAPTURE(ladder, voices8_plain_moving, 8, VectorPath::active(), 0.0f, true);
BENCHMARK_CAPTURE(ladder, voices8_plain_moving_avx2, 8, VectorPath::kWide, 0.0f, true);
