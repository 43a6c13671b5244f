/*
 * Exercises PresetTree, the shared in-memory list of banks, sub-banks and presets that is kept in
 * step with numbered folders under save. Each test writes banks into a temporary data folder,
 * opens a TreeSession, and checks queries, edits, listener notifications and what the folders read
 * back as. The index one past the last bank names an aggregate "All" bank, which merges sub-banks
 * by name across banks. Edits keep the lists sorted and the folders numbered, and a failed edit
 * leaves both alone. Later tests cover the library lock and sharing between sessions, with the
 * last session writing the name index ambt.dat.
 */
#include "presets/library/PresetTree.h"
#include "presets/files/CCPFileIO.h"
#include "presets/storage/FolderStore.h"
#include "tests/support/library/LiveMarkers.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/library/TreeSession.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <thread>

using namespace tarn;
using tarn::test::TempDataFolder;
using tarn::test::TreeSession;

namespace {
using Calls = std::vector<std::string>;
}

TEST(PresetTree, EmptyLibraryAnswersNeutralValues)
{
    TempDataFolder data;
    // Another live process: this start repairs nothing.
    const tarn::test::LiveMarkers beside(data, 1);
    TreeSession session;
    PresetTree& t = session.tree();
    EXPECT_EQ(t.getBankCount(), 0);
    // The aggregate bank exists even with no banks, so the count that includes it is one and its
    // index is 0.
    EXPECT_EQ(t.getBankCountWithAll(), 1);
    EXPECT_EQ(t.getBankName(0), "All");
    // Indices past the aggregate, and negative ones, give the text "Error" instead of failing.
    EXPECT_EQ(t.getBankName(1), "Error");
    EXPECT_EQ(t.getBankName(-1), "Error");
    EXPECT_EQ(t.getBank(-1), nullptr);
    EXPECT_NE(t.getBank(0), nullptr);
    EXPECT_EQ(t.getBank(2), nullptr);
    EXPECT_FALSE(t.isUserBank(0));
    // The aggregate answers 0 for an absent sub-bank, while a bad bank answers -1.
    EXPECT_EQ(t.getPresetCount(0, 3), 0);
    EXPECT_EQ(t.getPresetCount(-1, 0), -1);
    EXPECT_EQ(t.getSubBankCount(5), 0);
    EXPECT_EQ(t.getSubBankName(0, 0), "Error");
    EXPECT_EQ(t.getPresetName(0, 0, 0), "Error");
    EXPECT_EQ(t.findBank("x"), -1);
}

