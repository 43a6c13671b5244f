#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

#include "plugin/host/TarnBromV.h"
#include "plugin/process/JuceEnvironment.h"
#include "presets/files/CCPFileIO.h"
#include "presets/library/PresetTree.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/PromptService.h"
#include "presets/prompts/RecordingPromptService.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/TestLibrary.h"
#include "tests/support/library/LiveMarkers.h"
#include "tests/support/process/ChildProcess.h"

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

// Bytes this process has read from files and pipes so far.
long long bytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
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

// Two hosts start at the same moment on a data folder whose autoload folder
// holds a bank file the library lacks, under a name no bank has (so that
// the bank in it says nothing about an earlier import): it is imported
// once, whichever of them does it.
TEST(Autoload, TwoProcessesStartingAtOnceImportANewFileOnce)
{
    constexpr int kRounds = 20;
    int twice = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        TempDataFolder data;
        tarn::test::writeTestLibrary(data);
        {
            tarn::test::DirectHost host;
            auto plugin = host.create();
            moveBankToAutoload(*plugin, data, "Synths", "Drop.tarnbank");
        }
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        auto start = [&go](const std::function<void(const std::string&)>&) {
            ::close(go[1]);
            char c;
            while (::read(go[0], &c, 1) > 0)
            {}
            tarn::test::DirectHost host;
            host.create();
        };
        tarn::test::ChildProcess first(start);
        tarn::test::ChildProcess second(start);
        ::close(go[0]);
        ::close(go[1]); // both start now
        EXPECT_EQ(first.wait(), 0);
        EXPECT_EQ(second.wait(), 0);
        tarn::test::DirectHost host;
        auto plugin = host.create();
        const int imported = banksNamed(*plugin, "Synths");
        EXPECT_EQ(imported, 1) << "round " << round;
        twice += imported > 1 ? 1 : 0;
    }
    std::cout << "rounds " << kRounds << ", imported twice " << twice << "\n";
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

// A file named like a bank of the library: when it holds another bank it is
// imported like any other file (under the name inside it); when it holds the
// bank of that name as the library has it (imported before), nothing is
// imported again.
TEST(Autoload, AFileNamedLikeABankImportsUnlessTheLibraryHoldsItsBank)
{
    struct Case
    {
        const char* holds;
        bool moved; // the bank left the library when its file was made
        int synths;
        int keys;
    };
    const Case cases[] = {{"Synths", true, 1, 1}, {"Keys", false, 1, 1}};
    for (const Case& c : cases)
    {
        TempDataFolder data;
        tarn::test::writeTestLibrary(data);
        tarn::test::DirectHost host;
        {
            auto plugin = host.create();
            if (c.moved)
            {
                moveBankToAutoload(*plugin, data, c.holds, "Keys.tarnbank");
            }
            else
            {
                ASSERT_EQ(plugin->selectPreset(plugin->getTree()->findBank(c.holds), 0, 0), 0);
                data.makeFolder("autoload");
                auto out = tarn::CCPFileIO::createFileIO(plugin->getStoragePaths());
                ASSERT_EQ(out->openAbsolute(data.path("autoload/Keys.tarnbank").string(), "wb"), 0);
                ASSERT_EQ(plugin->exportBank(out.get()), 0);
                ASSERT_EQ(out->close(), 0);
            }
        }
        for (int start = 0; start < 2; ++start)
        {
            auto plugin = host.create();
            EXPECT_EQ(banksNamed(*plugin, "Synths"), c.synths) << c.holds << ", start " << start;
            EXPECT_EQ(banksNamed(*plugin, "Keys"), c.keys) << c.holds << ", start " << start;
        }
    }
}

// A large file that is no bank file is read once: it is reported, and later
// starts pass over it without reading it again.
TEST(Autoload, ALargeJunkFileIsReadOnlyOnce)
{
    TempDataFolder data;
    const tarn::test::LiveMarkers beside(data, 1);
    data.writeFile("autoload/Huge.tarnbank", "TARN0004" + std::string(std::size_t{32} << 20, 'x'));
    auto prompts = std::make_shared<tarn::RecordingPromptService>();
    const tarn::PromptScope scope(*prompts);
    tarn::test::DirectHost host;
    {
        auto plugin = host.create();
        for (int i = 0; i < 10 && prompts->prompts().empty(); ++i)
            JuceEnvironment::dispatchPendingMessages();
        ASSERT_EQ(prompts->prompts().size(), 1u);
    }
    const long long before = bytesReadSoFar();
    {
        auto plugin = host.create();
    }
    const long long read = bytesReadSoFar() - before;
    EXPECT_LT(read, 8ll << 20) << "a start read " << read << " bytes";
}
