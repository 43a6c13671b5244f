/*
 * Writes a deterministic preset library of three kinds of sound into a data folder, then builds or
 * reads the sound map's cache for it. write lays out save/P0 with one sub-bank folder per kind and
 * one preset folder per preset, drawing each record near its kind's values from one seeded engine.
 * writeMap creates a plug-in through a direct host, runs a sound-map rebuild between resume and
 * suspend, and reads the resulting cache back. readMap only reads the cache already on disk.
 */
#include "tests/support/ui/browser/SoundKindsLibrary.h"
#include "editor/services/UiServices.h"

#include "plugin/host/TarnBromV.h"
#include "plugin/library/VstInstInterfaceWithSoundMap.h"
#include "soundmap/PresetCache.h"
#include "soundmap/SoundMapRebuild.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/GeneratedLibrary.h"
#include "tests/support/library/TempDataFolder.h"

#include <cstdio>
#include <filesystem>
#include <random>

namespace tarn::test {

namespace {

constexpr const char* kBankName = "MapKinds";
// How far a preset strays from its kind, either way.
constexpr float kSpread = 0.04f;

// The character of one kind of sound.
struct Kind
{
    const char* subBank; // also picks the instrument type
    const char* prefix;
    float volume;
    float cutoff;
    float emphasis;
    float lfoRate;
};
// The array order is the sub-bank order: Bass is B0, Leads B1, Pads B2.
constexpr Kind kKinds[] = {
    {"Bass", "Bass", 0.25f, 0.30f, 0.20f, 0.20f},
    {"Leads", "Lead", 0.85f, 0.80f, 0.25f, 0.80f},
    {"Pads", "Pad", 0.55f, 0.50f, 0.60f, 0.50f},
};

PresetRecord kindRecord(const Kind& kind, std::mt19937& random)
{
    // Four draws per record, in a fixed order, so each preset also depends on how many presets
    // were drawn before it.
    std::uniform_real_distribution<float> stray(-kSpread, kSpread);
    PresetRecord record{};
    initDefaultPreset(record);
    record.VOLUME = kind.volume + stray(random);
    record.CUT_OFF = kind.cutoff + stray(random);
    record.EMPHASIS = kind.emphasis + stray(random);
    record.LFO_RATE = kind.lfoRate + stray(random);
    // A held note settles at once and stays: the level follows the sound's
    // parameters alone.
    record.TEMPS_ATTAQUE_VCA = 0.0f;
    record.LEVEL_SUSTAIN_VCA = 1.0f;
    record.LEVEL_SUSTAIN_VCF = 1.0f;
    // Normalised after the kind's values are set, so the record returned in Preset is the one that
    // gets written.
    normalizePresetRecord(record);
    return record;
}

} // namespace

std::vector<SoundKindsLibrary::Preset> SoundKindsLibrary::write(const std::string& dataFolder, int perKind)
{
    // A fixed seed makes every call write the same library.
    std::mt19937 random(29);
    std::vector<Preset> presets;
    const std::filesystem::path bank = std::filesystem::path(dataFolder) / "save" / "P0";
    GeneratedLibrary::writeNameFile(bank.string(), "NomPreset", kBankName);
    for (int b = 0; b < static_cast<int>(std::size(kKinds)); ++b)
    {
        const Kind& kind = kKinds[b];
        const std::filesystem::path subBank = bank / ("B" + std::to_string(b));
        GeneratedLibrary::writeNameFile(subBank.string(), "NomBanque", kind.subBank);
        for (int c = 0; c < perKind; ++c)
        {
            char name[16];
            // Names count from 01 while the preset folders I0, I1, ... count from 0.
            std::snprintf(name, sizeof(name), "%s_%02d", kind.prefix, c + 1);
            Preset preset{name, kind.subBank, b, c, kindRecord(kind, random)};
            GeneratedLibrary::writePreset(
                (subBank / ("I" + std::to_string(c))).string(), kBankName, kind.subBank, name, preset.record);
            presets.push_back(preset);
        }
    }
    return presets;
}

std::vector<PresetMapRecord> SoundKindsLibrary::writeMap()
{
    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin = host.create(UiServices::forPlugin());
    // Resumed before the rebuild and suspended after it.
    plugin->resume();
    std::vector<PresetMapRecord> records;
    // The cache is read only when the rebuild reports rebuilt; any other result leaves the list
    // empty.
    if (SoundMapRebuild::run(*plugin, {}) == SoundMapRebuild::rebuilt)
        readPresetCache(records, plugin->getPresetCachePath(), plugin->getStoragePaths());
    plugin->suspend();
    return records;
}

std::vector<PresetMapRecord> SoundKindsLibrary::readMap()
{
    // Uses the temporary folder's library paths; nothing is rebuilt here.
    const StoragePaths paths = TempDataFolder::libraryPaths();
    std::vector<PresetMapRecord> records;
    readPresetCache(records, VstInstInterfaceWithSoundMap::presetCachePathFor(paths), &paths);
    return records;
}

} // namespace tarn::test