TEST(PresetTree, QueriesAndAggregateBank)
{
    TempDataFolder data;
    data.writeBank(0, "Keys", {{"Leads", {"Solo", "Sync"}}, {"Pads", {"Warm"}}});
    data.writeBank(1, "Synths", {{"Leads", {"Acid"}}, {"Bass", {"Sub"}}});
    TreeSession session;
    PresetTree& t = session.tree();
    ASSERT_EQ(t.getBankCount(), 2);
    // A real bank answers -1 for an absent sub-bank, unlike the aggregate below, which answers 0.
    EXPECT_EQ(t.getPresetCount(0, 5), -1);
    EXPECT_EQ(t.findBank("Synths"), 1);
    EXPECT_EQ(t.getBankName(2), "All");
    // The aggregate lists sub-banks in order of first appearance across banks: Keys gives Leads
    // and Pads, and Synths adds only Bass because Leads is already listed.
    ASSERT_EQ(t.getSubBankCount(2), 3);
    EXPECT_EQ(t.getSubBankName(2, 0), "Leads");
    EXPECT_EQ(t.getSubBankName(2, 1), "Pads");
    EXPECT_EQ(t.getSubBankName(2, 2), "Bass");
    const char* leads[] = {"Solo", "Sync", "Acid"};
    // The aggregate Leads holds Keys' Solo and Sync followed by Synths' Acid, in bank order.
    ASSERT_EQ(t.getPresetCount(2, 0), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(t.getPresetName(2, 0, p), leads[p]);
    const Preset* acid = t.getBank(2)->getSubBank(0)->getPreset(2);
    // The aggregate holds the same Preset object as its source bank, and the source fields locate
    // that object: bank 1, sub-bank 0, preset 0.
    EXPECT_EQ(acid, t.getBank(1)->getSubBank(0)->getPreset(0));
    EXPECT_EQ(acid->sourceBank, 1);
    EXPECT_EQ(acid->sourceSubBank, 0);
    EXPECT_EQ(acid->sourcePreset, 0);
    EXPECT_EQ(t.getPresetCount(2, 9), 0);
}

TEST(PresetTree, CreatingGivesUniqueNamesAndNotifiesInOrder)
{
    TempDataFolder data;
    data.writeBank(0, "Default0", {{"S", {"P"}}});
    data.writeBank(1, "Bass", {{"S", {"P"}}});
    data.writeBank(2, "Bass0", {{"S", {"P"}}});
    TreeSession session;
    PresetTree& t = session.tree();

    struct Case
    {
        std::string requested;
        std::string given;
    };
    // An empty request asks for a default name, and Default0 is taken, so Default1 is given. Bass
    // and Bass0 are both taken, so Bass1 is given. A 600-character name is kept whole.
    const Case cases[] = {
        {"", "Default1"}, {"Bass", "Bass1"}, {"Lead", "Lead"}, {std::string(600, 'L'), std::string(600, 'L')}};
    for (const auto& c : cases)
    {
        session.listener.calls.clear();
        std::string name = c.requested;
        // The name is passed by reference and comes back as the name actually used.
        EXPECT_EQ(t.createBank(name, "Leads", ""), 0);
        EXPECT_EQ(name.size(), c.given.size());
        EXPECT_EQ(name, c.given);
        // Notifications run from the innermost level outward.
        EXPECT_EQ(session.listener.calls, (Calls{"presets", "subBanks", "banks"}));
        const int b = t.findBank(c.given);
        ASSERT_GE(b, 0);
        EXPECT_EQ(t.getSubBankName(b, 0), "Leads");
        // An empty preset name gives the new bank's first preset the name Default0.
        EXPECT_EQ(t.getPresetName(b, 0, 0), "Default0");
    }
    std::string name = "Bass1";
    // Bass1 now exists, so a digit is appended to the whole name, giving Bass10 and not Bass2.
    EXPECT_EQ(t.createBank(name, "", ""), 0);
    EXPECT_EQ(name, "Bass10");
    // Each created bank got a folder of its own.
    EXPECT_EQ(FolderStore::countBankFolders(session.paths), t.getBankCount());
}

TEST(PresetTree, BanksSortFactoryFirstThenByBytes)
{
    TempDataFolder data;
    data.writeBank(0, "alpha", {{"S", {"P"}}});
    data.writeBank(1, "Alpha", {{"S", {"P"}}});
    // The second word in the name file, FACTORY, marks a factory bank, whose stored name is Zeta.
    data.writeBank(2, "Zeta FACTORY", {{"S", {"P"}}});
    TreeSession session;
    PresetTree& t = session.tree();
    // Created banks keep the folder order.
    EXPECT_EQ(t.getBankName(0), "alpha");
    // At load the banks keep folder order, so the factory bank is still at index 2.
    EXPECT_FALSE(t.isUserBank(2));
    std::string name = "Beta";
    ASSERT_EQ(t.createBank(name, "S", "P"), 0);
    // Creating a bank resorts all of them: factory first, then by bytes, so uppercase Alpha and
    // Beta come before lowercase alpha.
    const char* order[] = {"Zeta", "Alpha", "Beta", "alpha"};
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ(t.getBankName(b), order[b]);
        char stored[512];
        char second[512];
        // The folders are renumbered along with the list, so folder b's name file holds the name
        // now at index b.
        FolderStore::readNameFile(session.paths, t.getBankFolderPath(b) + "\\NomPreset", stored, 512, second, 512);
        EXPECT_STREQ(stored, order[b]);
        // Only the factory bank keeps FACTORY as its second word.
        EXPECT_EQ(std::string(second) == "FACTORY", b == 0);
    }
}

