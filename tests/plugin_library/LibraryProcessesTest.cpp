// Processes sharing one data folder, a process killed in the middle of its
// saves, new banks, new sub-banks, sub-bank deletes or the first start's
// factory install, a data folder deleted under a running process, and saves
// that fail: no save reported done is lost, a change cut short leaves no
// entry half made, no factory bank is lost, and a failed save leaves the
// library as it was and says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "plugin/host/TarnBromV.h"
#include "plugin/params/ParamId.h"
#include "presets/library/PresetTree.h"
#include "presets/storage/FactoryInstaller.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/PackedFileTree.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/ChildProcess.h"
#include "tests/support/process/FileSizeLimit.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/syscall.h>

using tarn::test::ChildProcess;
using tarn::test::LibraryInstance;
using tarn::test::TempDataFolder;
using Problem = TextPresetStore::WriteProblem;
using Report = std::function<void(const std::string&)>;

namespace {

// A crash at an exact step of a change of the folders: once armed, the
// process kills itself (SIGKILL) at its n-th rename from then on, before the
// rename happens. Every file the library writes ends in a rename (a
// temporary sibling moved over the target) and so does every move of a
// folder, so counting renames walks a change step by step. Arm it only in a
// forked child.
std::atomic<int> renames{0};
std::atomic<int> killAtRename{0};
// Stopping instead: at its n-th rename the process writes one byte to
// `stoppedFd` and then waits to be killed, holding what it holds (another
// process can come up beside it meanwhile).
std::atomic<int> stopAtRename{0};
std::atomic<int> stoppedFd{-1};

void armKillAtRename(int n) { killAtRename = n > 0 ? renames.load() + n : 0; }

// A swap of the data folder at an exact step: once armed, at its n-th rename
// from then on the process moves the folder aside to "<folder>.old" and puts
// "<folder>.copy" in its place (a backup put back, a sync tool), then makes
// the rename.
std::atomic<int> swapAtRename{0};
std::string swappedFolder;

void armSwapAtRename(int n, const std::string& folder)
{
    swappedFolder = folder;
    swapAtRename = renames.load() + n;
}

void armStopAtRename(int n, int fd)
{
    stoppedFd = fd;
    stopAtRename = n > 0 ? renames.load() + n : 0;
}

} // namespace

