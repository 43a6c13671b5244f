// The data folder's protocol: the names it writes are the names its sweep
// reads back, a staged entry appears whole or not at all, a ready set is
// finished without taking any place already held, the sweep of a data folder
// as killed processes leave it takes away exactly their leftovers, and the
// one lock wait gives up after its caller's wait or takes a freed lock.
#include "presets/files/DataFolderNames.h"
#include "presets/files/DataFolderSweep.h"
#include "presets/files/LockWait.h"
#include "presets/files/StagedEntry.h"
#include "presets/files/StoragePaths.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace tarn;
using tarn::test::ChildProcess;
using tarn::test::TempDataFolder;

namespace {

// The id of a process that has ended.
long deadProcess()
{
    // The child runs nothing and is waited for, so the id it returns names a process that has
    // ended.
    ChildProcess gone([](const std::function<void(const std::string&)>&) {});
    gone.wait();
    return gone.id();
}

} // namespace

TEST(DataFolderNames, ReadsBackTheNamesItGivesAndNoOther)
{
    // temporaryName puts the writing process's id into the name, and temporaryWriter reads it
    // back.
    const long self = static_cast<long>(::getpid());
    EXPECT_EQ(DataFolderNames::temporaryWriter(DataFolderNames::temporaryName("ambt.dat")), self);
    EXPECT_EQ(DataFolderNames::temporaryWriter(DataFolderNames::temporaryName("My-Config.xml")), self);

    struct Case
    {
        std::string name;
        bool staged;
        const char* purpose;
        bool ready;
        bool temporary;
    };
    // Staging names parse into purpose, ready flag and writer. Names with a missing leading dot, a
    // non-numeric part, an empty or dotted purpose, or no dot at all are refused, and only
    // temporaryName's names give a writer.
    const Case cases[] = {
        {DataFolderNames::stagingName(DataFolderNames::kStagedNew), true, "new", false, false},
        {DataFolderNames::stagingName(DataFolderNames::kStagedFactory, true), true, "factory", true, false},
        {".replace-ready-12-3", true, "replace", true, false},
        {DataFolderNames::temporaryName("NomInstrument"), false, "", false, true},
        {"P0", false, "", false, false},
        {".new-12", false, "", false, false},
        {".new-x-1", false, "", false, false},
        {"new-12-1", false, "", false, false},
        {".-12-1", false, "", false, false},
        {".a.b-12-1", false, "", false, false},
        {"factory-install-0", false, "", false, false},
        {"Live.xml.tmp", false, "", false, false},
    };
    for (const Case& c : cases)
    {
        DataFolderNames::Staged staged;
        ASSERT_EQ(DataFolderNames::parseStaged(c.name, staged), c.staged) << c.name;
        // A positive writer marks a temporary name; every other name answers 0 or less.
        EXPECT_EQ(DataFolderNames::temporaryWriter(c.name) > 0, c.temporary) << c.name;
        if (!c.staged)
            continue;
        EXPECT_EQ(staged.purpose, c.purpose) << c.name;
        EXPECT_EQ(staged.ready, c.ready) << c.name;
        EXPECT_GT(staged.writer, 0) << c.name;
    }
}

TEST(StagedEntry, AppearsWholeOrNotAtAll)
{
    TempDataFolder data;
    const StoragePaths paths = TempDataFolder::libraryPaths();
    data.makeFolder("save");
    const std::string empty = data.listing();
    {
        // Destroyed without being placed, the staged folder is removed with all its contents.
        StagedEntry abandoned(paths, "save", DataFolderNames::kStagedNew);
        ASSERT_EQ(abandoned.status(), 0);
        data.writeFile("save/" + abandoned.name() + "/NomPreset", "Half");
    }
    EXPECT_EQ(data.listing(), empty) << "a staged entry never placed leaves nothing";

    data.writeFile("save/P0/NomPreset", "Mine");
    {
        StagedEntry staged(paths, "save", DataFolderNames::kStagedNew);
        data.writeFile("save/" + staged.name() + "/NomPreset", "Theirs");
        // place refuses a name that already exists and returns nonzero, so P0 keeps the user's
        // content.
        EXPECT_NE(staged.place("P0"), 0) << "never over an entry already there";
        EXPECT_EQ(staged.place("P1"), 0);
    }
    EXPECT_EQ(data.readFile("save/P0/NomPreset"), "Mine");
    EXPECT_EQ(data.readFile("save/P1/NomPreset"), "Theirs");
    // After placing, no dot-prefixed staging folder remains in save.
    EXPECT_EQ(data.listing().find("save/."), std::string::npos) << data.listing();
}

