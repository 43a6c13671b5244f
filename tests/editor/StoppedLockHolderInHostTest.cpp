// Another process stopped while it holds the library's file lock costs a host
// at most about a second at each step: creating an instance (the library
// read, the tidy-up and two bank files to autoload), the open editor's idle
// (its library poll) and closing the instance. Prints the times.
#include "editor/services/UiServices.h"
#include "platform/vst/VstApi.h"
#include "plugin/host/TarnBromV.h"
#include "presets/files/CCPFileIO.h"
#include "presets/library/PresetTree.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/TestLibrary.h"
#include "tests/support/library/StoppedLockHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>

using tarn::test::StoppedLockHolder;
using tarn::test::TempDataFolder;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Exports bank `name` into autoload/<name>.tarnbank and deletes it from the
// library, so autoload has a file to import.
void moveBankToAutoload(TarnBromV& plugin, const TempDataFolder& data, const std::string& name)
{
    const int bank = plugin.getTree()->findBank(name);
    ASSERT_GE(bank, 0);
    ASSERT_EQ(plugin.selectPreset(bank, 0, 0), 0);
    data.makeFolder("autoload");
    auto out = tarn::CCPFileIO::createFileIO(plugin.getStoragePaths());
    ASSERT_EQ(out->openAbsolute(data.path("autoload/" + name + ".tarnbank").string(), "wb"), 0);
    ASSERT_EQ(plugin.exportBank(out.get()), 0);
    ASSERT_EQ(out->close(), 0);
    ASSERT_EQ(plugin.deleteBank(plugin.getTree()->findBank(name)), 0);
}

} // namespace

TEST(StoppedLockHolderInHost, CreatingIdlingAndClosingTakeAtMostAboutASecond)
{
    TempDataFolder data;
    tarn::test::writeTestLibrary(data);
    tarn::test::DirectHost host;
    {
        auto plugin = host.create();
        moveBankToAutoload(*plugin, data, "Synths");
        std::string name = "Organs";
        ASSERT_EQ(plugin->getTree()->createBank(name, "Church", "Full"), 0);
        moveBankToAutoload(*plugin, data, "Organs");
    }

    StoppedLockHolder holder({true, true});

    Clock::time_point start = Clock::now();
    auto plugin = host.create(UiServices::forPlugin()); // the editor's idle polls
    const double created = secondsSince(start);
    tarn::PresetTree* tree = plugin->getTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_GE(tree->findBank("Keys"), 0) << "the library was read";

    // Another process changed the library: the poll wants to read it again.
    tree->getSync().writeModifiedMarker(tree->getSync().getOwnInstanceNumber());
    double slowestIdle = 0.0;
    for (int call = 0; call < 90; ++call)
    {
        start = Clock::now();
        plugin->dispatcher(vst::effEditIdle, 0, 0, nullptr, 0.0f);
        slowestIdle = std::max(slowestIdle, secondsSince(start));
    }

    start = Clock::now();
    plugin.reset();
    const double closed = secondsSince(start);

    std::cout << "with the lock held by a stopped process: creating " << created << " s, slowest of 90 idles "
              << slowestIdle << " s, closing " << closed << " s\n";
    EXPECT_LT(created, 1.2);
    EXPECT_LT(slowestIdle, 1.2);
    EXPECT_LT(closed, 1.2);
}