// The C library's rename, defined by this test executable and exported from
// it: every caller in the process (Boost.Filesystem, JUCE) comes here.
extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) noexcept
{
    const int n = renames.fetch_add(1) + 1;
    if (n == killAtRename.load())
        ::kill(::getpid(), SIGKILL);
    if (n == swapAtRename.load())
    {
        ::syscall(SYS_renameat2, AT_FDCWD, swappedFolder.c_str(), AT_FDCWD, (swappedFolder + ".old").c_str(), 0);
        ::syscall(SYS_renameat2, AT_FDCWD, (swappedFolder + ".copy").c_str(), AT_FDCWD, swappedFolder.c_str(), 0);
    }
    if (n == stopAtRename.load())
    {
        if (::write(stoppedFd.load(), "s", 1) != 1)
            ::kill(::getpid(), SIGKILL);
        for (;;)
            ::pause();
    }
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

namespace {

namespace fs = boost::filesystem;

constexpr int kParameter = tarn::param::CUT_OFF;

// A save that answered success: the preset's name and the value it stored.
struct Save
{
    std::string name;
    float value;
};

// What the processes of a test reported.
struct Outcome
{
    std::vector<Save> saved;
    std::vector<std::string> failed;

    // Takes one reported line: "saved <name> <value>" or "failed <name> <problem>".
    void take(const std::string& line)
    {
        char name[64];
        float value = 0.0f;
        if (std::sscanf(line.c_str(), "saved %63s %f", name, &value) == 2)
            saved.push_back({name, value});
        else
            failed.push_back(line);
    }
};

// The user bank Keys with the sub-bank Leads, where the saves go.
void writeLibrary(const TempDataFolder& data) { data.writeBank(0, "Keys", {{"Leads", {"Start"}}}); }

// Saves as a user of the instance does: names typed in, a sound, Save.
// Reports the save as Outcome::take reads it.
void saveAs(LibraryInstance& instance, const std::string& name, float value, const Report& report)
{
    instance.setParameter(kParameter, value);
    instance.setCurrentNames("Keys", "Leads", name.c_str());
    char line[128];
    if (instance.writeTextPreset() == 0)
        std::snprintf(line, sizeof line, "saved %s %.3f", name.c_str(), static_cast<double>(value));
    else
        std::snprintf(
            line, sizeof line, "failed %s %d", name.c_str(), static_cast<int>(instance.store.getLastWriteProblem()));
    report(line);
}

// A plug-in instance saving `count` new presets into Keys/Leads (< 0: until
// killed). Random names land anywhere in the sorted sub-bank, so each save
// moves many preset folders.
void saveNewPresets(const Report& report, const std::string& prefix, unsigned seed, int count)
{
    LibraryInstance instance;
    std::mt19937 random(seed);
    for (int i = 0; count < 0 || i < count; ++i)
    {
        const std::string name = prefix + std::to_string(100000 + random() % 900000) + "x" + std::to_string(i);
        saveAs(instance, name, static_cast<float>(100 + random() % 800) / 1000.0f, report);
    }
}

// Checks as a user would after starting a host: every reported save is in
// Keys/Leads and loads with its sound. The names of those that are not.
std::vector<std::string> lostSaves(const std::vector<Save>& saves)
{
    LibraryInstance checker;
    tarn::PresetTree* tree = checker.getTree();
    const int bank = tree->findBank("Keys");
    int subBank = -1;
    for (int s = 0; bank >= 0 && s < tree->getSubBankCount(bank); ++s)
        if (tree->getSubBankName(bank, s) == "Leads")
            subBank = s;
    std::map<std::string, int> listed;
    for (int p = 0; subBank >= 0 && p < tree->getPresetCount(bank, subBank); ++p)
        listed[tree->getPresetName(bank, subBank, p)] = p;
    std::vector<std::string> lost;
    for (const Save& save : saves)
    {
        const auto found = listed.find(save.name);
        if (found == listed.end() || checker.selectPreset(bank, subBank, found->second) != 0
            || std::fabs(checker.getParameter(kParameter) - save.value) > 2e-3f)
            lost.push_back(save.name);
    }
    return lost;
}

// The reported saves that are lost, dropped from the outcome so that each
// loss counts once over the rounds of a test.
std::vector<std::string> dropLostSaves(Outcome& outcome)
{
    const std::vector<std::string> lost = lostSaves(outcome.saved);
    outcome.saved.erase(
        std::remove_if(outcome.saved.begin(),
                       outcome.saved.end(),
                       [&lost](const Save& s) { return std::find(lost.begin(), lost.end(), s.name) != lost.end(); }),
        outcome.saved.end());
    return lost;
}

std::string firstOf(const std::vector<std::string>& names) { return names.empty() ? "" : names.front(); }

// The sub-banks a delete test removes, each full of presets so that a
// delete takes a while: a bank Trash<k> of kDoomed sub-banks.
constexpr int kDoomed = 4;
constexpr int kDoomedPresets = 12;

// Writes the bank Trash<k> into folder P<a>, every preset with a sound, and
// drops the name index so that the next start reads the folders.
void writeTrashBank(const TempDataFolder& data, int a, int k)
{
    std::vector<TempDataFolder::SubBankOutline> subBanks;
    for (int b = 0; b < kDoomed; ++b)
    {
        std::vector<std::string> presets;
        for (int c = 0; c < kDoomedPresets; ++c)
            presets.push_back("T" + std::to_string(c));
        subBanks.push_back({"Doomed" + std::to_string(b), presets});
    }
    data.writeBank(a, "Trash" + std::to_string(k), subBanks);
    for (int b = 0; b < kDoomed; ++b)
        for (int c = 0; c < kDoomedPresets; ++c)
            data.writeFile("save/P" + std::to_string(a) + "/B" + std::to_string(b) + "/I" + std::to_string(c)
                               + "/Parametres",
                           "CUT_OFF 5.000000e-01\n");
    fs::remove(data.path("ambt.dat"));
    fs::remove(data.path("session.dat"));
}

// Entries that a change cut short left half made, as the next start lists
// them: a preset without its sound (an empty "Parametres"), an entry the
// repair had to name (Default_Bank, Default_SubBank, Default_Preset), or a
// Trash sub-bank with only some of its presets.
std::vector<std::string> decoys(const TempDataFolder& data)
{
    LibraryInstance checker;
    tarn::PresetTree* tree = checker.getTree();
    std::vector<std::string> found;
    for (int a = 0; a < tree->getBankCount(); ++a)
    {
        const std::string bank = tree->getBankName(a);
        if (bank.rfind("Default_", 0) == 0)
            found.push_back(bank);
        for (int b = 0; b < tree->getSubBankCount(a); ++b)
        {
            const std::string subBank = bank + "/" + tree->getSubBankName(a, b);
            const int presets = tree->getPresetCount(a, b);
            if (subBank.find("/Default_") != std::string::npos
                || (bank.rfind("Trash", 0) == 0 && presets != kDoomedPresets))
                found.push_back(subBank + " (" + std::to_string(presets) + " presets)");
            for (int c = 0; c < presets; ++c)
            {
                const std::string name = tree->getPresetName(a, b, c);
                const std::string file =
                    "save/P" + std::to_string(a) + "/B" + std::to_string(b) + "/I" + std::to_string(c) + "/Parametres";
                if (name.rfind("Default_", 0) == 0 || data.readFile(file).empty())
                    found.push_back(subBank + "/" + name);
            }
        }
    }
    return found;
}

} // namespace

TEST(LibraryProcesses, KillDuringSavesLosesNoReportedSave)
{
    constexpr int kKills = 12;
    TempDataFolder data;
    writeLibrary(data);
    std::mt19937 random(11);
    Outcome outcome;
    std::vector<Save> kept;
    std::size_t lostTotal = 0;
    for (int kill = 1; kill <= kKills; ++kill)
    {
        {
            ChildProcess saver([kill](const Report& report) {
                saveNewPresets(report, "K" + std::to_string(kill) + "r", 100u + kill, -1);
            });
            const int wanted = 1 + static_cast<int>(random() % 5);
            std::string line;
            for (int seen = 0; seen < wanted && saver.readLine(line); ++seen)
                outcome.take(line);
            // Somewhere inside the next save.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
            saver.kill();
            while (saver.readLine(line))
                outcome.take(line);
            saver.wait();
        }
        const std::vector<std::string> lost = dropLostSaves(outcome);
        EXPECT_TRUE(lost.empty()) << "after kill " << kill << ": " << lost.size() << " of "
                                  << outcome.saved.size() + lost.size() << " reported saves lost, " << firstOf(lost)
                                  << " first";
        lostTotal += lost.size();
    }
    EXPECT_TRUE(outcome.failed.empty()) << outcome.failed.size() << " saves failed, " << firstOf(outcome.failed);
    EXPECT_GE(outcome.saved.size() + lostTotal, static_cast<std::size_t>(kKills));
    std::cout << "kills " << kKills << ", saves reported " << outcome.saved.size() + lostTotal << ", lost " << lostTotal
              << ", failed " << outcome.failed.size() << "\n";
}

TEST(LibraryProcesses, TwoProcessesSavingIntoOneSubBankLoseNoReportedSave)
{
    constexpr int kRounds = 10;
    constexpr int kSaves = 25;
    TempDataFolder data;
    writeLibrary(data);
    Outcome outcome;
    std::size_t lostTotal = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        const std::string tag = std::to_string(round) + "r";
        ChildProcess a([&](const Report& report) { saveNewPresets(report, "A" + tag, 2u * round, kSaves); });
        ChildProcess b([&](const Report& report) { saveNewPresets(report, "B" + tag, 2u * round + 1, kSaves); });
        for (const std::string& line : a.readAll())
            outcome.take(line);
        for (const std::string& line : b.readAll())
            outcome.take(line);
        EXPECT_EQ(a.wait(), 0);
        EXPECT_EQ(b.wait(), 0);
        const std::vector<std::string> lost = dropLostSaves(outcome);
        EXPECT_TRUE(lost.empty()) << "round " << round << ": " << lost.size() << " of "
                                  << outcome.saved.size() + lost.size() << " reported saves lost, " << firstOf(lost)
                                  << " first";
        lostTotal += lost.size();
    }
    // Serialised, neither process has a reason to refuse a save but one: the
    // other's save kept the library for longer than a user's save waits (a
    // second, which a save that renumbers hundreds of presets can take on a
    // loaded machine), and the save then said that the library was busy.
    const std::string busy = " " + std::to_string(static_cast<int>(TextPresetStore::WriteProblem::libraryBusy));
    std::vector<std::string> refused;
    for (const std::string& line : outcome.failed)
        if (line.size() < busy.size() || line.compare(line.size() - busy.size(), busy.size(), busy) != 0)
            refused.push_back(line);
    EXPECT_TRUE(refused.empty()) << refused.size() << " saves failed, " << firstOf(refused);
    EXPECT_LE(outcome.failed.size(), static_cast<std::size_t>(2 * kRounds * kSaves / 20))
        << "saves said the library was busy, " << firstOf(outcome.failed);
    std::cout << "rounds " << kRounds << ", saves reported " << outcome.saved.size() + lostTotal << ", lost "
              << lostTotal << ", failed " << outcome.failed.size() << "\n";
}