TEST(StagedEntry, AReadySetTakesFreePlacesOnlyFromTheLastDown)
{
    TempDataFolder data;
    const StoragePaths paths = TempDataFolder::libraryPaths();
    data.writeFile("save/P0/NomPreset", "Mine");
    data.writeFile("save/presetCache.dat", "mine");
    StagedEntry set(paths, "save", DataFolderNames::kStagedFactory);
    for (const char* bank : {"P0", "P1"})
        data.writeFile("save/" + set.name() + "/" + bank + "/NomPreset", std::string(bank) + " FACTORY");
    data.writeFile("save/" + set.name() + "/presetCache.dat", "factory");
    data.writeFile("save/" + set.name() + "/mapBackground.png", "picture");
    // Marked ready, the set is one that placeNumbered, or a later sweep, may finish.
    ASSERT_EQ(set.markReady(), 0);

    // Staged bank P1 takes the free P1, and staged P0, whose place is taken, goes after every bank
    // as P2. presetCache.dat keeps the user's copy, and the picture that was missing is placed.
    EXPECT_TRUE(StagedEntry::placeNumbered(paths, "save", set.name(), 'P'));
    EXPECT_EQ(data.readFile("save/P0/NomPreset"), "Mine");
    EXPECT_EQ(data.readFile("save/P1/NomPreset"), "P1 FACTORY");
    EXPECT_EQ(data.readFile("save/P2/NomPreset"), "P0 FACTORY") << "a taken place: after every bank";
    EXPECT_EQ(data.readFile("save/presetCache.dat"), "mine");
    EXPECT_EQ(data.readFile("save/mapBackground.png"), "picture");
    EXPECT_FALSE(data.exists("save/" + set.name()));
}

// A data folder as processes killed at every kind of step leave it: the
// sweep takes away what they left, finishes what they had staged whole, and
// leaves everything else (a live writer's file, a folder the user made).
TEST(DataFolderSweep, TakesAwayWhatKilledProcessesLeftAndFinishesWhatTheyStagedWhole)
{
    TempDataFolder data;
    const StoragePaths paths = TempDataFolder::libraryPaths();
    // The dead id marks files whose writer has ended; the live id, this process, marks a file
    // still being written.
    const std::string dead = std::to_string(deadProcess());
    const std::string live = std::to_string(::getpid());
    data.writeBank(0, "Keys", {{"Leads", {"Solo"}}});
    data.writeFile("save/P0/B0/I0/Parametres", "CUT_OFF 1.0e-01\n");
    data.writeFile("control/Live.xml", "<map/>");
    const char* const folders[] = {"", "Tarn V2/", "save/", "control/"};
    for (const std::string folder : folders)
    {
        data.writeFile(folder + ".ambt.dat.tmp" + dead + "-0", "half");
        data.writeFile(folder + ".ambt.dat.tmp" + live + "-0", "being written");
    }
    data.writeFile("Tarn V2/running7", "");
    data.writeFile("Tarn V2/.claim-" + dead + "-1", "");
    data.writeFile("control/Live.xml.tmp", "<ma");
    data.writeFile("save/.new-" + dead + "-2/NomPreset", "Half");
    data.writeFile("save/.factory-ready-" + dead + "-3/P0/NomPreset", "Harmony FACTORY");
    data.writeFile("save/.replace-ready-" + dead + "-4/P0/B0/I0/Parametres", "CUT_OFF 9.0e-01\n");
    data.writeFile("save/.replace-ready-" + dead + "-4/P0/B0/I0/NomInstrument", std::string("Lead") + '\0');
    data.writeFile("factory-install/mine", "the user's");

    // The dead writer's temporary files, run and claim marks, the bare .tmp file and the unready
    // .new folder go. The ready factory set is placed in the free P1, and the ready replace set
    // overwrites P0/B0/I0 in place.
    EXPECT_TRUE(DataFolderSweep::run(paths));

    for (const std::string folder : folders)
    {
        EXPECT_FALSE(data.exists(folder + ".ambt.dat.tmp" + dead + "-0")) << folder;
        EXPECT_TRUE(data.exists(folder + ".ambt.dat.tmp" + live + "-0")) << folder;
    }
    EXPECT_FALSE(data.exists("Tarn V2/running7"));
    EXPECT_FALSE(data.exists("Tarn V2/.claim-" + dead + "-1"));
    EXPECT_FALSE(data.exists("control/Live.xml.tmp"));
    EXPECT_TRUE(data.exists("control/Live.xml"));
    EXPECT_FALSE(data.exists("save/.new-" + dead + "-2"));
    EXPECT_EQ(data.readFile("save/P0/NomPreset"), "Keys");
    EXPECT_EQ(data.readFile("save/P1/NomPreset"), "Harmony FACTORY");
    EXPECT_EQ(data.readFile("save/P0/B0/I0/Parametres"), "CUT_OFF 9.0e-01\n");
    EXPECT_EQ(data.readFile("save/P0/B0/I0/NomInstrument"), std::string("Lead") + '\0');
    EXPECT_EQ(data.readFile("factory-install/mine"), "the user's");
    for (const char* staged : {".new-", "-ready-"})
        EXPECT_EQ(data.listing().find(staged), std::string::npos) << data.listing();
}

