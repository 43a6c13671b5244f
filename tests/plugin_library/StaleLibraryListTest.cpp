// Two hosts on one data folder: this one lists a sub-bank, the other one
// changes it, and this one then loads, program-changes, saves, renames,
// deletes and exports from its list, which is out of date. Every one of those
// acts on the preset of the name the list shows, or refuses when it is gone;
// none touches the preset that took its place. Once the lists are read again
// (the poll, also after the other host quit), program changes follow the
// library; one that comes while they are read waits for the position. What
// happens while both hosts run at once is in StaleLibraryListLiveTest.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugin/host/TarnBromV.h"
#include "plugin/library/mapsupport/PresetId.h"
#include "presets/files/CCPFileIO.h"
#include "presets/library/LibraryLock.h"
#include "presets/library/PresetTree.h"
#include "presets/library/PresetTreeListener.h"
#include "tests/plugin_library/LibraryInstance.h"
#include "tests/plugin_library/StaleLibraryHosts.h"
#include "tests/support/library/TempDataFolder.h"

namespace stale_library_list_test {

using namespace tarn::test::stale_list;
using tarn::test::LibraryInstance;
using tarn::test::programChange;
using tarn::test::TempDataFolder;

namespace {

// The text that Keys/Leads's Parametres hold for a name's sound.
std::string soundText(const std::string& name)
{
    char text[32];
    std::snprintf(text, sizeof text, "%e", static_cast<double>(soundOf(name)));
    return text;
}

// Waits (generously) until the plug-in's lists hold `presets` presets in the
// current sub-bank: another thread read the library again.
bool listsReadAgain(const TarnBromV& plugin, int presets)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;)
    {
        {
            const tarn::LibraryLock::ReadGuard reading(tarn::PresetTree::libraryLock());
            if (plugin.getPresetCount() == presets)
                return true;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

// The list shows Bx Dx Fx; the other host saves Ax, which sorts first and
// moves every folder. Picking Dx from the list, in every way the user can,
// loads Dx, and a save then keeps every preset's sound.
TEST(StaleLibraryList, EveryWayOfPickingAPresetLoadsTheOneOfTheNameShown)
{
    struct Way
    {
        const char* what;
        int start;
        std::function<int(TarnBromV&)> pick; // picks the list's second entry, Dx
    };
    const Way ways[] = {
        {"menu", 2, [](TarnBromV& p) { return p.selectPreset(0, 0, 1); }},
        {"sound map (by id)",
         2,
         [](TarnBromV& p) {
             p.loadPresetById(tarn::makePresetId(0, 0, 1));
             return 0;
         }},
        {"next preset", 0, [](TarnBromV& p) { return p.selectPresetIndex(1); }},
        {"reload of the current preset", 1, [](TarnBromV& p) { return p.readTextPreset(); }},
    };
    for (const Way& way : ways)
    {
        TempDataFolder data;
        writeLeads(data, {"Bx", "Dx", "Fx"});
        OtherHost other([](LibraryInstance& i) { saveNew(i, "Ax"); });
        {
            ThisHost self(way.start);
            other.changeNow();
            EXPECT_EQ(way.pick(*self.plugin), 0) << way.what;
            EXPECT_EQ(currentPreset(*self.plugin), "Dx") << way.what;
            self.expectSoundOfShownName(way.what);
            EXPECT_EQ(self.plugin->getCurrentPresetIndex(), 2) << way.what << ": the position follows Dx";
            EXPECT_EQ(self.plugin->writeTextPreset(), 0) << way.what;
        }
        expectStored({{"Ax", soundOf("Ax")}, {"Bx", soundOf("Bx")}, {"Dx", soundOf("Dx")}, {"Fx", soundOf("Fx")}},
                     way.what);
    }
}

// A MIDI program change takes no lock on the audio thread: from a list that
// is out of date it loads nothing at once; it is kept, the lists are read
// again at once (by the plug-in's library watch), and the first processing
// call after that loads the preset the library now has at that number.
TEST(StaleLibraryList, AProgramChangeFromAListOutOfDateWaitsForTheListsToBeReadAgain)
{
    TempDataFolder data;
    writeLeads(data, {"Bx", "Dx", "Fx"});
    OtherHost other([](LibraryInstance& i) { saveNew(i, "Ax"); });
    {
        ThisHost self(2);
        other.changeNow();
        programChange(*self.plugin, 1);
        EXPECT_EQ(currentPreset(*self.plugin), "Fx");
        self.expectSoundOfShownName("program change from the old list");

        ASSERT_TRUE(listsReadAgain(*self.plugin, 4)) << "the lists were not read again";
        processOneBlock(*self.plugin);
        EXPECT_EQ(currentPreset(*self.plugin), "Bx") << "the program change was dropped";
        self.expectSoundOfShownName("program change once the lists were read again");
        EXPECT_EQ(self.plugin->writeTextPreset(), 0);
    }
    expectStored({{"Ax", soundOf("Ax")}, {"Bx", soundOf("Bx")}, {"Dx", soundOf("Dx")}, {"Fx", soundOf("Fx")}},
                 "after the program change and the save");
}

// The preset the list shows went with the other host's change: nothing is
// loaded, renamed or deleted in its place, the user is told why, and a save
// stores the sound under the name shown again.
TEST(StaleLibraryList, APresetThatWentIsNeitherLoadedNorRenamedNorDeletedInItsPlace)
{
    struct Case
    {
        const char* what;
        int start;
        std::function<void(LibraryInstance&)> other;
        std::function<int(TarnBromV&)> act; // on the list's second entry, Dx
        Problem problem;                    // what the user is told (none: the list just updates)
        Sounds stored;
    };
    const Case cases[] = {
        {"load of a deleted preset",
         2,
         [](LibraryInstance& i) { deleteIn(i, "Dx"); },
         [](TarnBromV& p) { return p.selectPreset(0, 0, 1); },
         Problem::libraryChanged,
         {{"Bx", soundOf("Bx")}, {"Fx", soundOf("Fx")}}},
        {"rename of a preset renamed meanwhile, then a save",
         1,
         [](LibraryInstance& i) { renameIn(i, "Dx", "Aa"); },
         [](TarnBromV& p) {
             const int renamed = p.renameCurrentEntry(Entry::preset, "Zed");
             EXPECT_EQ(p.getLastWriteProblem(), Problem::libraryChanged);
             EXPECT_EQ(p.writeTextPreset(), 0) << "the save after the refused rename";
             return renamed;
         },
         Problem::none,
         {{"Aa", soundOf("Dx")}, {"Bx", soundOf("Bx")}, {"Dx", soundOf("Dx")}, {"Fx", soundOf("Fx")}}},
        {"rename of a preset deleted meanwhile",
         1,
         [](LibraryInstance& i) { deleteIn(i, "Dx"); },
         [](TarnBromV& p) { return p.renameCurrentEntry(Entry::preset, "Zed"); },
         Problem::libraryChanged,
         {{"Bx", soundOf("Bx")}, {"Fx", soundOf("Fx")}}},
        {"delete of a preset renamed meanwhile",
         2,
         [](LibraryInstance& i) { renameIn(i, "Dx", "Aa"); },
         [](TarnBromV& p) { return p.deletePreset(0, 0, 1); },
         Problem::none,
         {{"Aa", soundOf("Dx")}, {"Bx", soundOf("Bx")}, {"Fx", soundOf("Fx")}}},
    };
    for (const Case& c : cases)
    {
        TempDataFolder data;
        writeLeads(data, {"Bx", "Dx", "Fx"});
        OtherHost other(c.other);
        {
            ThisHost self(c.start);
            const std::string before = currentPreset(*self.plugin);
            other.changeNow();
            EXPECT_NE(c.act(*self.plugin), 0) << c.what;
            EXPECT_EQ(self.plugin->getLastWriteProblem(), c.problem) << c.what;
            EXPECT_EQ(currentPreset(*self.plugin), before) << c.what;
            self.expectSoundOfShownName(c.what);
        }
        expectStored(c.stored, c.what);
    }
}

// A delete from a list out of date deletes the preset of the name shown.
TEST(StaleLibraryList, ADeleteFollowsThePresetByName)
{
    TempDataFolder data;
    writeLeads(data, {"Bx", "Dx", "Fx"});
    OtherHost other([](LibraryInstance& i) { saveNew(i, "Ax"); });
    {
        ThisHost self(2);
        other.changeNow();
        EXPECT_EQ(self.plugin->deletePreset(0, 0, 1), 0);
        EXPECT_EQ(currentPreset(*self.plugin), "Fx");
        EXPECT_EQ(self.plugin->getCurrentPresetIndex(), 2);
    }
    expectStored({{"Ax", soundOf("Ax")}, {"Bx", soundOf("Bx")}, {"Fx", soundOf("Fx")}}, "after the delete");
}

// The other host changed the library and quit before this host's editor
// polled: the poll still reads the library again, so the list and MIDI
// program changes follow the library as it now is.
TEST(StaleLibraryList, ThePollReadsTheLibraryAgainAfterTheHostThatChangedItQuit)
{
    TempDataFolder data;
    writeLeads(data, {"Bx", "Dx", "Fx"});
    OtherHost other([](LibraryInstance& i) { saveNew(i, "Ax"); });
    ThisHost self(2);
    other.quitNow();
    self.plugin->getTree()->pollForChanges();
    EXPECT_EQ(self.plugin->getPresetCount(), 4);
    EXPECT_EQ(self.plugin->getCurrentPresetIndex(), 3) << "the poll follows Fx";
    programChange(*self.plugin, 1);
    EXPECT_EQ(currentPreset(*self.plugin), "Bx");
    self.expectSoundOfShownName("program change after the poll");
}

namespace {

// A user of the library told of its changes before this host's plug-in is
// (it took its share of the tree first): on the first, it hands the plug-in
// a MIDI program change, as an audio thread would between the lists' change
// and the plug-in finding its place in them.
struct ProgramChangeInTheGap : tarn::PresetTreeListener
{
    ProgramChangeInTheGap() { tarn::PresetTree::acquire(TempDataFolder::libraryPaths(), this); }
    ~ProgramChangeInTheGap() override { tarn::PresetTree::release(this); }
    void banksChanged() override { send(); }
    void subBanksChanged() override { send(); }
    void presetsChanged() override { send(); }
    void send()
    {
        if (plugin == nullptr || sent)
            return;
        sent = true;
        programChange(*plugin, program);
    }

    TarnBromV* plugin = nullptr;
    uint8_t program = 0;
    bool sent = false;
};

} // namespace

// This host plays Keys/Leads; another host renames Tails, which sorts after
// it, to Arps, which sorts before it. A program change that comes while this
// host reads the lists again, after they changed but before its position
// followed Leads to its new index, waits for the next processing call and
// loads the preset of its number in Leads, never the one in Arps.
TEST(StaleLibraryList, AProgramChangeWhileTheListsChangeWaitsForThePosition)
{
    TempDataFolder data;
    const std::vector<std::string> tails = {"Tx", "Ux", "Vx"};
    writeLeads(data, {"Bx", "Dx", "Fx"}, {{"Tails", tails}});
    for (std::size_t c = 0; c < tails.size(); ++c)
        data.writeFile("save/P0/B1/I" + std::to_string(c) + "/Parametres",
                       "VOLUME " + std::to_string(soundOf(tails[c])) + "\n");
    OtherHost other([](LibraryInstance& i) {
        ASSERT_EQ(i.selectPreset(0, 1, 0), 0);
        ASSERT_EQ(i.renameCurrent(Entry::subBank, "Arps"), 0);
    });
    ProgramChangeInTheGap gap;
    ThisHost self(0);
    gap.plugin = self.plugin.get();
    gap.program = 2;
    other.changeNow();
    self.plugin->getTree()->pollForChanges();
    ASSERT_TRUE(gap.sent);
    processOneBlock(*self.plugin); // the next processing call
    EXPECT_EQ(currentPreset(*self.plugin), "Fx");
    self.expectSoundOfShownName("program change while the lists changed");
    EXPECT_EQ(self.plugin->getCurrentSubBankIndex(), 1);
}

// An export from an out-of-date list writes the preset of the name shown,
// and nothing when that preset went.
TEST(StaleLibraryList, AnExportWritesThePresetOfTheNameShown)
{
    struct Case
    {
        const char* what;
        std::function<void(LibraryInstance&)> other;
        int result;
    };
    const Case cases[] = {
        {"another preset sorted in before it", [](LibraryInstance& i) { saveNew(i, "Ax"); }, 0},
        {"it was deleted", [](LibraryInstance& i) { deleteIn(i, "Dx"); }, 1},
    };
    for (const Case& c : cases)
    {
        TempDataFolder data;
        writeLeads(data, {"Bx", "Dx", "Fx"});
        OtherHost other(c.other);
        ThisHost self(1);
        other.changeNow();
        const std::string file = data.path("Dx.tarnbank").string();
        auto out = tarn::CCPFileIO::createFileIO(self.plugin->getStoragePaths());
        ASSERT_EQ(out->openAbsolute(file, "wb"), 0);
        EXPECT_EQ(self.plugin->exportPreset(out.get()), c.result) << c.what;
        out->close();
        const std::string bytes = data.readFile("Dx.tarnbank");
        if (c.result != 0)
        {
            EXPECT_EQ(bytes.find("PRST"), std::string::npos) << c.what << ": something was exported";
            continue;
        }
        EXPECT_NE(bytes.find("Dx"), std::string::npos) << c.what;
        EXPECT_NE(bytes.find(soundText("Dx")), std::string::npos) << c.what << ": not Dx's sound";
        EXPECT_EQ(bytes.find("Bx"), std::string::npos) << c.what << ": Bx was exported";
    }
}

} // namespace stale_library_list_test