TEST(PresetTree, DeletingABankClosesTheFolderGap)
{
    TempDataFolder data;
    // Another live process: this start repairs nothing.
    const tarn::test::LiveMarkers beside(data, 1);
    data.writeBank(0, "A", {{"S", {"P"}}});
    data.writeBank(1, "B", {{"S", {"P"}}});
    data.writeBank(2, "C", {{"S", {"P", "Q"}}});
    TreeSession session;
    PresetTree& t = session.tree();
    // Deleting bank 1 moves C's folder from P2 down to P1, so the bank folders stay numbered
    // without a gap.
    EXPECT_EQ(t.deleteBank(1), 0);
    EXPECT_EQ(session.listener.calls, (Calls{"banks"}));
    EXPECT_EQ(session.outline(), "A\n  S\n    P\nC\n  S\n    P\n    Q\n");
    EXPECT_EQ(data.readFile("save/P1/NomPreset"), "C");
    // I1 is C's second preset, Q, now found under P1.
    EXPECT_EQ(data.readFile("save/P1/B0/I1/NomInstrument"), "Q");
    EXPECT_FALSE(data.exists("save/P2"));
    EXPECT_FALSE(data.exists("save/1"));
    // Two banks remain, so the aggregate is index 2, and its S merges P, P and Q.
    EXPECT_EQ(t.getPresetCount(2, 0), 3); // All.S
}

TEST(PresetTree, EditsKeepListsSortedAndFoldersNumbered)
{
    TempDataFolder data;
    data.writeBank(0, "Keys", {{"Leads", {"Amber", "Coral"}}});
    TreeSession session;
    PresetTree& t = session.tree();

    struct Step
    {
        const char* what;
        int result;
        const char* outline;
        Calls calls;
    };
    // Maps each step label to one tree call; 99 flags an unknown label.
    auto run = [&](const char* what) -> int {
        std::string n;
        const std::string w = what;
        if (w == "create preset Blaze")
        {
            n = "Blaze";
            return t.createPreset(n, 0, 0);
        }
        if (w == "create preset Amber")
        {
            n = "Amber";
            return t.createPreset(n, 0, 0);
        }
        if (w == "create sub-bank Bass")
        {
            n = "Bass";
            return t.createSubBank(n, "Low", 0);
        }
        // Sub-bank Bass was inserted before Leads, so Leads is now index 1 and Coral is its preset
        // 3. A rename may repeat an existing name, which leaves two Blaze entries.
        if (w == "rename Coral to Blaze")
            return t.renamePreset("Blaze", 0, 1, 3);
        if (w == "rename Leads to Arps")
            return t.renameSubBank("Arps", 0, 1);
        if (w == "delete preset 0")
            return t.deletePreset(0, 0, 0);
        if (w == "delete sub-bank 0")
            return t.deleteSubBank(0, 0);
        if (w == "rename bank")
            return t.renameBank("Piano", 0);
        // Only bank 0 and the aggregate exist, so bank 3 is out of range.
        if (w == "bad bank")
        {
            n = "x";
            return t.createPreset(n, 3, 0);
        }
        if (w == "bad sub-bank")
            return t.renameSubBank("x", 0, 7);
        if (w == "bad preset")
            return t.deletePreset(0, 0, 9);
        return 99;
    };
    // Each step gives its result, the outline afterwards and the notifications it must fire.
    // Creating Amber again gives Amber0, and renaming Leads to Arps moves it ahead of Bass and
    // fires only subBanks.
    const Step steps[] = {
        // clang-format off
        { "create preset Blaze", 0, "Keys\n  Leads\n    Amber\n    Blaze\n    Coral\n", { "presets" } },
        { "create preset Amber", 0, "Keys\n  Leads\n    Amber\n    Amber0\n    Blaze\n    Coral\n", { "presets" } },
        { "create sub-bank Bass", 0, "Keys\n  Bass\n    Low\n  Leads\n    Amber\n    Amber0\n    Blaze\n    Coral\n", { "presets", "subBanks" } },
        { "rename Coral to Blaze", 0, "Keys\n  Bass\n    Low\n  Leads\n    Amber\n    Amber0\n    Blaze\n    Blaze\n", { "presets" } },
        { "rename Leads to Arps", 0, "Keys\n  Arps\n    Amber\n    Amber0\n    Blaze\n    Blaze\n  Bass\n    Low\n", { "subBanks" } },
        { "delete preset 0", 0, "Keys\n  Arps\n    Amber0\n    Blaze\n    Blaze\n  Bass\n    Low\n", { "presets" } },
        { "delete sub-bank 0", 0, "Keys\n  Bass\n    Low\n", { "subBanks" } },
        { "rename bank", 0, "Piano\n  Bass\n    Low\n", { "banks" } },
        { "bad bank", -1, "Piano\n  Bass\n    Low\n", {} },
        { "bad sub-bank", -1, "Piano\n  Bass\n    Low\n", {} },
        { "bad preset", -1, "Piano\n  Bass\n    Low\n", {} },
        // clang-format on
    };
    for (const auto& s : steps)
    {
        session.listener.calls.clear();
        const std::string before = data.listing();
        EXPECT_EQ(run(s.what), s.result) << s.what;
        EXPECT_EQ(session.outline(), s.outline) << s.what;
        EXPECT_EQ(session.listener.calls, s.calls) << s.what;
        // A refused edit must leave the folders untouched.
        if (s.result != 0)
        {
            EXPECT_EQ(data.listing(), before) << s.what;
        }
        // The folders always read back as the tree.
        std::vector<std::unique_ptr<Bank>> fromDisk;
        EXPECT_EQ(FolderStore::countBankFolders(session.paths), t.getBankCount()) << s.what;
        // Each preset of bank 0 is checked against its NomInstrument file under save\P0, addressed
        // by sub-bank and preset number.
        for (int b = 0; b < t.getSubBankCount(0); ++b)
            for (int p = 0; p < t.getPresetCount(0, b); ++p)
            {
                char stored[512];
                FolderStore::readNameFile(
                    session.paths, FolderStore::presetFolderPath("save\\P0", b, p) + "\\NomInstrument", stored, 512);
                EXPECT_EQ(t.getPresetName(0, b, p), stored) << s.what;
            }
    }
}