// Another process saved into the sub-bank while this one had it loaded: this
// one's next saves read the library again and succeed, and both stay.
TEST(LibraryProcesses, SaveAfterAnotherProcessChangedTheSubBankSucceeds)
{
    TempDataFolder data;
    writeLibrary(data);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    ChildProcess other([&](const Report& report) {
        ::close(go[1]);
        char c;
        while (::read(go[0], &c, 1) > 0)
        {}
        LibraryInstance instance;
        saveAs(instance, "Other", 0.25f, report);
    });
    ::close(go[0]);
    Outcome outcome;
    {
        LibraryInstance instance;
        ASSERT_EQ(instance.selectPreset(0, 0, 0), 0);
        ::close(go[1]); // the other process starts and saves
        for (const std::string& line : other.readAll())
            outcome.take(line);
        ASSERT_EQ(other.wait(), 0);
        saveAs(instance, "Mine", 0.5f, [&](const std::string& line) { outcome.take(line); });
        ASSERT_EQ(instance.saveAsNewPreset(0, 0), 0) << static_cast<int>(instance.store.getLastWriteProblem());
        outcome.saved.push_back({"Default0", 0.5f});
    }
    EXPECT_TRUE(outcome.failed.empty()) << firstOf(outcome.failed);
    EXPECT_EQ(outcome.saved.size(), 3u);
    EXPECT_TRUE(lostSaves(outcome.saved).empty()) << firstOf(lostSaves(outcome.saved));
}

