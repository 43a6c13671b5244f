// The factory library as a host meets it through the built libraries: both
// fill a fresh data folder with FACTORY banks and their sound map; a folder
// with a bank of its own gets nothing; the user's banks come after the
// factory banks, also once the library sorts them; a new instance of the
// instrument starts on the first pad of the aggregate bank, one of the effect
// edition on the first sound made for it (Studio/Input), which plays the
// track's audio, where the library holds that sub-bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/params/CategoryPath.h"
#include "plugin/params/PresetRecord.h"
#include "tests/support/audio/AudioMeasure.h"
#include "tests/support/hosts/PluginPaths.h"
#include "tests/support/library/ChunkBytes.h"
#include "tests/support/library/LiveMarkers.h"
#include "tests/support/library/TempDataFolder.h"
#include "tools/render/PresetCatalogue.h"
#include "tools/testhost/LoadedPlugin.h"

using tarn::CategoryPath;
using tarn::test::chunk;
using tarn::test::TempDataFolder;

namespace {

// The factory banks, in the library's order.
const std::vector<std::string> kFactoryBanks = {"Harmony", "Lines", "Rhythm", "Studio"};
constexpr const char* kStartSound = "All/Pads/Amber_Drift";

std::unique_ptr<testhost::LoadedPlugin> load(const std::string& path)
{
    std::string error;
    auto plugin = testhost::LoadedPlugin::load(path, testhost::HostConfig(), &error);
    EXPECT_NE(plugin, nullptr) << error;
    if (plugin)
        plugin->start();
    return plugin;
}

// A bank file of one bank, one sub-bank and one preset.
std::string bankFile(const std::string& bank)
{
    return chunk("TARN", "0000") + chunk("BANK", bank) + chunk("NBSB", "01") + chunk("SBNK", "Leads")
           + chunk("NBPR", "01") + chunk("PRST", "Solo") + chunk("NBPA", "01") + chunk("PARA", "VOLUME")
           + chunk("PARV", "2.5e-01");
}

// The first token of a bank's name file and whether FACTORY follows it.
std::string bankNameAt(const TempDataFolder& data, int a)
{
    const std::string text = data.readFile("save/P" + std::to_string(a) + "/NomPreset");
    return text.substr(0, text.find_first_of(std::string(" \0", 2)));
}

bool isFactoryAt(const TempDataFolder& data, int a)
{
    return data.readFile("save/P" + std::to_string(a) + "/NomPreset").find(" FACTORY") != std::string::npos;
}

// The sound the plug-in's state names: "BANK/SUBBANK/NAME".
std::string soundOf(testhost::LoadedPlugin& plugin)
{
    tarn::PresetRecord record{};
    void* chunkData = nullptr;
    if (plugin.dispatch(vst::effGetChunk, 0, 0, &chunkData) != static_cast<intptr_t>(sizeof record))
        return "(no state)";
    std::memcpy(&record, chunkData, sizeof record);
    char bank[64], subBank[64], preset[64];
    CategoryPath::split(record, bank, subBank, preset, sizeof bank);
    return std::string(bank) + "/" + subBank + "/" + preset;
}

class FactoryInstall : public ::testing::TestWithParam<tarn::test::PluginBuild>
{};

} // namespace

TEST_P(FactoryInstall, FillsAFreshDataFolderWithFactoryBanksAndTheirMap)
{
    TempDataFolder data;
    auto plugin = load(GetParam().path);
    ASSERT_NE(plugin, nullptr);
    for (size_t a = 0; a < kFactoryBanks.size(); ++a)
    {
        EXPECT_EQ(bankNameAt(data, static_cast<int>(a)), kFactoryBanks[a]);
        EXPECT_TRUE(isFactoryAt(data, static_cast<int>(a))) << kFactoryBanks[a];
    }
    EXPECT_FALSE(data.exists("save/P" + std::to_string(kFactoryBanks.size())));
    EXPECT_NE(data.readFile("save/presetCache.dat").find("Amber_Drift,Harmony"), std::string::npos);
    EXPECT_EQ(data.readFile("save/mapBackground.png").substr(1, 3), "PNG");
}

// The instrument on the first pad; the effect edition on the first sound made
// for it, a fresh folder's first start and every later instance alike.
TEST_P(FactoryInstall, StartsOnTheSoundOfItsEdition)
{
    TempDataFolder data;
    auto first = load(GetParam().path);
    ASSERT_NE(first, nullptr);
    auto second = load(GetParam().path);
    ASSERT_NE(second, nullptr);
    std::string expected = kStartSound;
    if (GetParam().isEffect)
    {
        const std::vector<CataloguedPreset> presets = PresetCatalogue::read(*second);
        const auto input = std::find_if(presets.begin(), presets.end(), [](const CataloguedPreset& p) {
            return p.bank == "Studio" && p.subBank == "Input";
        });
        ASSERT_NE(input, presets.end());
        expected = input->path();
    }
    EXPECT_EQ(soundOf(*first), expected);
    auto third = load(GetParam().path);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(soundOf(*third), expected);
}

