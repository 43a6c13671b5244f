// Another process stopped while it holds the library's file lock: an instance
// started meanwhile comes up at once, shows the library as it was before the
// stopped change (not a sub-bank half renumbered, which would read as empty),
// writes nothing of the library without the lock, and reads it again under
// the lock once the holder is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <chrono>
#include <string>
#include <vector>

#include "presets/library/PresetTree.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/support/StoppedLockHolder.h"
#include "tests/support/TempDataFolder.h"

using tarn::test::LibraryInstance;
using tarn::test::StoppedLockHolder;
using tarn::test::TempDataFolder;

namespace {

namespace fs = boost::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<std::string> presetNames(tarn::PresetTree& tree, int bank, int subBank)
{
    std::vector<std::string> names;
    for (int p = 0; p < tree.getPresetCount(bank, subBank); ++p)
        names.push_back(tree.getPresetName(bank, subBank, p));
    return names;
}

} // namespace

TEST(StoppedLockHolder, AnInstanceStartsAtOnceWithTheLibraryAsItWasAndWritesNothingWithoutTheLock)
{
    TempDataFolder data;
    data.writeBank(0, "Keys", {{"Leads", {"Bx", "Dx", "Fx"}}, {"Pads", {"Warm"}}});
    {
        LibraryInstance first; // the name index as a host leaves it
    }
    // The holder's own start took the session marker.
    fs::remove(data.path("session.dat"));
    const std::string index = data.readFile("ambt.dat");

    StoppedLockHolder holder({true, false});
    // It stopped in the middle of saving "Ax" into Keys/Leads: the first
    // pass of the renumbering moved two presets to their new bare numbers.
    fs::rename(data.path("save/P0/B0/I0"), data.path("save/P0/B0/1"));
    fs::rename(data.path("save/P0/B0/I1"), data.path("save/P0/B0/2"));
    const std::string store = data.storeListing();

    const Clock::time_point start = Clock::now();
    {
        LibraryInstance instance;
        const double created = secondsSince(start);
        EXPECT_LT(created, 1.2) << "creating the instance took " << created << " s";
        tarn::PresetTree& tree = *instance.getTree();
        ASSERT_EQ(tree.getBankCount(), 1);
        EXPECT_EQ(presetNames(tree, 0, 0), (std::vector<std::string>{"Bx", "Dx", "Fx"}));
        EXPECT_EQ(presetNames(tree, 0, 1), (std::vector<std::string>{"Warm"}));
        // Without the lock nothing of the library is written or tidied.
        EXPECT_EQ(data.readFile("ambt.dat"), index);
        EXPECT_EQ(data.storeListing(), store);

        const Clock::time_point poll = Clock::now();
        tree.pollForChanges();
        const double polled = secondsSince(poll);
        EXPECT_LT(polled, 0.2) << "a poll took " << polled << " s";

        // The holder is gone: the next poll takes the lock, completes the
        // change it left and reads the library from the folders.
        holder.kill();
        tree.pollForChanges();
        std::vector<std::string> names = presetNames(tree, 0, 0);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Bx", "Dx", "Fx"}));
        EXPECT_NE(data.readFile("ambt.dat"), index) << "read again from the folders";
        EXPECT_TRUE(data.exists("save/P0/B0/I0/NomInstrument"));
    }
    const double total = secondsSince(start);
    EXPECT_LT(total, 2.0) << "the instance's life took " << total << " s";
}