// The user deleted the data folder while a host was saving: the saves that
// follow go into a new library that the next start lists.
TEST(LibraryProcesses, SavesAfterTheDataFolderWentAreListedAtTheNextStart)
{
    TempDataFolder data;
    writeLibrary(data);
    Outcome before;
    Outcome after;
    {
        LibraryInstance instance;
        saveAs(instance, "Early", 0.3f, [&](const std::string& line) { before.take(line); });
        fs::remove_all(data.root());
        for (int i = 0; i < 5; ++i)
            saveAs(instance, "Late" + std::to_string(i), 0.2f + 0.1f * i, [&](const std::string& line) {
                after.take(line);
            });
    }
    EXPECT_EQ(before.saved.size(), 1u);
    EXPECT_TRUE(after.failed.empty()) << firstOf(after.failed);
    ASSERT_EQ(after.saved.size(), 5u);
    EXPECT_TRUE(lostSaves(after.saved).empty()) << firstOf(lostSaves(after.saved));
    EXPECT_TRUE(data.exists("save/P0/NomPreset"));
}

// The user put back a copy of the data folder (a backup, a sync tool) while
// a host was running, the old folder deleted or moved aside, the copy with or
// without the library's lock file: the saves that follow succeed in the
// folder as it now is, and the next start lists them.
TEST(LibraryProcesses, SavesAfterTheDataFolderWasReplacedByACopySucceed)
{
    struct Case
    {
        const char* what;
        bool keepOld;
        bool withLockFile;
    };
    const Case cases[] = {{"old folder deleted", false, true},
                          {"old folder moved aside", true, true},
                          {"copy without the lock file", false, false}};
    for (const Case& c : cases)
    {
        TempDataFolder data;
        writeLibrary(data);
        Outcome before;
        Outcome after;
        const fs::path copy = data.root().string() + ".copy";
        const fs::path old = data.root().string() + ".old";
        {
            LibraryInstance instance;
            saveAs(instance, "Early", 0.3f, [&](const std::string& line) { before.take(line); });
            ASSERT_EQ(std::system(("cp -a '" + data.root().string() + "' '" + copy.string() + "'").c_str()), 0);
            if (!c.withLockFile)
                fs::remove(copy / "library.lock");
            if (c.keepOld)
                fs::rename(data.root(), old);
            else
                fs::remove_all(data.root());
            fs::rename(copy, data.root());
            for (int i = 0; i < 3; ++i)
                saveAs(instance, "Late" + std::to_string(i), 0.2f + 0.1f * i, [&](const std::string& line) {
                    after.take(line);
                });
        }
        fs::remove_all(old);
        EXPECT_EQ(before.saved.size(), 1u) << c.what;
        EXPECT_TRUE(after.failed.empty())
            << c.what << ": " << after.failed.size() << " saves failed, " << firstOf(after.failed);
        EXPECT_EQ(after.saved.size(), 3u) << c.what;
        EXPECT_TRUE(lostSaves(after.saved).empty()) << c.what << ": " << firstOf(lostSaves(after.saved));
        EXPECT_TRUE(lostSaves(before.saved).empty()) << c.what << ": " << firstOf(lostSaves(before.saved));
    }
}