// Another program changed the folders without the library's lock (its change
// token says nothing): an edit that finds them other than the lists say reads
// them again and acts on the entry of the name the lists showed, or refuses
// when that entry is gone; it never edits what now sits at the old place.
TEST(PresetTree, EditsFollowTheFoldersWhenTheDiskChangedUnderIt)
{
    TempDataFolder data;
    data.writeBank(0, "Keys", {{"Leads", {"Amber", "Coral"}}});
    TreeSession session;
    PresetTree& t = session.tree();

    // Coral renamed to Other.
    data.writeFile("save/P0/B0/I1/NomInstrument", std::string("Other\0", 6));
    // The store is compared before and after, which shows that the refused rename wrote nothing.
    const std::string before = data.storeListing();
    // The lists still say Coral at index 1 but the folder says Other, so neither the open nor the
    // rename acts, and the tree is read again.
    EXPECT_EQ(t.openPresetParametersForWrite(0, 0, 1), nullptr);
    EXPECT_EQ(t.renamePreset("Mine", 0, 0, 1), -1);
    EXPECT_EQ(data.storeListing(), before);
    EXPECT_EQ(session.outline(), "Keys\n  Leads\n    Amber\n    Other\n");

    // A bank that sorts first put in Keys' place, Keys moved one on.
    boost::filesystem::remove_all(data.path("save/P0"));
    data.writeBank(0, "Aaa", {{"S", {"P"}}});
    data.writeBank(1, "Keys", {{"Leads", {"Amber", "Other"}}});
    // The lists had Keys at index 0, so Keys is deleted from P1, while Aaa, now at P0, stays.
    EXPECT_EQ(t.deleteBank(0), 0);
    EXPECT_EQ(session.outline(), "Aaa\n  S\n    P\n");
    std::string name = "New";
    EXPECT_EQ(t.createBank(name, "S", "P"), 0);
    EXPECT_EQ(session.outline(), "Aaa\n  S\n    P\nNew\n  S\n    P\n");
    // Aaa's preset folder P0/B0/I0 is still in place after both edits.
    EXPECT_TRUE(data.exists("save/P0/B0/I0/Parametres"));
}

TEST(PresetTree, AFailedFolderOperationFailsTheEdit)
{
    TempDataFolder data;
    // Another live process: this start repairs nothing.
    const tarn::test::LiveMarkers beside(data, 1);
    data.writeBank(0, "Keys", {{"Leads", {"Amber"}}});
    // Something that is not ours sits where the next preset folder goes.
    data.writeFile("save/P0/B0/I1", "someone's file");
    TreeSession session;
    PresetTree& t = session.tree();
    const std::string before = data.listing();
    std::string name = "Blaze";
    // The new preset's folder I1 cannot be made over the existing file, so the edit fails: nothing
    // is notified, and neither the tree nor the disk changes.
    EXPECT_NE(t.createPreset(name, 0, 0), 0);
    EXPECT_EQ(session.outline(), "Keys\n  Leads\n    Amber\n");
    EXPECT_EQ(data.listing(), before);
    EXPECT_TRUE(session.listener.calls.empty());
}

