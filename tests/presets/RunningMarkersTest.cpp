// Each live process on a data folder holds one running marker, from its
// tree's creation to its destruction; a process that died no longer counts.
#include "presets/library/PresetTree.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/library/TreeSession.h"
#include "tests/support/process/ChildProcess.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace tarn;
using tarn::test::ChildProcess;
using tarn::test::TempDataFolder;
using tarn::test::TreeSession;

// The child process takes number 1 and this process takes number 2. Killing the child drops the
// count to 1 and frees its number for the next tree.
TEST(RunningMarkers, EachLiveProcessCountsOnceAndADeadOneNotAtAll)
{
    TempDataFolder data;
    data.writeBank(0, "Keys", {{"Leads", {"Solo"}}});
    // The pipe keeps the child alive. The child closes its copy of the write end, so its read sees
    // end-of-file only when this process closes hold[1], or ends when the child is killed.
    int hold[2];
    ASSERT_EQ(pipe(hold), 0);
    // Another host: its tree lives until this process closes `hold`, or it is killed.
    ChildProcess other([&](const std::function<void(const std::string&)>& report) {
        ::close(hold[1]);
        TreeSession session;
        report(std::to_string(session->getSync().getOwnInstanceNumber()) + " "
               + std::to_string(session->getSync().countRunningInstances()));
        // read returns 0 at end-of-file and -1 on error, and both end the loop and the child's
        // tree.
        char c;
        while (::read(hold[0], &c, 1) > 0)
        {}
    });
    ::close(hold[0]);
    std::string line;
    // Waiting for the report makes sure the child's tree, and so its marker, exists before this
    // process looks.
    ASSERT_TRUE(other.readLine(line));
    EXPECT_EQ(line, "1 1") << "alone: number 1, and it counts itself";
    EXPECT_TRUE(data.exists("Tarn V2/running1"));
    {
        TreeSession session;
        EXPECT_EQ(session->getSync().getOwnInstanceNumber(), 2);
        EXPECT_EQ(session->getSync().countRunningInstances(), 2);
        // kill is followed by wait, so the child is gone before the count is taken again.
        other.kill();
        other.wait();
        EXPECT_EQ(session->getSync().countRunningInstances(), 1) << "the dead process's marker no longer counts";
    }
    EXPECT_FALSE(data.exists("Tarn V2/running2")) << "a tree removes its marker when it goes";
    EXPECT_TRUE(data.exists("session.dat")) << "with the other process dead, this one was the last";
    {
        TreeSession session;
        EXPECT_EQ(session->getSync().getOwnInstanceNumber(), 1) << "the dead process's number is free again";
        EXPECT_EQ(session->getSync().countRunningInstances(), 1);
    }
    EXPECT_TRUE(data.exists("session.dat")) << "the last process leaves the session marker";
    ::close(hold[1]);
}
