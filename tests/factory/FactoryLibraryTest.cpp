// The factory library as a whole, through the built instrument: at least 150
// sounds, ten or more of every one of the browser's twelve types, all on the
// installed map; names that the library, the top bar and the map hold whole
// and that are unique in their sub-bank; basses darker on C2 than leads on
// C4; and a map on which most types gather.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plugin/library/VstInstInterface.h"
#include "plugin/library/VstInstInterfaceWithSoundMap.h"
#include "plugin/library/mapsupport/PresetId.h"
#include "soundmap/PresetCache.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/soundmap/FactoryLibrary.h"

using tarn::VstInstInterface;
using tarn::test::FactoryLibrary;
using tarn::test::FactoryPreset;

namespace {

constexpr size_t kMinSounds = 150;
constexpr size_t kMinPerType = 10;
// A type counts as separated when the mean distance between its own records on the map is below
// the mean distance from them to every other record; this many types must be separated.
constexpr int kMinSeparatedTypes = 9;
// What the map's cache keeps of a name.
constexpr size_t kMaxNameLength = 23;

// The top bar's rule for a name typed into a field.
bool barAcceptsName(const std::string& name)
{
    // std::all_of is true on an empty string, so this check alone lets an empty name through;
    // emptiness is tested separately where the names are checked.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
               || std::string("&()+-._").find(c) != std::string::npos;
    });
}

// Each call reloads the preset, so every measured note starts from the sound as loaded rather than
// from the previous note's tail.
double centroidOfHeldNote(FactoryLibrary& library, const FactoryPreset& preset, int key)
{
    library.load(preset.id);
    const tarn::test::StereoTake take = library.play({{0.0, 1.2, key}}, 1.2);
    const std::vector<float> mono = take.mono();
    // The first 0.2 * kSampleRate samples are dropped, so the attack does not count toward the
    // centroid; only the part of the note that is held is measured.
    const std::vector<float> held(mono.begin() + static_cast<long>(0.2 * FactoryLibrary::kSampleRate), mono.end());
    return audiomeasure::spectralCentroid(held, FactoryLibrary::kSampleRate, 4096, 16000.0);
}

} // namespace

TEST(FactoryLibrary, HoldsTenSoundsOfEveryTypeAllOnTheMap)
{
    FactoryLibrary library;
    ASSERT_NE(library.plugin(), nullptr);
    EXPECT_GE(library.presets().size(), kMinSounds);
    std::map<int, size_t> perType;
    for (const FactoryPreset& preset : library.presets())
    {
        // A negative type marks a preset that the installed map does not place.
        EXPECT_GE(preset.type, 0) << preset.name << " is not on the installed map";
        ++perType[preset.type];
    }
    // std::map::operator[] inserts zero for a type with no presets, so a missing type fails with a
    // count of 0 instead of being skipped.
    for (int type = 0; type < FactoryLibrary::kTypeCount; ++type)
        EXPECT_GE(perType[type], kMinPerType) << "type " << type;
}

TEST(FactoryLibrary, NamesAreUniqueInTheirSubBankAndHeldWhole)
{
    FactoryLibrary library;
    ASSERT_NE(library.plugin(), nullptr);
    std::map<std::pair<int, int>, std::set<std::string>> subBanks;
    for (const FactoryPreset& preset : library.presets())
    {
        EXPECT_FALSE(preset.name.empty());
        EXPECT_LE(preset.name.size(), kMaxNameLength) << preset.name;
        EXPECT_TRUE(barAcceptsName(preset.name)) << preset.name;
        // Names are grouped by the (bank, sub-bank) pair that splitPresetId yields, so one name
        // may appear in different sub-banks; insert's second member is false only for a repeat
        // within the same sub-bank.
        const tarn::PresetAddress at = tarn::splitPresetId(preset.id);
        std::set<std::string>& names = subBanks[std::make_pair(at.bank, at.subBank)];
        EXPECT_TRUE(names.insert(preset.name).second) << preset.name << " twice";
    }
}

TEST(FactoryLibrary, BassesAreDarkerOnC2ThanLeadsOnC4)
{
    FactoryLibrary library;
    ASSERT_NE(library.plugin(), nullptr);
    // The brightest bass starts at 0 and the darkest lead at 1e9, so with no basses or no leads
    // the final comparison holds trivially.
    double brightestBass = 0.0;
    std::string bass;
    for (const FactoryPreset& preset : library.presetsOfType(FactoryLibrary::kBasses))
    {
        // Keys 36 and 60 are C2 and C4.
        const double c = centroidOfHeldNote(library, preset, 36);
        if (c > brightestBass)
            std::tie(brightestBass, bass) = std::make_pair(c, preset.name);
    }
    double darkestLead = 1e9;
    std::string lead;
    for (const FactoryPreset& preset : library.presetsOfType(FactoryLibrary::kLeads))
    {
        const double c = centroidOfHeldNote(library, preset, 60);
        if (c < darkestLead)
            std::tie(darkestLead, lead) = std::make_pair(c, preset.name);
    }
    // Comparing the extremes means every bass on C2 must be darker than every lead on C4.
    EXPECT_LT(brightestBass, darkestLead)
        << bass << " (" << brightestBass << " Hz) against " << lead << " (" << darkestLead << " Hz)";
}

TEST(FactoryLibrary, TheMapGathersTheSoundsOfMostTypes)
{
    FactoryLibrary library;
    ASSERT_NE(library.plugin(), nullptr);
    std::vector<tarn::PresetMapRecord> map;
    const tarn::StoragePaths paths = VstInstInterface::makeStoragePaths();
    ASSERT_TRUE(tarn::readPresetCache(map, tarn::VstInstInterfaceWithSoundMap::presetCachePathFor(paths), &paths));
    // Equal sizes mean the cache holds one record per factory preset.
    ASSERT_EQ(map.size(), library.presets().size());

    int separated = 0;
    std::string report;
    for (int type = 0; type < FactoryLibrary::kTypeCount; ++type)
    {
        double within = 0.0;
        double across = 0.0;
        int withinPairs = 0;
        int acrossPairs = 0;
        // Pairs are ordered, so each pair is summed twice in both totals, and the means are
        // unchanged. For example, records of one type at (0,0), (0,3) and (4,0) give distances 3,
        // 4 and 5, each counted twice, so the mean within the type is 4.
        for (const tarn::PresetMapRecord& a : map)
        {
            if (a.instrumentType != type)
                continue;
            for (const tarn::PresetMapRecord& b : map)
            {
                // Skipping by address keeps a record's zero distance to itself out of the
                // within-type mean.
                if (&a == &b)
                    continue;
                const double d = std::hypot(a.x - b.x, a.y - b.y);
                if (b.instrumentType == type)
                    within += d, ++withinPairs;
                else
                    across += d, ++acrossPairs;
            }
        }
        // std::max(1, …) keeps the division defined; a type with only one record has no
        // within-type pairs and so never counts as separated.
        const double meanWithin = within / std::max(1, withinPairs);
        const double meanAcross = across / std::max(1, acrossPairs);
        if (withinPairs > 0 && meanWithin < meanAcross)
            ++separated;
        report += "type " + std::to_string(type) + ": within " + std::to_string(static_cast<int>(meanWithin))
                  + ", to the others " + std::to_string(static_cast<int>(meanAcross)) + "\n";
    }
    EXPECT_GE(separated, kMinSeparatedTypes) << report;
}