// The user's own library: the effect edition starts on the first sound of a
// Studio/Input sub-bank wherever it holds one, and where it holds none, on
// the instrument's start preset (the aggregate bank's second sub-bank, its
// entry 70 wrapped to the first).
TEST_P(FactoryInstall, InAUsersLibraryStartsWhereItsEditionsRuleFindsASound)
{
    using Bank = std::vector<TempDataFolder::SubBankOutline>;
    struct Case
    {
        const char* what;
        const char* bankName;
        Bank bank;
        const char* instrument;
        const char* effect;
    };
    const Case cases[] = {
        {"no Studio/Input",
         "Mine",
         Bank{{"Leads", {"Solo"}}, {"Pads", {"Warm", "Wide"}}},
         "All/Pads/Warm",
         "All/Pads/Warm"},
        {"a Studio bank without Input",
         "Studio",
         Bank{{"Leads", {"Solo"}}, {"Pads", {"Warm"}}},
         "All/Pads/Warm",
         "All/Pads/Warm"},
        {"an empty Studio/Input", "Studio", Bank{{"Input", {}}, {"Pads", {"Warm"}}}, "All/Pads/Warm", "All/Pads/Warm"},
        {"Studio/Input",
         "Studio",
         Bank{{"Input", {"Gate", "Wah"}}, {"Pads", {"Warm"}}},
         "All/Pads/Warm",
         "Studio/Input/Gate"},
    };
    for (const Case& c : cases)
    {
        TempDataFolder data;
        // Another live process: this start repairs nothing.
        const tarn::test::LiveMarkers beside(data, 1);
        data.writeBank(0, c.bankName, c.bank);
        auto plugin = load(GetParam().path);
        ASSERT_NE(plugin, nullptr) << c.what;
        EXPECT_EQ(soundOf(*plugin), GetParam().isEffect ? c.effect : c.instrument) << c.what;
    }
}

TEST_P(FactoryInstall, LeavesAFolderWithABankOfItsOwnAlone)
{
    TempDataFolder data;
    // Another live process: this start repairs nothing.
    const tarn::test::LiveMarkers beside(data, 1);
    data.writeBank(0, "Mine", {{"Leads", {"Solo"}}});
    const std::string before = data.storeListing();
    {
        auto plugin = load(GetParam().path);
        ASSERT_NE(plugin, nullptr);
    }
    EXPECT_EQ(data.storeListing(), before);
}

INSTANTIATE_TEST_SUITE_P(Builds, FactoryInstall, ::testing::ValuesIn(tarn::test::pluginBuilds()),
                         [](const ::testing::TestParamInfo<tarn::test::PluginBuild>& info) {
                             return std::string(info.param.name);
                         });

// A fresh effect inserted on an audio track plays the track's audio through
// its voices while a note is held: with a tone at its input it sounds, with
// silence at its input it does not.
TEST(FactoryInstall, AFreshEffectPlaysItsInputWhileANoteIsHeld)
{
    constexpr float kRate = 44100.0f;
    constexpr int32_t kBlock = 512;
    constexpr int32_t kBlocks = 100; // 1.16 s, the note held from the second block on
    TempDataFolder data;
    // The level of the second half, the note held, of a fresh instance's output.
    const auto heldLevel = [&](float toneAmplitude) {
        auto effect = load(TARN_EFFECT_PATH);
        if (effect == nullptr)
            return audiomeasure::kSilenceDb;
        effect->start(kRate, kBlock);
        std::vector<float> input(kBlock), left, right, held;
        for (int32_t b = 0; b < kBlocks; ++b)
        {
            if (b == 1)
                effect->sendMidi({{0, {0x90, 60, 112}}});
            for (int32_t i = 0; i < kBlock; ++i)
                input[static_cast<size_t>(i)] =
                    toneAmplitude * static_cast<float>(std::sin(2.0 * M_PI * 330.0 * (b * kBlock + i) / kRate));
            effect->processReplacing(kBlock, left, right, &input);
            if (b >= kBlocks / 2)
                held.insert(held.end(), left.begin(), left.end());
        }
        return audiomeasure::rmsDb(held);
    };
    const double withTone = heldLevel(0.25f);
    const double withSilence = heldLevel(0.0f);
    EXPECT_GT(withTone, -40.0);
    EXPECT_GT(withTone, withSilence + 20.0)
        << "the input makes no difference: " << withTone << " dB against " << withSilence << " dB";
}

TEST(FactoryInstall, TheUsersBanksFollowTheFactoryBanks)
{
    TempDataFolder data;
    // A bank dropped into the autoload folder of a fresh data folder is
    // imported after the factory banks are in place.
    data.writeFile("autoload/Zebra.tarnbank", bankFile("Zebra"));
    data.writeFile("autoload/Apple.tarnbank", bankFile("Apple"));
    {
        auto plugin = load(TARN_INSTRUMENT_PATH);
        ASSERT_NE(plugin, nullptr);
    }
    const size_t factory = kFactoryBanks.size();
    for (size_t a = 0; a < factory; ++a)
        EXPECT_TRUE(isFactoryAt(data, static_cast<int>(a))) << a;
    // The user's banks sorted by name after them, and nothing installed twice.
    EXPECT_EQ(bankNameAt(data, static_cast<int>(factory)), "Apple");
    EXPECT_EQ(bankNameAt(data, static_cast<int>(factory) + 1), "Zebra");
    EXPECT_FALSE(isFactoryAt(data, static_cast<int>(factory)));
    EXPECT_FALSE(data.exists("save/P" + std::to_string(factory + 2)));

    // The next start keeps them where they are.
    const std::string library = data.storeListing();
    {
        auto plugin = load(TARN_INSTRUMENT_PATH);
        ASSERT_NE(plugin, nullptr);
    }
    EXPECT_EQ(data.storeListing(), library);
}