// A backup of the data folder put back over the live one while a host runs,
// by a tool that copies only the files that differ (rsync's quick check): the
// library's lock file, of the same size and time, stays as it was, so its
// change token does not say that the folders changed. The save of the preset
// the backup took away, the saves of new presets and a rename that follow
// succeed in the folder as it now is, and the next start lists them.
TEST(LibraryProcesses, SavesAfterABackupWasPutBackBesideTheLockFileSucceed)
{
    TempDataFolder data;
    writeLibrary(data);
    const fs::path backup = data.root().string() + ".backup";
    Outcome outcome;
    {
        tarn::test::DirectHost host;
        std::unique_ptr<TarnBromV> plugin = host.create();
        auto save = [&](const std::string& name, float value) {
            plugin->setParameter(kParameter, value);
            plugin->setCurrentNames("Keys", "Leads", name.c_str());
            char line[128];
            if (plugin->writeTextPreset() == 0)
                std::snprintf(line, sizeof line, "saved %s %.3f", name.c_str(), static_cast<double>(value));
            else
                std::snprintf(
                    line, sizeof line, "failed %s %d", name.c_str(), static_cast<int>(plugin->getLastWriteProblem()));
            outcome.take(line);
        };
        save("Early", 0.3f);
        ASSERT_EQ(std::system(("cp -a '" + data.root().string() + "' '" + backup.string() + "'").c_str()), 0);
        save("Middle", 0.35f);
        const std::string lock = data.readFile("library.lock");
        fs::remove_all(data.path("save"));
        ASSERT_EQ(
            std::system(("cp -a '" + (backup / "save").string() + "' '" + data.path("save").string() + "'").c_str()),
            0);
        fs::remove_all(backup);
        ASSERT_EQ(data.readFile("library.lock"), lock);

        save("Middle", 0.45f);
        save("Late0", 0.5f);
        save("Late1", 0.6f);
        if (plugin->renameCurrentEntry(TextPresetStore::Entry::preset, "Renamed") == 0)
            outcome.saved.back().name = "Renamed";
        else
            outcome.failed.push_back("rename of Late1");
    }
    EXPECT_TRUE(outcome.failed.empty()) << outcome.failed.size() << " failed, " << firstOf(outcome.failed);
    EXPECT_EQ(outcome.saved.size(), 5u);
    outcome.saved.erase(outcome.saved.begin() + 1); // Middle's first sound, which the backup took away
    EXPECT_TRUE(lostSaves(outcome.saved).empty()) << firstOf(lostSaves(outcome.saved));
}

// The data folder is moved aside and a copy put in its place in the middle
// of a save (at the step that moves the preset's file over the old one): the
// save fails and says so, never that the disk may be full, and the next save
// goes into the folder as it now is.
TEST(LibraryProcesses, ASaveCaughtByASwapOfTheDataFolderSaysSo)
{
    TempDataFolder data;
    writeLibrary(data);
    const fs::path old = data.root().string() + ".old";
    LibraryInstance instance;
    ASSERT_EQ(instance.selectPreset(0, 0, 0), 0);
    ASSERT_EQ(std::system(("cp -a '" + data.root().string() + "' '" + data.root().string() + ".copy'").c_str()), 0);
    instance.setParameter(kParameter, 0.7f);
    armSwapAtRename(1, data.root().string());
    EXPECT_EQ(instance.writeTextPreset(), 1);
    EXPECT_EQ(instance.store.getLastWriteProblem(), Problem::folderReplaced);
    ASSERT_TRUE(fs::exists(old));
    fs::remove_all(old);
    EXPECT_EQ(instance.writeTextPreset(), 0) << static_cast<int>(instance.store.getLastWriteProblem());
    instance.releasePresetLibrary();
    EXPECT_TRUE(lostSaves({{"Start", 0.7f}}).empty());
}

// A full disk: a save that cannot write its preset leaves no entry behind
// (no Default<n> with an empty file) and says why.
TEST(LibraryProcesses, FailedSaveOnAFullDiskLeavesTheLibraryAsItWas)
{
    struct Case
    {
        const char* what;
        std::function<int(LibraryInstance&)> save;
    };
    const Case cases[] = {
        {"save as new preset", [](LibraryInstance& i) { return i.saveAsNewPreset(0, 0); }},
        {"save as new sub-bank", [](LibraryInstance& i) { return i.saveAsNewSubBank(0); }},
        {"save as new bank", [](LibraryInstance& i) { return i.saveAsNewBank(); }},
        {"save under a new name",
         [](LibraryInstance& i) {
             i.setCurrentNames("Keys", "Leads", "Fresh");
             return i.writeTextPreset();
         }},
    };
    for (const Case& c : cases)
    {
        TempDataFolder data;
        writeLibrary(data);
        LibraryInstance instance;
        ASSERT_EQ(instance.selectPreset(0, 0, 0), 0);
        const std::string before = data.storeListing();
        int result;
        {
            const tarn::test::FileSizeLimit fullDisk(64);
            result = c.save(instance);
        }
        EXPECT_EQ(result, 1) << c.what;
        EXPECT_EQ(instance.store.getLastWriteProblem(), Problem::cannotWrite) << c.what;
        EXPECT_EQ(data.storeListing(), before) << c.what;
        EXPECT_EQ(instance.getTree()->getBankCount(), 1) << c.what;
        EXPECT_EQ(instance.getTree()->getPresetCount(0, 0), 1) << c.what;
        char names[3][32];
        instance.getCurrentNames(names[0], names[1], names[2]);
        const bool typedName = c.what == std::string("save under a new name");
        EXPECT_EQ(std::string(names[2]), typedName ? "Fresh" : "Start") << c.what;
        // The name typed in names no preset of the library yet.
        EXPECT_EQ(instance.getCurrentPresetIndex(), typedName ? -1 : 0) << c.what;
    }
}

