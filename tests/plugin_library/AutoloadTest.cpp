#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "plugin/host/JuceEnvironment.h"
#include "plugin/host/TarnBromV.h"
#include "presets/library/PresetTree.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/PromptService.h"
#include "presets/prompts/RecordingPromptService.h"
#include "presets/storage/CCPFileIO.h"
#include "tests/support/DirectHost.h"
#include "tests/support/LiveMarkers.h"
#include "tests/support/TestLibrary.h"

using tarn::test::TempDataFolder;

namespace {

// Writes bank `name` of the library to autoload/<fileName> and removes the
// bank from the library, so the folder holds a bank the library lacks.
void moveBankToAutoload(TarnBromV& plugin, const TempDataFolder& data, const char* name, const char* fileName)
{
    int bank = plugin.getTree()->findBank(name);
    ASSERT_GE(bank, 0);
    ASSERT_EQ(plugin.selectPreset(bank, 0, 0), 0);
    data.makeFolder("autoload");
    auto out = tarn::CCPFileIO::createFileIO(plugin.getStoragePaths());
    ASSERT_EQ(out->openAbsolute(data.path(std::string("autoload/") + fileName).string(), "wb"), 0);
    ASSERT_EQ(plugin.exportBank(out.get()), 0);
    ASSERT_EQ(out->close(), 0);
    bank = plugin.getTree()->findBank(name);
    ASSERT_EQ(plugin.deleteBank(bank), 0);
}

int banksNamed(TarnBromV& plugin, const std::string& prefix)
{
    int n = 0;
    for (int b = 0; b < plugin.getTree()->getBankCount(); ++b)
        if (plugin.getTree()->getBankName(b).rfind(prefix, 0) == 0)
            ++n;
    return n;
}

} // namespace

struct AutoloadCase
{
    const char* bank;
    const char* fileName;
};

class AutoloadOnce : public ::testing::TestWithParam<AutoloadCase>
{};

TEST_P(AutoloadOnce, ImportsEachFileOnceAcrossConstructions)
{
    const AutoloadCase& c = GetParam();
    TempDataFolder data;
    tarn::test::writeTestLibrary(data);
    tarn::test::DirectHost host;
    {
        auto plugin = host.create();
        moveBankToAutoload(*plugin, data, c.bank, c.fileName);
        EXPECT_EQ(banksNamed(*plugin, c.bank), 0);
    }
    for (int start = 0; start < 3; ++start)
    {
        auto plugin = host.create();
        EXPECT_EQ(banksNamed(*plugin, c.bank), 1) << "start " << start;
        EXPECT_GE(plugin->getTree()->findBank(c.bank), 0);
    }
    EXPECT_TRUE(data.exists(std::string("autoload/") + c.fileName)); // the files stay
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoloadOnce,
                         ::testing::Values(AutoloadCase{"Synths", "Synths.tarnbank"},
                                           AutoloadCase{"Synths", "MyBank.tarnbank"}));

TEST(Autoload, TwoInstancesImportANewFileOnceAndOtherFilesAreIgnored)
{
    TempDataFolder data;
    tarn::test::writeTestLibrary(data);
    tarn::test::DirectHost host;
    auto keeper = host.create();
    moveBankToAutoload(*keeper, data, "Synths", "Drop.tarnbank");
    data.writeFile("autoload/notes.txt", "not a bank");
    data.makeFolder("autoload/Folder.tarnbank");
    auto second = host.create();
    auto third = host.create();
    EXPECT_EQ(banksNamed(*third, "Synths"), 1);
    EXPECT_EQ(third->countBanks(), 3);
}

TEST(Autoload, ACorruptFileIsReportedOnceLaterAndNeverTriedAgain)
{
    TempDataFolder data;
    // Another live process: this start repairs nothing.
    const tarn::test::LiveMarkers beside(data, 1);
    data.writeFile("autoload/Broken.tarnbank", "TARN0004 this is not a bank at all");
    auto prompts = std::make_shared<tarn::RecordingPromptService>();
    const tarn::PromptScope scope(*prompts);
    tarn::test::DirectHost host;
    {
        auto plugin = host.create();
        EXPECT_TRUE(prompts->prompts().empty()); // nothing from inside the constructor
        for (int i = 0; i < 10 && prompts->prompts().empty(); ++i)
            JuceEnvironment::dispatchPendingMessages();
        ASSERT_EQ(prompts->prompts().size(), 1u);
        EXPECT_EQ(prompts->prompts()[0].title, "Import failed");
        EXPECT_EQ(plugin->countBanks(), 1);
    }
    prompts->clear();
    {
        auto plugin = host.create();
        for (int i = 0; i < 10; ++i)
            JuceEnvironment::dispatchPendingMessages();
        EXPECT_TRUE(prompts->prompts().empty());
    }
}
