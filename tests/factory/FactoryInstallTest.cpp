// The factory library as a host meets it through the built libraries: both
// fill a fresh data folder with FACTORY banks and their sound map; a folder
// with a bank of its own gets nothing; the user's banks come after the
// factory banks, also once the library sorts them; a new instance starts on
// the first pad of the aggregate bank.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin/params/CategoryPath.h"
#include "plugin/params/PresetRecord.h"
#include "tests/support/ChunkBytes.h"
#include "tests/support/LiveMarkers.h"
#include "tests/support/PluginPaths.h"
#include "tests/support/TempDataFolder.h"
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

TEST_P(FactoryInstall, StartsOnTheFirstPadOfTheAggregateBank)
{
    TempDataFolder data;
    auto plugin = load(GetParam().path);
    ASSERT_NE(plugin, nullptr);
    tarn::PresetRecord record{};
    void* chunkData = nullptr;
    ASSERT_EQ(plugin->dispatch(vst::effGetChunk, 0, 0, &chunkData), static_cast<intptr_t>(sizeof record));
    std::memcpy(&record, chunkData, sizeof record);
    char bank[64], subBank[64], preset[64];
    CategoryPath::split(record, bank, subBank, preset, sizeof bank);
    EXPECT_EQ(std::string(bank) + "/" + subBank + "/" + preset, kStartSound);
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
