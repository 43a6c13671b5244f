// The sound-map interface: preset ids, categories, paths and a walk over a
// real temporary library the way the sound-map builder walks it.
#include "plugin/library/mapsupport/PresetId.h"
#include "plugin/library/mapsupport/SoundMapLibrary.h"
#include "plugin/params/ParamId.h"
#include "presets/files/CCPFileIO.h"
#include "presets/files/StoragePaths.h"
#include "tests/soundmap/LibrarySoundMap.h"
#include "tests/support/library/LiveMarkers.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/library/TreeSession.h"
#include "tests/support/soundmap/SoundMapWalker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace param = tarn::param;

using namespace tarn;
using tarn::test::LibrarySoundMap;
using tarn::test::SoundMapWalker;
using tarn::test::TempDataFolder;
using tarn::test::TreeSession;

TEST(PresetId, MakesAndSplitsIds)
{
    struct Case
    {
        int bank, subBank, preset;
        PresetId id;
    };
    const Case cases[] = {
        {0, 0, 0, 1001001},
        {2, 5, 69, 3006070},
        {0, 998, 998, 1999999},
        {1, 0, 998, 2001999},
        {kPresetIdBankLimit, 998, 998, 2146999999},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(makePresetId(c.bank, c.subBank, c.preset), c.id);
        const PresetAddress a = splitPresetId(c.id);
        EXPECT_EQ(a.bank, c.bank) << c.id;
        EXPECT_EQ(a.subBank, c.subBank) << c.id;
        EXPECT_EQ(a.preset, c.preset) << c.id;
        EXPECT_TRUE(isValidPresetId(c.id));
    }
}

TEST(PresetId, RefusesPartsThatWouldAliasAndMalformedIds)
{
    // Index 999 would spill into the next field: (0, 999, 0) would read as (1, 0, 0).
    EXPECT_EQ(makePresetId(0, 999, 0), kNoPresetId);
    EXPECT_EQ(makePresetId(0, 0, 999), kNoPresetId);
    EXPECT_EQ(makePresetId(-1, 0, 0), kNoPresetId);
    EXPECT_EQ(makePresetId(0, -1, 0), kNoPresetId);
    EXPECT_EQ(makePresetId(kPresetIdBankLimit + 1, 0, 0), kNoPresetId);
    for (PresetId id : {-1, 0, 5, 1000000, 1001000, 1000001, std::numeric_limits<PresetId>::min()})
    {
        EXPECT_FALSE(isValidPresetId(id)) << id;
        EXPECT_EQ(splitPresetId(id).bank, -1) << id;
    }
}

TEST(SoundMapSupport, CategoriesFromSubBankNames)
{
    TempDataFolder data;
    TreeSession session;
    LibrarySoundMap map(session.paths, &session.tree());
    const std::pair<const char*, int> cases[] = {
        // clang-format off
        { "Pads", 1 },          { "Bass", 2 },         { "Basses2", 2 },     { "PX_Basses", 2 },
        { "Leads", 3 },         { "PX_Leads", 3 },     { "SFX", 4 },         { "FM", 5 },
        { "WoodWinds", 6 },     { "PX_Horns", 6 },     { "Percussives", 7 }, { "Sequences_arp", 8 },
        { "Corvax", 9 },        { "Guitars", 10 },     { "Organ", 11 },      { "PX_Keyboards", 11 },
        { "basses", 0 },        { "Lead", 0 },         { "", 0 },            { "Error", 0 },
        // clang-format on
        {"Pads ", 0},
    };
    for (const auto& [name, category] : cases)
        EXPECT_EQ(map.categoryOf(name), category) << name;
}

TEST(SoundMapSupport, FeatureVectorsHaveOneEntryPerKeyForEveryRecord)
{
    TempDataFolder data;
    TreeSession session;
    LibrarySoundMap map(session.paths, &session.tree());
    PresetRecord a{};
    PresetRecord b{};
    map.table.setValue(param::PORTAMENTO, 0.5f, b);
    map.table.setValue(param::DETUNE_VOIES, std::numeric_limits<float>::quiet_NaN(), b);
    std::vector<float> fa{42.0f}; // appended to, not replaced
    std::vector<float> fb;
    map.appendFeatureVector(fa, a);
    map.appendFeatureVector(fb, b);
    const std::size_t keys = map.table.getRows().size();
    ASSERT_EQ(fa.size(), keys + 1);
    ASSERT_EQ(fb.size(), keys);
    EXPECT_EQ(fa[0], 42.0f);
    // Keys ascend: 0 first, then 1 (weight 6), 2, 3 (weight 2).
    EXPECT_FLOAT_EQ(fb[1], 0.5f * 6.0f);
    EXPECT_EQ(fb[3], 0.0f); // a damaged value does not poison the map
    for (float f : fb)
        EXPECT_TRUE(std::isfinite(f));
}

