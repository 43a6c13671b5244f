// Cost of the sound map: building the map from features (scaling, cache,
// background, PNG, each alone and all together), a full rebuild through the
// plug-in over a generated library, and the morph's press and drag step over
// the plug-in. "peak_rss_MB" is the process's high-water mark so far.

#include <benchmark/benchmark.h>

#include "benchmarks/BenchmarkDataFolder.h"
#include "browser/morph/CMorpherUtil.h"
#include "editor/services/UiServices.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/params/ParamDescriptorTable.h"
#include "presets/files/StoragePaths.h"
#include "soundmap/CMDSScalerEngine.h"
#include "soundmap/MapBackground.h"
#include "soundmap/PresetCache.h"
#include "soundmap/PresetFeatures.h"
#include "soundmap/SoundMapRebuild.h"
#include "soundmap/SoundMapWeights.h"
#include "tests/support/library/GeneratedLibrary.h"
#include "tests/support/soundmap/FakeSoundMap.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <sys/resource.h>

namespace {
using namespace tarn;

using bench::DataFolder;
using bench::peakRssMegabytes;

// Presets in twelve clusters (one per type): each a random centre plus a
// little noise, described the way the feature walk does with the real
// descriptor weights and the initial block weights.
struct SyntheticLibrary
{
    // The generator is seeded with the count, so each size gives the same library on every run.
    // Each feature vector is the type features followed by one value per descriptor row, and each
    // value is clamped to [0, 1] before the row weight and the block weight are applied.
    explicit SyntheticLibrary(int count)
    {
        ParamDescriptorTable table;
        table.build();
        const SoundMapWeights::Values w = SoundMapWeights::kInitial;
        std::mt19937 random(static_cast<unsigned>(count));
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::normal_distribution<float> noise(0.0f, 0.08f);
        // Each centre gets one value per descriptor row, in the order the preset loop walks the
        // same rows. That lets the running index k pick the matching centre value.
        std::vector<std::vector<float>> centres(12);
        for (auto& c : centres)
            for (std::size_t k = 0; k < table.getRows().size(); ++k)
                c.push_back(unit(random));
        for (int i = 0; i < count; ++i)
        {
            // Presets cycle through the twelve clusters in turn: preset 25 gets type 1, and preset
            // 36 gets type 0.
            const int type = i % 12;
            std::vector<float> f;
            appendTypeFeatures(f, type, w.inst);
            std::size_t k = 0;
            for (const auto& [key, row] : table.getRows())
                f.push_back(std::clamp(centres[std::size_t(type)][k++] + noise(random), 0.0f, 1.0f) * row.weight
                            * w.par);
            features.push_back(std::move(f));
            PresetMapRecord r;
            // The index is split into three id parts. For example, i = 12345 gives makePresetId(0,
            // 123, 45).
            r.presetId = makePresetId(i / 100000, (i / 100) % 999, i % 100);
            r.instrumentType = type;
            PresetMapRecord::storeName(r.name, "Preset" + std::to_string(i));
            PresetMapRecord::storeName(r.bankName, "Factory");
            records.push_back(r);
        }
    }
    FeatureVectors features;
    std::vector<PresetMapRecord> records;
};

const SyntheticLibrary& library(int count)
{
    // Libraries are built once per size and kept for the whole process. Building one happens
    // before any timing loop. The reference stays valid when more sizes are added, because
    // std::map never moves its nodes on insert.
    static std::map<int, SyntheticLibrary> made;
    auto it = made.find(count);
    if (it == made.end())
        it = made.emplace(count, SyntheticLibrary(count)).first;
    return it->second;
}

// The callers below read the result one entry per record, at the same position as its feature
// vector.
CBasicScalerEngine::Coordinates place(const FeatureVectors& features)
{
    CMDSScalerEngine engine;
    CBasicScalerEngine::Coordinates c;
    engine.run(c, features);
    return c;
}

// Called after the timing loop. The preset count lets the rows for the different sizes be
// compared.
void finish(benchmark::State& state, int presets)
{
    state.counters["presets"] = presets;
    state.counters["peak_rss_MB"] = peakRssMegabytes();
}

} // namespace

static void SoundMapScaling(benchmark::State& state)
{
    // The library is fetched before the loop, so only the scaling is timed.
    const SyntheticLibrary& lib = library(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(place(lib.features).data());
    finish(state, static_cast<int>(state.range(0)));
}
BENCHMARK(SoundMapScaling)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

static void SoundMapCacheWrite(benchmark::State& state)
{
    // Declared first, so it outlives paths and support, which are destroyed before it.
    DataFolder data;
    StoragePaths paths("Tarn V2", "TARN");
    test::FakeSoundMap support(&paths);
    const SyntheticLibrary& lib = library(static_cast<int>(state.range(0)));
    // A local copy, since the cached library is reached only through a const reference.
    std::vector<PresetMapRecord> records = lib.records;
    // Placed once outside the loop, so only the cache write is timed.
    const auto coordinates = place(lib.features);
    for (auto _ : state)
        writePresetCache(records, support, coordinates);
    finish(state, static_cast<int>(state.range(0)));
}
BENCHMARK(SoundMapCacheWrite)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

static void SoundMapBackground(benchmark::State& state)
{
    const SyntheticLibrary& lib = library(static_cast<int>(state.range(0)));
    std::vector<PresetMapRecord> records = lib.records;
    const auto coordinates = place(lib.features);
    // Gives each record its placed position, so the background is drawn from real coordinates.
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        records[i].x = coordinates[i].x;
        records[i].y = coordinates[i].y;
    }
    // Timed by hand to give a per-preset figure. For example, 40 ms per iteration over 2000
    // presets gives 0.02 ms per preset.
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(renderMapBackground(records).getWidth());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms_per_preset"] =
        seconds * 1e3 / static_cast<double>(state.iterations()) / static_cast<double>(records.size());
    finish(state, static_cast<int>(state.range(0)));
}
BENCHMARK(SoundMapBackground)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