// A read-only data folder: every kind of save fails as a file that could not
// be written, never as a library that changed, and changes nothing.
TEST(LibraryProcesses, SavesIntoAReadOnlyFolderSayTheFileCouldNotBeWritten)
{
    TempDataFolder data;
    writeLibrary(data);
    {
        LibraryInstance first;
    } // the library as a host leaves it
    const std::string before = data.listing();
    ASSERT_EQ(std::system(("chmod -R a-w '" + data.root().string() + "'").c_str()), 0);
    ChildProcess user(
        [](const Report& report) {
            LibraryInstance instance;
            if (instance.selectPreset(0, 0, 0) != 0)
                report("no load");
            const std::function<int()> saves[] = {
                [&] { return instance.writeTextPreset(); },
                [&] {
                    instance.setCurrentNames("Keys", "Leads", "Fresh");
                    return instance.writeTextPreset();
                },
                [&] { return instance.saveAsNewPreset(0, 0); },
                [&] { return instance.saveAsNewSubBank(0); },
                [&] { return instance.saveAsNewBank(); },
                [&] {
                    // The name typed in above names no preset: back to the stored one.
                    instance.selectPreset(0, 0, 0);
                    return instance.renameCurrent(TextPresetStore::Entry::preset, "Renamed");
                },
            };
            for (const auto& save : saves)
            {
                const int r = save();
                report(std::to_string(r) + " "
                       + std::to_string(static_cast<int>(instance.store.getLastWriteProblem())));
            }
        },
        true);
    const std::vector<std::string> lines = user.readAll();
    EXPECT_EQ(user.wait(), 0);
    std::system(("chmod -R u+w '" + data.root().string() + "'").c_str());
    const std::string cannotOpen = "1 " + std::to_string(static_cast<int>(Problem::cannotOpen));
    EXPECT_EQ(lines, std::vector<std::string>(6, cannotOpen));
    EXPECT_EQ(data.listing(), before);
}

// A host killed while it makes new banks, new sub-banks or new presets, or
// deletes sub-banks: the next start lists each of them whole, with its
// sound, or not at all.
TEST(LibraryProcesses, KillDuringNewEntriesAndSubBankDeletesLeavesNoDecoy)
{
    constexpr int kKillsPerKind = 10;
    struct Kind
    {
        const char* what;
        std::function<void(LibraryInstance&, const Report&, int)> work; // until killed
    };
    const Kind kinds[] = {
        {"new banks",
         [](LibraryInstance& i, const Report& report, int) {
             for (int n = 0;; ++n)
             {
                 i.setParameter(kParameter, 0.2f + 0.001f * static_cast<float>(n % 500));
                 report(std::to_string(i.saveAsNewBank()));
             }
         }},
        {"new sub-banks",
         [](LibraryInstance& i, const Report& report, int) {
             for (int n = 0;; ++n)
             {
                 i.setParameter(kParameter, 0.2f + 0.001f * static_cast<float>(n % 500));
                 report(std::to_string(i.saveAsNewSubBank(0)));
             }
         }},
        {"new presets",
         [](LibraryInstance& i, const Report& report, int) {
             for (int n = 0;; ++n)
             {
                 i.setParameter(kParameter, 0.2f + 0.001f * static_cast<float>(n % 500));
                 report(std::to_string(i.saveAsNewPreset(0, 0)));
             }
         }},
        {"sub-bank deletes",
         [](LibraryInstance& i, const Report& report, int k) {
             const int bank = i.getTree()->findBank("Trash" + std::to_string(k));
             report("deleting");
             // The last sub-bank stays: a bank keeps one.
             for (int b = 0; bank >= 0 && b < kDoomed - 1; ++b)
                 report(std::to_string(i.deleteSubBank(bank, 0)));
             for (;;)
                 pause();
         }},
    };
    std::mt19937 random(23);
    std::size_t decoyTotal = 0;
    for (const Kind& kind : kinds)
    {
        TempDataFolder data;
        data.writeBank(0, "Keys", {{"Leads", {"Start"}}});
        data.writeFile("save/P0/B0/I0/Parametres", "CUT_OFF 5.000000e-01\n");
        std::size_t decoysOfKind = 0;
        for (int kill = 1; kill <= kKillsPerKind; ++kill)
        {
            const bool deleting = std::string(kind.what) == "sub-bank deletes";
            if (deleting)
            {
                LibraryInstance counter;
                const int banks = counter.getTree()->getBankCount();
                counter.releasePresetLibrary();
                writeTrashBank(data, banks, kill);
            }
            {
                ChildProcess worker([&](const Report& report) {
                    LibraryInstance instance;
                    kind.work(instance, report, kill);
                });
                std::string line;
                const int wanted = deleting ? 1 : 1 + static_cast<int>(random() % 3);
                for (int seen = 0; seen < wanted && worker.readLine(line); ++seen)
                {}
                // Somewhere inside the next change.
                std::this_thread::sleep_for(std::chrono::microseconds(random() % (deleting ? 3000 : 4000)));
                worker.kill();
                while (worker.readLine(line))
                {}
                worker.wait();
            }
            const std::vector<std::string> found = decoys(data);
            EXPECT_TRUE(found.empty()) << kind.what << ", kill " << kill << ": " << found.size() << " decoys, "
                                       << firstOf(found) << " first";
            decoysOfKind += found.empty() ? 0 : 1;
            if (!found.empty())
            {
                // Start the next round from a library without them.
                fs::remove_all(data.path("save"));
                data.writeBank(0, "Keys", {{"Leads", {"Start"}}});
                data.writeFile("save/P0/B0/I0/Parametres", "CUT_OFF 5.000000e-01\n");
                fs::remove(data.path("ambt.dat"));
                fs::remove(data.path("session.dat"));
            }
        }
        std::cout << kind.what << ": kills " << kKillsPerKind << ", kills leaving a decoy " << decoysOfKind << "\n";
        decoyTotal += decoysOfKind;
    }
    EXPECT_EQ(decoyTotal, 0u);
}