TEST(PresetTree, ParametersFilesOpenThroughTheTree)
{
    TempDataFolder data;
    data.writeBank(0, "Keys", {{"Leads", {"Amber"}}});
    TreeSession session;
    PresetTree& t = session.tree();
    auto out = t.openPresetParametersForWrite(0, 0, 0);
    ASSERT_NE(out, nullptr);
    // Writes eight elements of one byte each.
    out->write("LEVEL 1\n", 1, 8);
    EXPECT_EQ(out->close(), 0);
    auto in = t.openPresetParametersForRead(0, 0, 0);
    ASSERT_NE(in, nullptr);
    char token[512];
    // readToken returns 0 and gives the text up to the first space.
    EXPECT_EQ(in->readToken(token, sizeof(token)), 0);
    EXPECT_STREQ(token, "LEVEL");
    EXPECT_EQ(t.openPresetParametersForRead(0, 0, 5), nullptr);
    // With one bank, index 1 is the aggregate, which gives no file.
    EXPECT_EQ(t.openPresetParametersForRead(1, 0, 0), nullptr);
}

TEST(PresetTree, SharedByInstancesAndWrittenOutByTheLast)
{
    TempDataFolder data;
    // Another live process: this start repairs nothing.
    const tarn::test::LiveMarkers beside(data, 1);
    data.writeBank(0, "Keys", {{"Leads", {"Amber"}}});
    {
        TreeSession first;
        {
            TreeSession second;
            // Both sessions share one tree, so an edit through either notifies the listeners of
            // both.
            EXPECT_EQ(&first.tree(), &second.tree());
            std::string name = "Blaze";
            ASSERT_EQ(second->createPreset(name, 0, 0), 0);
            EXPECT_EQ(first.listener.calls, (Calls{"presets"}));
            EXPECT_EQ(second.listener.calls, (Calls{"presets"}));
        }
        // The tree outlives the second session while the first still holds it.
        EXPECT_EQ(PresetTree::get(), &first.tree());
        // Edits leave the index as it was written at the start.
        EXPECT_EQ(data.readFile("ambt.dat").find("Blaze"), std::string::npos);
    }
    EXPECT_EQ(PresetTree::get(), nullptr);
    // The end of the last session writes the index with Blaze in it and leaves no session.dat
    // behind.
    EXPECT_NE(data.readFile("ambt.dat").find("Blaze"), std::string::npos);
    EXPECT_FALSE(data.exists("session.dat"));
    TreeSession again;
    EXPECT_EQ(again.outline(), "Keys\n  Leads\n    Amber\n    Blaze\n");
}

TEST(PresetTree, AudioThreadOnlyTriesTheLibraryLock)
{
    TempDataFolder data;
    // Another live process: this start repairs nothing.
    const tarn::test::LiveMarkers beside(data, 1);
    TreeSession session;
    {
        LibraryLock::WriteGuard editing(PresetTree::libraryLock());
        std::thread audio([] {
            LibraryLock::TryReadGuard attempt(PresetTree::libraryLock());
            // While another thread holds the write guard, the try guard returns at once without
            // owning the lock.
            EXPECT_FALSE(attempt.owns());
        });
        audio.join();
    }
    LibraryLock::ReadGuard worker(PresetTree::libraryLock());
    PresetTree* tree = &session.tree();
    std::thread audio([tree] {
        LibraryLock::TryReadGuard attempt(PresetTree::libraryLock());
        // A read guard held on another thread does not stop a try read.
        ASSERT_TRUE(attempt.owns());
        // Queries under the audio thread's guard nest without blocking.
        EXPECT_EQ(tree->getBankName(0), "All");
    });
    audio.join();
}

TEST(PresetTree, GuardsNestOnOneThread)
{
    TempDataFolder data;
    // Another live process: this start repairs nothing.
    const tarn::test::LiveMarkers beside(data, 1);
    TreeSession session;
    LibraryLock::WriteGuard editing(PresetTree::libraryLock());
    // Guards nest on one thread: a read and a try read under that thread's own write guard both
    // succeed.
    LibraryLock::ReadGuard reading(PresetTree::libraryLock());
    LibraryLock::TryReadGuard trying(PresetTree::libraryLock());
    EXPECT_TRUE(trying.owns());
    EXPECT_EQ(session->getBankCount(), 0);
}
