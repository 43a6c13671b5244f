// Temporary files that a killed process left behind (the name index or a MIDI
// configuration cut off before it was moved over its target) are removed at
// the next start; one that a live process is still writing stays.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <unistd.h>

#include "tests/plugin_library/LibraryInstance.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/ChildProcess.h"

using tarn::test::ChildProcess;
using tarn::test::LibraryInstance;
using tarn::test::TempDataFolder;
using Report = std::function<void(const std::string&)>;

TEST(TemporaryLeftovers, ThoseOfDeadProcessesGoAtTheNextStart)
{
    TempDataFolder data;
    data.writeBank(0, "Keys", {{"Leads", {"Start"}}});
    data.writeFile(
        "control/Live.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map name=\"Live\" id=\"0\"><map name=\"map\"/></map>\n");

    ChildProcess gone([](const Report&) {});
    ASSERT_EQ(gone.wait(), 0);
    ChildProcess writing([](const Report& report) {
        report("up");
        for (;;)
            ::pause();
    });
    std::string line;
    ASSERT_TRUE(writing.readLine(line));

    const std::string deadIndex = ".ambt.dat.tmp" + std::to_string(gone.id()) + "-0";
    const std::string liveIndex = ".ambt.dat.tmp" + std::to_string(writing.id()) + "-3";
    data.writeFile(deadIndex, "TARN0004 half an ind");
    data.writeFile(liveIndex, "TARN0004 being writt");
    data.writeFile("control/Live.xml.tmp", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map name");
    {
        LibraryInstance instance;
    }
    EXPECT_FALSE(data.exists(deadIndex));
    EXPECT_TRUE(data.exists(liveIndex));
    EXPECT_FALSE(data.exists("control/Live.xml.tmp"));
    EXPECT_TRUE(data.exists("control/Live.xml"));
}
