// Two hosts on one data folder learn controllers into the same MIDI
// configuration: neither erases the other's assignments, not when it learns
// after the other and not when it quits after the other (each writes only
// the configurations it changed, merged with the file on disk).
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "plugin/params/ParamDescriptorTable.h"
#include "presets/midilearn/ControlMap.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/ChildProcess.h"

using tarn::test::ChildProcess;
using tarn::test::LibraryInstance;
using tarn::test::TempDataFolder;
using Report = std::function<void(const std::string&)>;

namespace {

constexpr int kCC = tarn::ControlMap::kTypeCC;

// The first `count` parameters MIDI learn may assign.
std::vector<int> learnableParameters(int count)
{
    std::vector<int> found;
    for (int key = 0; key < 48 && static_cast<int>(found.size()) < count; ++key)
        if (tarn::ParamDescriptorTable::isLearnableKey(key))
            found.push_back(key);
    return found;
}

// Blocks until the other end writes a byte (or closes).
void waitFor(int fd)
{
    char c;
    static_cast<void>(::read(fd, &c, 1));
}

void signal(int fd) { static_cast<void>(::write(fd, "x", 1)); }

} // namespace

TEST(LearnedControllersOfTwoProcesses, NeitherProcessErasesTheOthersAssignments)
{
    TempDataFolder data;
    const std::vector<int> p = learnableParameters(3);
    ASSERT_EQ(p.size(), 3u);
    data.writeBank(0, "Keys", {{"Leads", {"Start"}}});
    data.writeFile("control/Live.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map name=\"Live\" id=\"0\"><map name=\"map\"><control "
                   "type=\"cc\" id=\"1\"><entry param=\""
                       + std::to_string(p[0]) + "\" min=\"0\" max=\"1\"/></control></map></map>\n");
    data.writeFile("control/configurations.props",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"default\" "
                   "val=\"Live\"/></PROPERTIES>\n");

    int toEarly[2];
    ASSERT_EQ(::pipe(toEarly), 0);
    // The host started first: it learns after the other quit, then quits last.
    ChildProcess early([&](const Report& report) {
        ::close(toEarly[1]);
        LibraryInstance instance;
        report("started");
        waitFor(toEarly[0]);
        tarn::ControlManager& learn = instance.getControlManager();
        learn.assignController(kCC, 21, p[2]);
        // What its user sees now: the other's controller came in with the write.
        report(learn.getControllerNumber(p[1]) == 20 ? "sees 20" : "misses 20");
    });
    ::close(toEarly[0]);
    std::string line;
    ASSERT_TRUE(early.readLine(line));
    ASSERT_EQ(line, "started");

    ChildProcess late([&](const Report&) {
        LibraryInstance instance;
        instance.getControlManager().assignController(kCC, 20, p[1]);
    });
    ASSERT_EQ(late.wait(), 0);

    signal(toEarly[1]);
    ::close(toEarly[1]);
    ASSERT_TRUE(early.readLine(line));
    EXPECT_EQ(line, "sees 20");
    ASSERT_EQ(early.wait(), 0);

    LibraryInstance next; // a new life reads the control folder
    tarn::ControlManager& learn = next.getControlManager();
    ASSERT_NE(learn.getCurrentMap(), nullptr);
    EXPECT_EQ(learn.getCurrentMap()->getName(), "Live");
    EXPECT_EQ(learn.getControllerNumber(p[0]), 1) << "the assignment both had";
    EXPECT_EQ(learn.getControllerNumber(p[1]), 20) << "learnt by the host that quit first";
    EXPECT_EQ(learn.getControllerNumber(p[2]), 21) << "learnt by the host that quit last";
}
