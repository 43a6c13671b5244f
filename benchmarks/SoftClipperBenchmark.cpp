// Cost of the soft clipper alone: one engine block of a driven signal for each
// of the 32 voices, on each build of the vector loops this processor runs,
// voice by voice and (the "_together" cases) all voices in one call as the
// mixer and the amplifier make it. Counter: "ns_per_sample" (one voice's
// sample through one clipper).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/modules/dsp/VectorPath.h"
#include "engine/modules/effects/SoftClipper.h"
#include "tests/support/engine/ScopedVectorPath.h"

namespace {
void softClipper(benchmark::State& state, VectorPath::Kind path, bool together = false)
{
    const ScopedVectorPath scoped(path);
    if (VectorPath::active() != path)
    {
        state.SkipWithError("this processor cannot run these loops");
        return;
    }
    SoftClipper clipper;
    if (clipper.init(44100.0f) != 0)
    {
        state.SkipWithError("init failed");
        return;
    }
    // A different stretch of a loud sine for each voice, well into the curve.
    std::vector<float> source(static_cast<size_t>(kBlockLength) * kMaxVoices);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = 3.0f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    float block[kBlockLength];
    std::vector<float> blocks(source.size());
    float* starts[kMaxVoices];
    int32_t voices[kMaxVoices];
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        starts[v] = blocks.data() + static_cast<size_t>(v) * kBlockLength;
        voices[v] = v;
    }
    for (auto _ : state)
    {
        if (together)
        {
            std::copy(source.begin(), source.end(), blocks.begin());
            clipper.processBlocks(starts, voices, kMaxVoices, kBlockLength);
            benchmark::DoNotOptimize(blocks.data());
            continue;
        }
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            const float* from = source.data() + static_cast<size_t>(v) * kBlockLength;
            std::copy(from, from + kBlockLength, block);
            clipper.processBlock(block, kBlockLength, v);
            benchmark::DoNotOptimize(block);
        }
    }
    const double samples = static_cast<double>(state.iterations()) * kBlockLength * kMaxVoices;
    state.counters["ns_per_sample"] =
        benchmark::Counter(samples / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_CAPTURE(softClipper, portable, VectorPath::kPortable);
BENCHMARK_CAPTURE(softClipper, avx2, VectorPath::kWide);
BENCHMARK_CAPTURE(softClipper, avx512, VectorPath::kWideAvx512);
BENCHMARK_CAPTURE(softClipper, portable_together, VectorPath::kPortable, true);
BENCHMARK_CAPTURE(softClipper, avx2_together, VectorPath::kWide, true);
BENCHMARK_CAPTURE(softClipper, avx512_together, VectorPath::kWideAvx512, true);