static void SoundMapPng(benchmark::State& state)
{
    // Rendered once from the 2000-preset library, so only the PNG encoding is timed. Each
    // iteration uses a fresh stream, so the written size does not grow.
    const juce::Image image = renderMapBackground(library(2000).records);
    for (auto _ : state)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream(image, out);
        benchmark::DoNotOptimize(out.getDataSize());
    }
}
BENCHMARK(SoundMapPng)->Unit(benchmark::kMillisecond);

// Everything after the feature walk, as the rebuild runs it on one core.
static void SoundMapBuildFromFeatures(benchmark::State& state)
{
    DataFolder data;
    StoragePaths paths("Tarn V2", "TARN");
    test::FakeSoundMap support(&paths);
    const SyntheticLibrary& lib = library(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        // Copied inside the loop, so each pass starts from unplaced records. Placing, writing the
        // cache and saving the background are all inside the timed region.
        std::vector<PresetMapRecord> records = lib.records;
        writePresetCache(records, support, place(lib.features));
        saveMapBackground(records, support);
    }
    finish(state, static_cast<int>(state.range(0)));
}
BENCHMARK(SoundMapBuildFromFeatures)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole rebuild through the plug-in over 2,000 generated presets with
// every parameter in their text files.
static void SoundMapRebuildThroughPlugin(benchmark::State& state)
{
    // 4 banks of 10 sub-banks of 50 presets makes 2000, the figure used for the counters below.
    constexpr int kBanks = 4, kSubBanks = 10, kPresets = 50;
    DataFolder data;
    test::GeneratedLibrary::write(data.path(), kBanks, kSubBanks, kPresets);
    TarnBromV plugin(nullptr, UiServices::forPlugin());
    double walkSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        double walkEnd = 0.0;
        // Only the time from the start to the placing step counts as the walk. If that step is
        // never reported, walkEnd stays 0 for the pass.
        SoundMapRebuild::run(plugin, {}, [&](SoundMapRebuild::Step step) {
            if (step == SoundMapRebuild::placing)
                walkEnd = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        walkSeconds += walkEnd;
    }
    const double presets = kBanks * kSubBanks * kPresets;
    const double walks = static_cast<double>(state.iterations());
    // The mean walk per rebuild. For example, 4 s per walk gives 4000 ms here, and 2 ms per load
    // over the 2000 presets.
    state.counters["muted_ms"] = walkSeconds / walks * 1e3;
    state.counters["ms_per_load"] = walkSeconds / walks / presets * 1e3;
    finish(state, static_cast<int>(presets));
}
BENCHMARK(SoundMapRebuildThroughPlugin)->Unit(benchmark::kMillisecond)->Iterations(2);

namespace {
// A surface with four snapshots of generated presets, morphing the plug-in.
struct MorphRig
{
    class Surface : public juce::Component, public CMorpherUtil
    {
    public:
        // The component is sized before attaching, and attaches as its own component together with
        // the plug-in's support.
        explicit Surface(ISoundMapSupport& support)
        {
            setSize(1024, 1024);
            attach(this, &support);
        }
    };

    // A library of four generated presets, the data folder of the rig.
    struct FourPresets : DataFolder
    {
        FourPresets() { test::GeneratedLibrary::write(path(), 1, 1, 4); }
    };

    // Members are built in declaration order. The four-preset library is written before the
    // plug-in exists, and the surface comes last so it can take the plug-in.
    MorphRig() : plugin(nullptr, UiServices::forPlugin()), surface(plugin)
    {
        for (int k = 0; k < 4; ++k)
        {
            // Each preset is loaded in turn, so getCurrentPreset captures that preset as its
            // snapshot.
            plugin.loadPresetById(makePresetId(0, 0, k));
            records[k].presetId = makePresetId(0, 0, k);
            surface.snapshotRecords[std::size_t(k)] = &records[k];
            surface.snapshotImages[std::size_t(k)] = plugin.getCurrentPreset();
            // The snapshots sit at the corners: k = 0 at (100, 100), 1 at (900, 100), 2 at (100,
            // 900) and 3 at (900, 900).
            surface.snapshotPositions[std::size_t(k)] = {100.0f + 800.0f * (k % 2), 100.0f + 800.0f * (k / 2)};
        }
    }

    // The next point of a pointer sweeping to and fro along row y.
    juce::Point<float> sweep(float y)
    {
        // x climbs one unit per call up to 901, then drops back to 100. For example, 900 becomes
        // 901, and 901 becomes 100.
        x = x > 900.0f ? 100.0f : x + 1.0f;
        return {x, y};
    }

    FourPresets data;
    float x = 100.0f;
    TarnBromV plugin;
    PresetMapRecord records[4];
    Surface surface;
};
} // namespace

static void MorphDragStep(benchmark::State& state)
{
    MorphRig rig;
    // One press at the centre before the loop, so only the drag steps are timed.
    rig.surface.beginMorph(juce::Point<float>(500.0f, 500.0f));
    for (auto _ : state)
        rig.surface.dragMorph(rig.sweep(600.0f));
    rig.surface.endMorph();
}
BENCHMARK(MorphDragStep)->Unit(benchmark::kMicrosecond);

static void MorphPress(benchmark::State& state)
{
    MorphRig rig;
    for (auto _ : state)
    {
        // Every iteration presses at a new point along the row and releases at once, so each press
        // starts a fresh morph.
        rig.surface.beginMorph(rig.sweep(400.0f));
        rig.surface.endMorph();
    }
}
BENCHMARK(MorphPress)->Unit(benchmark::kMicrosecond);