TEST(DataFolderSweep, FinishesAnEarlierVersionsFactoryInstall)
{
    struct Case
    {
        const char* mark;
        bool placed;
    };
    // With the mark "placing", the sweep places the numbered factory-install folders as banks and
    // returns true; with "staging", it discards them and returns false.
    for (const Case c : {Case{"placing", true}, Case{"staging", false}})
    {
        TempDataFolder data;
        data.writeFile("factory-install", c.mark);
        data.writeFile("save/factory-install-0/NomPreset", "Harmony FACTORY");
        data.writeFile("save/factory-install-1/NomPreset", "Lines FACTORY");
        EXPECT_EQ(DataFolderSweep::run(TempDataFolder::libraryPaths()), c.placed) << c.mark;
        EXPECT_EQ(data.exists("save/P0/NomPreset"), c.placed) << c.mark;
        EXPECT_EQ(data.exists("save/P1/NomPreset"), c.placed) << c.mark;
        // Either way no factory-install name, neither the mark nor a staged folder, is left.
        EXPECT_EQ(data.listing().find("factory-install"), std::string::npos) << c.mark << "\n" << data.listing();
    }
}

TEST(LockWait, GivesUpAfterItsWaitAndTakesALockFreedWithinIt)
{
    TempDataFolder data;
    data.writeFile("held", "");
    const std::string file = data.path("held").string();
    // Two separate opens of one file, so an flock on one descriptor conflicts with the other even
    // within one process.
    const int holder = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const int waiter = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_GE(waiter, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // A wait of 0 tries once and reports busy, and 20 ms for a shared lock also ends busy while
    // the exclusive lock is held.
    EXPECT_EQ(LockWait(0).flock(waiter, LOCK_EX), LockWait::Flock::busy);
    EXPECT_EQ(LockWait(20).flock(waiter, LOCK_SH), LockWait::Flock::busy);
    // The holder lets go after 50 ms, well within the 60 s wait, so the waiter must take the lock
    // once it is freed.
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::flock(holder, LOCK_UN);
    });
    EXPECT_EQ(LockWait(60000).flock(waiter, LOCK_EX), LockWait::Flock::locked);
    release.join();
    int tries = 0;
    // until with a wait of 0 calls its test exactly once and returns false when that try fails.
    EXPECT_FALSE(LockWait(0).until([&tries] { return ++tries > 1; }));
    EXPECT_EQ(tries, 1) << "a wait of 0 is one try";
    ::close(waiter);
    ::close(holder);
}