namespace {

// A factory library of four banks, as the plug-in libraries carry theirs.
std::map<std::string, std::string> factoryFiles()
{
    std::map<std::string, std::string> files;
    const char* const banks[] = {"Harmony", "Lines", "Rhythm", "Studio"};
    for (int a = 0; a < 4; ++a)
    {
        const std::string bank = "save/P" + std::to_string(a);
        files[bank + "/NomPreset"] = std::string(banks[a]) + " FACTORY" + '\0';
        for (int b = 0; b < 2; ++b)
        {
            const std::string subBank = bank + "/B" + std::to_string(b);
            files[subBank + "/NomBanque"] = b == 0 ? "Pads" : "Leads";
            for (int c = 0; c < 3; ++c)
            {
                const std::string preset = subBank + "/I" + std::to_string(c);
                files[preset + "/NomInstrument"] = std::string(banks[a]) + std::to_string(b) + std::to_string(c);
                files[preset + "/Parametres"] = "VOLUME " + std::to_string(0.1 * (a + 1) + 0.01 * c) + "\n";
            }
        }
    }
    files["save/presetCache.dat"] = "1001001,1,1.0e+00,2.0e+00,0,0,Harmony000,Harmony\n";
    files["save/mapBackground.png"] = "picture";
    return files;
}

// The factory banks a start finds missing or changed: checked file by file.
std::vector<std::string> damagedFactoryFiles(const TempDataFolder& data,
                                             const std::map<std::string, std::string>& files)
{
    std::vector<std::string> damaged;
    for (const auto& [path, content] : files)
        if (!data.exists(path) || data.readFile(path) != content)
            damaged.push_back(path);
    return damaged;
}

// How many renames a whole first start makes (the factory library provided),
// checking that it installs the library whole.
int firstStartRenames(const std::map<std::string, std::string>& files)
{
    TempDataFolder data;
    ChildProcess start([](const Report& report) {
        const int before = renames.load();
        {
            LibraryInstance instance;
        }
        report(std::to_string(renames.load() - before));
    });
    std::string line;
    const int steps = start.readLine(line) ? std::stoi(line) : 0;
    EXPECT_EQ(start.wait(), 0);
    EXPECT_TRUE(damagedFactoryFiles(data, files).empty());
    return steps;
}

// The factory banks that a start lists wrong or not at all, wherever their
// folders now stand: each bank by its name, then file by file.
std::vector<std::string> missingFactoryBanks(const TempDataFolder& data,
                                             const std::map<std::string, std::string>& files)
{
    LibraryInstance start;
    const tarn::PresetTree& tree = *start.getTree();
    std::vector<std::string> missing;
    const char* const banks[] = {"Harmony", "Lines", "Rhythm", "Studio"};
    for (int a = 0; a < 4; ++a)
    {
        const int found = tree.findBank(banks[a]);
        if (found < 0 || tree.isUserBank(found))
        {
            missing.push_back(banks[a]);
            continue;
        }
        const std::string from = "save/P" + std::to_string(a) + "/";
        const std::string to = "save/P" + std::to_string(found) + "/";
        for (const auto& [path, content] : files)
        {
            const std::string there = to + path.substr(from.size());
            if (path.rfind(from, 0) == 0 && (!data.exists(there) || data.readFile(there) != content))
            {
                missing.push_back(there);
                break;
            }
        }
    }
    return missing;
}

// The factory library of factoryFiles() provided to the starts of the
// process while it lives, and the steps (renames) of a first start at which
// a test cuts it short: every step of the banks taking their places (the
// last renames) and every seventh of the writing before them.
struct FactoryInstallSteps
{
    FactoryInstallSteps() { tarn::FactoryInstaller::provide(packed.data(), packed.size()); }
    ~FactoryInstallSteps() { tarn::FactoryInstaller::provide(nullptr, 0); }

