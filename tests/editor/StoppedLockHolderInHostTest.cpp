// Another process stopped while it holds the library's file lock costs a host
// at most about a second at each step: creating an instance (the library
// read, the tidy-up and two bank files to autoload), the open editor's idle
// (its library poll), closing the instance, and each library action of the
// editor's top bar, which then says that the library is busy. Prints the
// times.
#include "editor/services/UiServices.h"
#include "editor/topbar/TopBarPresetMenus.h"
#include "platform/vst/VstApi.h"
#include "platform/vstgui/controls/COptionMenu.h"
#include "plugin/host/TarnBromV.h"
#include "presets/files/CCPFileIO.h"
#include "presets/library/PresetTree.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/hosts/TestLibrary.h"
#include "tests/support/library/StoppedLockHolder.h"
#include "tests/support/ui/editor/TopBarRig.h"
#include "uidata/layout/TopBarLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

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

namespace {

// A pick in the top bar's menu that `menu` finds once the stale menus are
// built again.
void pick(tarn::test::TopBarRig& rig, VSTGUI::COptionMenu* (*menu)(const TopBarPresetMenus&),
          int32_t (*index)(const TopBarPresetMenus&))
{
    rig.bar().idle();
    const TopBarPresetMenus& menus = rig.bar().getPresetMenus();
    VSTGUI::COptionMenu* picked = menu(menus);
    picked->setCurrent(index(menus));
    rig.bar().valueChanged(picked);
}

VSTGUI::COptionMenu* presetMenu(const TopBarPresetMenus& m) { return m.getShownPresetMenu(); }
VSTGUI::COptionMenu* subBankMenu(const TopBarPresetMenus& m) { return m.getShownSubBankMenu(); }
VSTGUI::COptionMenu* bankMenu(const TopBarPresetMenus& m) { return m.getBankMenu(); }

} // namespace

// Every action of the top bar that changes the library (Save, the names
// typed into the three fields, New and Delete in the three menus, Import)
// gives up within about a second beside the stopped holder, says that the
// library is busy, and changes nothing.
TEST(StoppedLockHolderInHost, EveryLibraryActionOfTheTopBarSaysTheLibraryIsBusyWithinASecond)
{
    namespace tb = tarn::topbar;
    const std::string busy = "another program kept the library busy; try again.";
    struct Action
    {
        const char* what;
        std::function<void(tarn::test::TopBarRig&)> act;
        std::string box; // the message of the one box shown
    };
    // Keys/Leads holds Bx Dx Fx, with Dx current: its menus' New items come
    // after a separator, their Delete items after another.
    const Action actions[] = {
        {"Save", [](tarn::test::TopBarRig& r) { r.press(tb::kSaveTag); }, "The preset \"Dx\" was not saved: " + busy},
        {"a preset's new name",
         [](tarn::test::TopBarRig& r) { r.rename(tb::kPresetFieldTag, "Ex"); },
         "The preset could not be renamed to \"Ex\": " + busy},
        {"a sub-bank's new name",
         [](tarn::test::TopBarRig& r) { r.rename(tb::kSubBankFieldTag, "Solos"); },
         "The sub-bank could not be renamed to \"Solos\": " + busy},
        {"a bank's new name",
         [](tarn::test::TopBarRig& r) { r.rename(tb::kBankFieldTag, "Vox"); },
         "The bank could not be renamed to \"Vox\": " + busy},
        {"New preset",
         [](tarn::test::TopBarRig& r) { pick(r, presetMenu, [](const TopBarPresetMenus&) { return 4; }); },
         "The preset \"Dx\" was not saved: " + busy},
        {"New sub-bank",
         [](tarn::test::TopBarRig& r) { pick(r, subBankMenu, [](const TopBarPresetMenus&) { return 3; }); },
         "The preset \"Dx\" was not saved: " + busy},
        {"New bank",
         [](tarn::test::TopBarRig& r) {
             pick(r, bankMenu, [](const TopBarPresetMenus& m) { return m.newBankItem(); });
         },
         "The preset \"Dx\" was not saved: " + busy},
        {"Delete preset",
         [](tarn::test::TopBarRig& r) { pick(r, presetMenu, [](const TopBarPresetMenus&) { return 6; }); },
         "The preset \"Dx\" was not deleted: " + busy},
        {"Delete sub-bank",
         [](tarn::test::TopBarRig& r) { pick(r, subBankMenu, [](const TopBarPresetMenus&) { return 5; }); },
         "The sub-bank \"Leads\" was not deleted: " + busy},
        {"Delete bank",
         [](tarn::test::TopBarRig& r) {
             pick(r, bankMenu, [](const TopBarPresetMenus& m) { return m.deleteBankItem(); });
         },
         "The bank \"Keys\" was not deleted: " + busy},
        {"Import",
         [](tarn::test::TopBarRig& r) { r.press(tb::kImportTag); },
         "The bank could not be imported: " + busy},
    };

    TempDataFolder data;
    data.writeBank(0, "Keys", {{"Leads", {"Bx", "Dx", "Fx"}}, {"Pads", {"Warm"}}});
    data.writeBank(1, "Zeds", {{"Zs", {"Z1"}}});
    data.writeFile("Other.tarnbank", "a bank file");
    {
        tarn::test::DirectHost host;
        host.create(); // the name index as a host leaves it
    }
    StoppedLockHolder holder({false, false});
    const std::string store = data.storeListing();

    tarn::test::TopBarRig rig;
    rig.prompts->setOpenChoice(data.path("Other.tarnbank").string());
    rig.select(0, 0, 1);
    double slowest = 0.0;
    for (const Action& action : actions)
    {
        rig.prompts->clear();
        const Clock::time_point start = Clock::now();
        action.act(rig);
        const double seconds = secondsSince(start);
        slowest = std::max(slowest, seconds);
        EXPECT_LT(seconds, 1.2) << action.what << " kept the host " << seconds << " s";
        std::vector<std::string> messages;
        for (const auto& prompt : rig.prompts->prompts())
            if (prompt.kind != "open")
                messages.push_back(prompt.message);
        EXPECT_EQ(messages, std::vector<std::string>{action.box}) << action.what;
        EXPECT_EQ(data.storeListing(), store) << action.what;
    }
    std::cout << "with the lock held by a stopped process, the slowest action of the top bar took " << slowest
              << " s\n";
}
