// Two hosts on one data folder learn controllers into the same MIDI
// configuration: neither erases the other's assignments, not when it learns
// after the other and not when it quits after the other (each writes only
// the configurations it changed, merged with the file on disk). And what a
// host learns while another keeps the control folder busy is written once
// the folder is free.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "plugin/params/ParamDescriptorTable.h"
#include "presets/files/DataFolderNames.h"
#include "presets/midilearn/ControlMap.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/RecordingPromptService.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/support/library/StoppedLockHolder.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/ChildProcess.h"
#include "tests/support/process/SecondsSince.h"

using tarn::test::ChildProcess;
using tarn::test::LibraryInstance;
using tarn::test::secondsSince;
using tarn::test::StoppedLockHolder;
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

// The files of unsaved MIDI configurations in the control folder.
std::vector<std::string> unsavedFilesIn(const TempDataFolder& data)
{
    std::vector<std::string> found;
    for (const auto& entry : boost::filesystem::directory_iterator(data.path("control")))
        if (entry.path().extension() == tarn::DataFolderNames::kControlUnsavedExtension)
            found.push_back(entry.path().filename().string());
    return found;
}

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

// Another process keeps the control folder (stopped in the middle of a write
// of its own): what this host learns meanwhile, into the configuration the
// first learnt controller makes and into one made anew, takes no call longer
// than a moment, is kept, and is on disk once the holder is gone: written
// at this host's next change, at its next idle, when it ends, or, when the
// holder outlasts its end, by the next start of a host. The user is told
// why the configurations wait.
TEST(LearnedControllersOfTwoProcesses, WhatIsLearntWhileAnotherProcessKeepsTheFolderIsWrittenOnceItIsFree)
{
    const std::vector<int> p = learnableParameters(4);
    ASSERT_EQ(p.size(), 4u);
    struct Chance
    {
        const char* what;
        std::function<void(tarn::ControlManager&)> take; // once the holder is gone
        bool beforeTheEnd;                               // everything is on disk after it
        int learntThen;                                  // p[3]'s controller, learnt then (-1: none)
        // ms into the host's end at which the holder goes (0: before `take`;
        // kAfterTheEnd: only once the host has ended).
        int holderGoesLate = 0;
    };
    constexpr int kAfterTheEnd = -1;
    const Chance chances[] = {
        {"the next change", [&](tarn::ControlManager& learn) { learn.assignController(kCC, 23, p[3]); }, true, 23},
        {"the next idle",
         [](tarn::ControlManager& learn) {
             std::this_thread::sleep_for(std::chrono::milliseconds(300));
             learn.processLearnQueue();
         },
         true,
         -1},
        {"the end of the host", [](tarn::ControlManager&) {}, false, -1},
        {"the end of the host, which the holder outlasts by half a second",
         [](tarn::ControlManager&) {},
         false,
         -1,
         500},
        {"the next start, the holder outlasting the host's end", [](tarn::ControlManager&) {}, false, -1, kAfterTheEnd},
    };
    const std::string reason = "another program kept the control folder busy; it will be saved when it is free.";
    for (const Chance& chance : chances)
    {
        TempDataFolder data;
        data.writeBank(0, "Keys", {{"Leads", {"Start"}}});
        data.makeFolder("control");
        StoppedLockHolder holder({false, false, true});
        std::thread late;
        double ended = 0.0;
        {
            tarn::RecordingPromptService prompts;
            const tarn::PromptScope scope(prompts);
            auto instance = std::make_unique<LibraryInstance>();
            tarn::ControlManager& learn = instance->getControlManager();
            const std::function<void()> changes[] = {
                [&] { learn.assignController(kCC, 20, p[0]); }, // makes "New Config"
                [&] { learn.assignController(kCC, 21, p[1]); },
                [&] { learn.createMap("Pads"); },
                [&] { learn.assignController(kCC, 22, p[2]); },
            };
            double slowest = 0.0;
            for (const auto& change : changes)
            {
                const auto start = std::chrono::steady_clock::now();
                change();
                slowest = std::max(slowest, secondsSince(start));
            }
            EXPECT_LT(slowest, 1.2) << chance.what << ": a change kept the host " << slowest << " s";
            std::cout << chance.what << ": the slowest change beside the holder took " << slowest << " s";
            std::vector<std::string> messages;
            for (const auto& prompt : prompts.prompts())
                messages.push_back(prompt.message);
            EXPECT_EQ(messages,
                      (std::vector<std::string>{"The MIDI configuration \"New Config\" was not saved yet: " + reason,
                                                "The MIDI configuration \"Pads\" was not saved yet: " + reason}))
                << chance.what;
            EXPECT_FALSE(data.exists("control/New Config.xml")) << chance.what;
            EXPECT_FALSE(data.exists("control/Pads.xml")) << chance.what;

            if (chance.holderGoesLate == 0)
                holder.kill();
            else if (chance.holderGoesLate > 0)
                late = std::thread([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(chance.holderGoesLate));
                    holder.kill();
                });
            chance.take(learn);
            if (chance.beforeTheEnd)
            {
                EXPECT_TRUE(data.exists("control/New Config.xml")) << chance.what << ": not written then";
                EXPECT_TRUE(data.exists("control/Pads.xml")) << chance.what << ": not written then";
            }
            const auto start = std::chrono::steady_clock::now();
            instance.reset(); // the host's end
            ended = secondsSince(start);
        }
        if (late.joinable())
            late.join();
        holder.kill();
        EXPECT_LT(ended, 1.2) << chance.what << ": the end kept the host " << ended << " s";
        std::cout << ", the end " << ended << " s\n";
        LibraryInstance next; // a new life reads the control folder
        // What the end kept for it is merged, written and removed.
        EXPECT_EQ(unsavedFilesIn(data), std::vector<std::string>{}) << chance.what;
        tarn::ControlManager& learn = next.getControlManager();
        EXPECT_EQ(learn.getMapNames(), (juce::StringArray{"New Config", "Pads"})) << chance.what;
        learn.selectMapByName("Pads");
        EXPECT_EQ(learn.getControllerNumber(p[2]), 22) << chance.what;
        EXPECT_EQ(learn.getControllerNumber(p[3]), chance.learntThen) << chance.what;
        learn.selectMapByName("New Config");
        EXPECT_EQ(learn.getControllerNumber(p[0]), 20) << chance.what;
        EXPECT_EQ(learn.getControllerNumber(p[1]), 21) << chance.what;
    }
}