TEST(SoundMapSupport, FilePathsAreJoinedAsPaths)
{
    TempDataFolder data;
    TreeSession session;
    LibrarySoundMap map(session.paths, &session.tree());
    EXPECT_EQ(map.getPresetCachePath(), "save/presetCache.dat");
    EXPECT_EQ(map.getMapBackgroundPath(false), "save/mapBackground.png");
    EXPECT_EQ(map.getMapBackgroundPath(true), (data.root() / "save" / "mapBackground.png").string());
    EXPECT_EQ(map.getProcessLock(), static_cast<ProcessLockImpl*>(&map));
    EXPECT_EQ(map.zeroMapHook(), 0);
    EXPECT_EQ(map.zeroMapHook2(), 0);

    // The relative path is one the file layer opens below the data folder.
    auto io = CCPFileIO::createFileIO(map.getStoragePaths());
    data.makeFolder("save");
    ASSERT_EQ(io->open(map.getPresetCachePath(), "wb"), 0);
    io->write("x", 1, 1);
    ASSERT_EQ(io->close(), 0);
    EXPECT_EQ(data.readFile("save/presetCache.dat"), "x");
}

TEST(SoundMapSupport, NoDataFolderGivesNoAbsolutePath)
{
    TempDataFolder data;
    tarn::test::ScopedEnvironment environment;
    environment.unset("TARN_DATA_DIR");
    environment.unset("XDG_DATA_HOME");
    environment.unset("HOME");
    const StoragePaths paths = TempDataFolder::libraryPaths();
    EXPECT_EQ(VstInstInterfaceWithSoundMap::mapBackgroundPathFor(paths, true), "");
    EXPECT_EQ(VstInstInterfaceWithSoundMap::mapBackgroundPathFor(paths, false), "save/mapBackground.png");
}

namespace {

// Bank "Alpha": Leads (2 presets), an empty sub-bank, Pads (1 preset);
// bank "Beta": only an empty sub-bank; bank "Gamma": no sub-bank at all;
// bank "Delta": Bass (1 preset).
void writeLibraryWithGaps(const TempDataFolder& data)
{
    data.writeBank(0, "Alpha FACTORY", {{"Leads", {"Solo", "Sync"}}, {"Nothing", {}}, {"Pads", {"Warm"}}});
    data.writeBank(1, "Beta", {{"Hollow", {}}});
    data.writeBank(2, "Delta", {{"Bass", {"Sub"}}});
    data.writeBank(3, "Gamma", {});
}

} // namespace

TEST(SoundMapWalk, PresetWalkSkipsEmptySubBanksAndBanks)
{
    TempDataFolder data;
    // Another live process: this start repairs nothing.
    const tarn::test::LiveMarkers beside(data, 1);
    writeLibraryWithGaps(data);
    TreeSession session;
    ASSERT_EQ(session->getBankCount(), 4);
    const PresetTree* tree = &session.tree();

    std::vector<PresetId> ids;
    for (PresetId id = SoundMapLibrary::nextPresetId(tree, kNoPresetId); id != kNoPresetId && ids.size() < 100;
         id = SoundMapLibrary::nextPresetId(tree, id))
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<PresetId>{1001001, 1001002, 1003001, 3001001}));

    struct Case
    {
        PresetId from;
        PresetId next;
    };
    const Case cases[] = {
        {-7, 1001001},          // any negative id starts the walk
        {1001002, 1003001},     // last of a sub-bank: next non-empty sub-bank
        {1001050, 1003001},     // past the end of a sub-bank
        {3001001, kNoPresetId}, // last preset of the last real bank
        {5001001, kNoPresetId}, // the aggregate bank and beyond are never visited
        {0, kNoPresetId},       // malformed ids end the walk
        {1000001, kNoPresetId},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoundMapLibrary::nextPresetId(tree, c.from), c.next) << c.from;
    EXPECT_EQ(SoundMapLibrary::nextPresetId(nullptr, -1), kNoPresetId);
}

