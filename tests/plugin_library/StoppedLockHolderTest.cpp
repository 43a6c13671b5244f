// Another process stopped while it holds the library's file lock: an instance
// started meanwhile comes up at once, shows the library as it was before the
// stopped change (not a sub-bank half renumbered, which would read as empty),
// writes nothing of the library without the lock, and reads it again under
// the lock once the holder is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "presets/library/PresetTree.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/support/library/StoppedLockHolder.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/SecondsSince.h"

using tarn::test::LibraryInstance;
using tarn::test::secondsSince;
using tarn::test::StoppedLockHolder;
using tarn::test::TempDataFolder;

namespace {

namespace fs = boost::filesystem;
using Clock = std::chrono::steady_clock;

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

// The instance started while the holder kept the lock, so its lists were read
// without it. Once the holder is gone, the first edit is not refused for
// that: the library is read again under the lock and the edit goes on with
// the entry of the name it was given, refused only when that entry went (the
// holder had been deleting it).
TEST(StoppedLockHolder, TheFirstEditAfterTheHolderWentGoesOnByName)
{
    using Names = std::vector<std::string>;
    struct Case
    {
        const char* what;
        bool deletingDx; // the holder stopped in the middle of deleting Dx
        std::function<int(tarn::PresetTree&)> edit;
        int result;
        Names after;
    };
    const Case cases[] = {
        {"rename", false, [](tarn::PresetTree& t) { return t.renamePreset("Zed", 0, 0, 1); }, 0, {"Bx", "Fx", "Zed"}},
        {"delete", false, [](tarn::PresetTree& t) { return t.deletePreset(0, 0, 2); }, 0, {"Bx", "Dx"}},
        {"new preset",
         false,
         [](tarn::PresetTree& t) {
             std::string name = "Ex";
             return t.createPreset(name, 0, 0);
         },
         0,
         {"Bx", "Dx", "Ex", "Fx"}},
        {"rename of a preset the holder moved",
         true,
         [](tarn::PresetTree& t) { return t.renamePreset("Zed", 0, 0, 2); },
         0,
         {"Bx", "Zed"}},
        {"rename of the preset the holder deleted",
         true,
         [](tarn::PresetTree& t) { return t.renamePreset("Zed", 0, 0, 1); },
         tarn::PresetTree::kErrorResult,
         {"Bx", "Fx"}},
    };
    for (const Case& c : cases)
    {
        TempDataFolder data;
        data.writeBank(0, "Keys", {{"Leads", {"Bx", "Dx", "Fx"}}});
        {
            LibraryInstance first; // the name index as a host leaves it
        }
        StoppedLockHolder holder({c.deletingDx, false});
        if (c.deletingDx)
        {
            fs::remove_all(data.path("save/P0/B0/I1"));
            fs::rename(data.path("save/P0/B0/I2"), data.path("save/P0/B0/I1"));
        }
        LibraryInstance instance;
        tarn::PresetTree& tree = *instance.getTree();
        ASSERT_EQ(presetNames(tree, 0, 0), (Names{"Bx", "Dx", "Fx"})) << c.what;
        holder.kill();
        EXPECT_EQ(c.edit(tree), c.result) << c.what;
        EXPECT_EQ(presetNames(tree, 0, 0), c.after) << c.what;
    }
}