    std::vector<int> steps() const
    {
        const int all = firstStartRenames(files);
        std::vector<int> picked;
        for (int step = 1; step <= all; ++step)
            if (step >= all - 10 || step % 7 == 1)
                picked.push_back(step);
        return picked;
    }

    const std::map<std::string, std::string> files = factoryFiles();
    const tarn::test::PackedFileTree packed{files};
};

} // namespace

// The first start of a host writes the factory library into an empty data
// folder; the host is killed at each step of it in turn (every rename the
// start makes). The next start always finds every factory bank whole.
TEST(LibraryProcesses, KillDuringTheFirstStartsFactoryInstallLosesNoFactoryBank)
{
    const FactoryInstallSteps install;
    const std::map<std::string, std::string>& files = install.files;
    const std::vector<int> steps = install.steps();
    ASSERT_GT(steps.size(), 4u);
    int kills = 0;
    int rounds = 0;
    std::vector<int> lostAt;
    for (const int step : steps)
    {
        ++rounds;
        TempDataFolder data;
        {
            ChildProcess start([step](const Report&) {
                armKillAtRename(step);
                LibraryInstance instance;
            });
            if (start.wait() == -1)
                ++kills;
        }
        {
            LibraryInstance next; // the next start
            EXPECT_EQ(next.getTree()->getBankCount(), 4) << "killed at rename " << step;
        }
        const std::vector<std::string> damaged = damagedFactoryFiles(data, files);
        EXPECT_TRUE(damaged.empty()) << "killed at rename " << step << ": " << damaged.size() << " factory files lost, "
                                     << firstOf(damaged) << " first";
        EXPECT_FALSE(data.listing().find("factory-install") != std::string::npos) << "killed at rename " << step;
        if (!damaged.empty())
            lostAt.push_back(step);
    }
    EXPECT_EQ(kills, rounds);
    std::cout << "first-start renames " << steps.back() << ", kills " << kills << ", starts that lost factory files "
              << lostAt.size() << "\n";
}

// A second host comes up while the first start's factory install holds the
// library's lock (it finds no bank, reading the library without the lock),
// the first is killed at a step of the install (every step of the banks
// taking their places, every seventh of the writing before), and the second
// then saves into a bank of its own. The next start finds every factory
// bank whole beside the user's.
TEST(LibraryProcesses, AFactoryInstallCutShortBesideARunningHostIsFinishedBeforeItsSave)
{
    const FactoryInstallSteps install;
    const std::map<std::string, std::string>& files = install.files;
    const std::vector<int> steps = install.steps();
    ASSERT_GT(steps.size(), 4u);
    int rounds = 0;
    std::vector<int> lostAt;
    for (const int step : steps)
    {
        ++rounds;
        TempDataFolder data;
        int stopped[2];
        ASSERT_EQ(pipe(stopped), 0);
        ChildProcess first([&](const Report&) {
            ::close(stopped[0]);
            armStopAtRename(step, stopped[1]);
            LibraryInstance instance;
        });
        ::close(stopped[1]);
        char c = 0;
        ASSERT_EQ(::read(stopped[0], &c, 1), 1) << "the first start never reached rename " << step;
        ::close(stopped[0]);

        int go[2];
        ASSERT_EQ(pipe(go), 0);
        ChildProcess second([&](const Report& report) {
            ::close(go[1]);
            LibraryInstance instance;
            report("up " + std::to_string(instance.getTree()->getBankCount()));
            while (::read(go[0], &c, 1) > 0)
            {}
            saveAs(instance, "Mine", 0.4f, report);
        });
        ::close(go[0]);
        std::string line;
        ASSERT_TRUE(second.readLine(line));
        first.kill();
        first.wait();
        ::close(go[1]); // the second host saves now
        Outcome outcome;
        while (second.readLine(line))
            outcome.take(line);
        EXPECT_EQ(second.wait(), 0);

        const std::vector<std::string> missing = missingFactoryBanks(data, files);
        EXPECT_TRUE(missing.empty()) << "stopped at rename " << step << " of " << steps.back() << ": " << missing.size()
                                     << " factory banks lost, " << firstOf(missing) << " first";
        EXPECT_TRUE(outcome.failed.empty()) << "stopped at rename " << step << ": " << firstOf(outcome.failed);
        EXPECT_TRUE(lostSaves(outcome.saved).empty()) << "stopped at rename " << step;
        if (!missing.empty())
            lostAt.push_back(step);
    }
    std::cout << "first-start renames " << steps.back() << ", rounds " << rounds << ", rounds that lost factory banks "
              << lostAt.size() << "\n";
}