// The map knows each preset by where it lies: a position gives the id the
// walk gives its preset, an entry of the aggregate bank the id of the place
// it stands for, and a position without a preset no id.
TEST(SoundMapWalk, APositionGivesTheIdOfItsPresetInTheWalk)
{
    TempDataFolder data;
    const tarn::test::LiveMarkers beside(data, 1);
    writeLibraryWithGaps(data);
    TreeSession session;
    const PresetTree* tree = &session.tree();

    std::vector<PresetId> walked;
    for (PresetId id = SoundMapLibrary::nextPresetId(tree, kNoPresetId); id != kNoPresetId;
         id = SoundMapLibrary::nextPresetId(tree, id))
    {
        walked.push_back(id);
        const PresetAddress at = splitPresetId(id);
        EXPECT_EQ(SoundMapLibrary::placeOf(tree, at.bank, at.subBank, at.preset), id);
    }

    const int all = session->getBankCount();
    ASSERT_EQ(session->getBankName(all), "All");
    int entries = 0;
    for (int subBank = 0; subBank < session->getSubBankCount(all); ++subBank)
        for (int preset = 0; preset < session->getPresetCount(all, subBank); ++preset, ++entries)
        {
            const PresetId id = SoundMapLibrary::placeOf(tree, all, subBank, preset);
            EXPECT_NE(std::find(walked.begin(), walked.end(), id), walked.end()) << subBank << "/" << preset;
            EXPECT_EQ(SoundMapLibrary::presetName(tree, id), session->getPresetName(all, subBank, preset));
            EXPECT_EQ(SoundMapLibrary::subBankName(tree, id), session->getSubBankName(all, subBank));
        }
    EXPECT_EQ(entries, static_cast<int>(walked.size())) << "every preset once in the aggregate bank";

    struct Case
    {
        int bank, subBank, preset;
    };
    const Case nowhere[] = {
        {0, 1, 0},       // an empty sub-bank
        {0, 0, 2},       // past the end of a sub-bank
        {3, 0, 0},       // a bank without sub-banks
        {all, 0, 99},    // past the end of an entry list of the aggregate bank
        {all + 1, 0, 0}, // no bank
        {-1, 0, 0},
    };
    for (const Case& c : nowhere)
        EXPECT_EQ(SoundMapLibrary::placeOf(tree, c.bank, c.subBank, c.preset), kNoPresetId)
            << c.bank << "/" << c.subBank << "/" << c.preset;
    EXPECT_EQ(SoundMapLibrary::placeOf(nullptr, 0, 0, 0), kNoPresetId);
}

TEST(SoundMapWalk, EmptyLibraryHasNoPresets)
{
    TempDataFolder data;
    // Another live process: this start repairs nothing.
    const tarn::test::LiveMarkers beside(data, 1);
    TreeSession session;
    EXPECT_EQ(SoundMapLibrary::nextPresetId(&session.tree(), kNoPresetId), kNoPresetId);
}

TEST(SoundMapWalk, EntriesPastTheAddressableRangeAreSkippedNotAliased)
{
    TempDataFolder data;
    std::vector<std::string> many;
    for (int i = 0; i < 1000; ++i)
        many.push_back("P" + std::to_string(1000 + i)); // names sort in folder order
    data.writeBank(0, "Big", {{"Leads", many}, {"Pads", {"After"}}});
    TreeSession session;
    ASSERT_EQ(session->getPresetCount(0, 0), 1000);
    const PresetTree* tree = &session.tree();
    EXPECT_EQ(SoundMapLibrary::nextPresetId(tree, makePresetId(0, 0, 997)), makePresetId(0, 0, 998));
    // Preset 999 cannot have an id: the walk goes on with the next sub-bank.
    EXPECT_EQ(SoundMapLibrary::nextPresetId(tree, makePresetId(0, 0, 998)), makePresetId(0, 1, 0));
    EXPECT_EQ(SoundMapLibrary::presetName(tree, makePresetId(0, 1, 0)), "After");
}

TEST(SoundMapWalk, BuilderStyleWalkOverATemporaryLibrary)
{
    TempDataFolder data;
    // Another live process: this start repairs nothing.
    const tarn::test::LiveMarkers beside(data, 1);
    writeLibraryWithGaps(data);
    TreeSession session;
    LibrarySoundMap map(session.paths, &session.tree());

    const auto entries = SoundMapWalker::walk(map);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(map.loaded, (std::vector<PresetId>{1001001, 1001002, 1003001, 3001001}));
    EXPECT_FALSE(map.isRaised()); // lowered after the walk

    struct Expected
    {
        int category;
        const char* preset;
        const char* bank;
    };
    const Expected expected[] = {
        {3, "Solo", "Alpha"},
        {3, "Sync", "Alpha"},
        {1, "Warm", "Alpha"},
        {2, "Sub", "Delta"},
    };
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        EXPECT_EQ(e.category, expected[i].category) << i;
        EXPECT_EQ(e.presetName, expected[i].preset) << i;
        EXPECT_EQ(e.bankName, expected[i].bank) << i;
        EXPECT_TRUE(e.lockRaisedDuringLoad) << i;
        EXPECT_TRUE(e.secondFeatures.empty());
        EXPECT_EQ(e.features.size(), entries[0].features.size()) << i;
    }
    // The features follow the loaded record.
    EXPECT_NE(entries[0].features, entries[1].features);
    EXPECT_FLOAT_EQ(entries[1].features[1], 0.02f * 6.0f);
    EXPECT_FLOAT_EQ(entries[2].features[3], 0.03f * 2.0f);
}

TEST(SoundMapWalk, LockIsLoweredWhenTheWalkThrows)
{
    TempDataFolder data;
    writeLibraryWithGaps(data);
    TreeSession session;
    struct Throwing : LibrarySoundMap
    {
        using LibrarySoundMap::LibrarySoundMap;
        void loadPresetById(PresetId id) override
        {
            LibrarySoundMap::loadPresetById(id);
            if (loaded.size() == 2)
                throw std::runtime_error("stop");
        }
    } map(session.paths, &session.tree());
    EXPECT_THROW(SoundMapWalker::walk(map), std::runtime_error);
    EXPECT_EQ(map.getCount(), 0);
}
