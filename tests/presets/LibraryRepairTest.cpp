// The folder repair walk, run only while this process runs alone: what it
// tidies, and the data it must never lose.
#include "presets/storage/LibraryRepair.h"
#include "presets/library/PresetTree.h"
#include "tests/support/library/LiveMarkers.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/library/TreeSession.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

using namespace tarn;
using tarn::test::TempDataFolder;
using tarn::test::TreeSession;

namespace fs = boost::filesystem;

namespace {

// Runs one repair pass over the library paths and returns whether it changed anything, as the
// empty-store and symbolic-link tests show.
bool repair(const TempDataFolder&)
{
    const StoragePaths paths = TempDataFolder::libraryPaths();
    LibraryRepair r(paths);
    return r.repairLibraryFolders();
}

// Writes the two files of a preset folder: its name and its parameter text.
void writePreset(const TempDataFolder& data, const std::string& folder, const std::string& name,
                 const std::string& parameters)
{
    data.writeFile(folder + "/NomInstrument", name);
    data.writeFile(folder + "/Parametres", parameters);
}

} // namespace

TEST(LibraryRepair, CanonicalNumbers)
{
    // Only P followed by a plain decimal is canonical: no leading zero, no sign, no space and no
    // trailing text, and no value above 999999. Anything else returns -1, including a name that
    // starts with another letter.
    const std::pair<const char*, int> cases[] = {
        {"P0", 0},
        {"P7", 7},
        {"P12", 12},
        {"P999999", 999999},
        {"P1000000", -1},
        {"P", -1},
        {"Px", -1},
        {"P007", -1},
        {"P00", -1},
        {"P-1", -1},
        {"P+1", -1},
        {"B3", -1},
        {"P3a", -1},
        {"P 3", -1},
        {"7", -1},
    };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(LibraryRepair::canonicalNumber(name, 'P'), number) << name;
}

TEST(LibraryRepair, EmptyStoreGetsADefaultLibrary)
{
    TempDataFolder data;
    data.makeFolder("save");
    EXPECT_TRUE(repair(data));
    // An empty save folder receives an empty controlMidi file and one default bank, sub-bank and
    // preset.
    EXPECT_EQ(data.readFile("save/controlMidi"), "");
    EXPECT_EQ(data.readFile("save/P0/NomPreset"), "Default_Bank");
    EXPECT_EQ(data.readFile("save/P0/B0/NomBanque"), "Default_SubBank");
    EXPECT_EQ(data.readFile("save/P0/B0/I0/NomInstrument"), "Default_Preset");
    EXPECT_TRUE(data.exists("save/P0/B0/I0/Parametres"));
    // A second run finds nothing to do.
    const std::string after = data.listing();
    // false reports that nothing changed, and the unchanged listing confirms it.
    EXPECT_FALSE(repair(data));
    EXPECT_EQ(data.listing(), after);
}

TEST(LibraryRepair, StrayEntriesGoAndChildrenAreRenumbered)
{
    TempDataFolder data;
    data.writeFile("save/presetCache.dat", "cache");
    data.writeFile("save/junk.txt", "junk");
    data.writeFile("save/Px/NomPreset", "stray");
    data.makeFolder("save/P");
    data.writeBank(7, "Seven", {{"S", {"A"}}});
    data.writeFile("save/P7/B0/I0/Patch1", "kept");
    data.writeFile("save/P7/B0/I0/PATCHES", "kept");
    data.writeFile("save/P7/B0/I0/notes", "stray");
    data.writeFile("save/P7/B0/I0/sub/deep", "stray");
    EXPECT_TRUE(repair(data));
    // presetCache.dat and the preset's Patch1 and PATCHES files survive, and bank 7 is renumbered
    // to P0. junk.txt, Px, the bare P, notes and the nested sub folder are all gone.
    EXPECT_EQ(data.listing(),
              "save/\n"
              "save/P0/\n"
              "save/P0/B0/\n"
              "save/P0/B0/I0/\n"
              "save/P0/B0/I0/NomInstrument = A\n"
              "save/P0/B0/I0/PATCHES = kept\n"
              "save/P0/B0/I0/Parametres = \n"
              "save/P0/B0/I0/Patch1 = kept\n"
              "save/P0/B0/NomBanque = S\n"
              "save/P0/NomPreset = Seven\n"
              "save/presetCache.dat = cache\n");
}

TEST(LibraryRepair, RenumbersFromTheRealFolderNamesKeepingTheirContents)
{
    TempDataFolder data;
    data.writeBank(0, "Zero", {{"S", {"a"}}});
    data.writeBank(2, "Two", {{"S", {"b"}}});
    data.writeBank(5, "Five", {{"S", {"c"}}, {"T", {"d"}}});
    // Renaming B1 to B4 leaves a gap, which the repair closes by moving B4 down to B1 with its
    // contents.
    fs::rename(data.path("save/P5/B1"), data.path("save/P5/B4"));
    // Preset I3 sits after I0 with nothing in between, so the repair moves it to I1 with its
    // parameters.
    writePreset(data, "save/P5/B0/I3", "later", "VOLUME 0.5\n");
    EXPECT_TRUE(repair(data));
    EXPECT_EQ(data.readFile("save/P0/NomPreset"), "Zero");
    EXPECT_EQ(data.readFile("save/P1/NomPreset"), "Two");
    EXPECT_EQ(data.readFile("save/P2/NomPreset"), "Five");
    EXPECT_EQ(data.readFile("save/P2/B1/NomBanque"), "T");
    EXPECT_EQ(data.readFile("save/P2/B0/I1/Parametres"), "VOLUME 0.5\n");
    // Neither the old P5 nor any bare-number folder remains after P5 is renumbered to P2.
    EXPECT_FALSE(data.exists("save/P5"));
    EXPECT_FALSE(data.exists("save/2"));
}

TEST(LibraryRepair, WritesOnlyTheMissingFile)
{
    TempDataFolder data;
    data.writeBank(0, "Bank", {{"S", {}}});
    data.writeFile("save/P0/B0/I0/NomInstrument", "Named");                // no Parametres
    data.writeFile("save/P0/B0/I1/Parametres", "VOLUME 0.25\nTUNE 0.5\n"); // sound, no name
    data.writeFile("save/P0/B0/I1/Patch7", "p");
    EXPECT_TRUE(repair(data));
    EXPECT_EQ(data.readFile("save/P0/B0/I0/NomInstrument"), "Named");
    // Only the missing file is written: I0 gets an empty Parametres, and I1 gets the name
    // Default_Preset while its parameters and its Patch7 file are kept.
    EXPECT_EQ(data.readFile("save/P0/B0/I0/Parametres"), "");
    EXPECT_EQ(data.readFile("save/P0/B0/I1/Parametres"), "VOLUME 0.25\nTUNE 0.5\n");
    EXPECT_EQ(data.readFile("save/P0/B0/I1/NomInstrument"), "Default_Preset");
    EXPECT_EQ(data.readFile("save/P0/B0/I1/Patch7"), "p");
    EXPECT_EQ(data.readFile("save/P0/NomPreset"), "Bank");
}

TEST(LibraryRepair, BareNumbersOfAnInterruptedRenumberingAreRestored)
{
    TempDataFolder data;
    data.writeBank(0, "Zero", {{"S", {"a"}}});
    data.writeBank(2, "Two", {{"S", {"b"}}});
    fs::rename(data.path("save/P2"), data.path("save/1")); // caught between the passes
    EXPECT_TRUE(repair(data));
    // The bare folder 1 becomes P1, with its sub-bank and preset intact.
    EXPECT_EQ(data.readFile("save/P1/NomPreset"), "Two");
    EXPECT_EQ(data.readFile("save/P1/B0/I0/NomInstrument"), "b");
    EXPECT_FALSE(data.exists("save/1"));
}

// A renumbering cut short in its first pass: bank 9 had moved to the bare
// number 1 while P1 had not moved yet. Nothing may stay hidden.
TEST(LibraryRepair, BareNumberWhoseNameIsTakenMovesAfterTheOthers)
{
    TempDataFolder data;
    data.writeBank(0, "Zero", {{"S", {"a"}}});
    data.writeBank(1, "One", {{"S", {"b"}}});
    data.writeBank(3, "Three", {{"S", {"c"}}});
    data.writeBank(9, "Moving", {{"S", {"d"}}});
    // The bare 1 cannot become P1, which holds One, so the repair places it after the canonical
    // banks. P0, P1 and P3 become P0, P1 and P2, and the moved bank lands on P3.
    fs::rename(data.path("save/P9"), data.path("save/1"));
    EXPECT_TRUE(repair(data));
    EXPECT_FALSE(data.exists("save/1"));
    EXPECT_EQ(data.readFile("save/P0/NomPreset"), "Zero");
    EXPECT_EQ(data.readFile("save/P1/NomPreset"), "One");
    EXPECT_EQ(data.readFile("save/P2/NomPreset"), "Three");
    EXPECT_EQ(data.readFile("save/P3/NomPreset"), "Moving");
    EXPECT_EQ(data.readFile("save/P3/B0/I0/NomInstrument"), "d");
}

// The same inside a sub-bank, as a killed save leaves it: the presets sort
// Amber, Blaze, Coral, Dusk from I0 Dusk, I1 Amber, I2 Coral, I3 Blaze, and
// the process died after its first rename (I1 to 0). Every preset is listed
// at the next start, with its parameters.
TEST(LibraryRepair, StartAfterASaveWasKilledBetweenThePassesListsEveryPreset)
{
    TempDataFolder data;
    data.writeBank(0, "Keys", {{"Leads", {"Dusk", "Amber", "Coral", "Blaze"}}});
    for (int c = 0; c < 4; ++c)
        data.writeFile("save/P0/B0/I" + std::to_string(c) + "/Parametres", "p" + std::to_string(c));
    fs::rename(data.path("save/P0/B0/I1"), data.path("save/P0/B0/0"));
    data.writeFile("Tarn V2/running1", ""); // the killed process's marker, no longer locked
    TreeSession session;
    // The dead marker is not counted, so this start sees one running instance and repairs the
    // folders.
    EXPECT_EQ(session->getSync().countRunningInstances(), 1);
    ASSERT_EQ(session->getPresetCount(0, 0), 4);
    std::vector<std::string> names;
    for (int p = 0; p < 4; ++p)
    {
        names.push_back(session->getPresetName(0, 0, p));
        const std::string folder = "save/P0/B0/I" + std::to_string(p);
        // Each folder's name file matches the name the tree reports at that position.
        EXPECT_EQ(data.readFile(folder + "/NomInstrument"), names.back());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Amber", "Blaze", "Coral", "Dusk"}));
    for (int p = 0; p < 4; ++p)
    {
        if (session->getPresetName(0, 0, p) == "Amber")
        {
            // Amber started in I1 with parameters p1, and wherever it landed, those parameters
            // came with it.
            EXPECT_EQ(data.readFile("save/P0/B0/I" + std::to_string(p) + "/Parametres"), "p1");
        }
    }
}

TEST(LibraryRepair, FolderNamesItCannotBeSureOfAreLeftAlone)
{
    TempDataFolder data;
    data.writeBank(0, "Zero", {{"S", {"a"}}});
    // None of these is a canonical number, being padded or signed. The repair leaves each one and
    // its name file as they are, unlike Px and P, which it removes.
    data.writeFile("save/P007/NomPreset", "Padded");
    data.writeFile("save/P-1/NomPreset", "Negative");
    data.writeFile("save/007/NomPreset", "BarePadded");
    repair(data);
    EXPECT_EQ(data.readFile("save/P007/NomPreset"), "Padded");
    EXPECT_EQ(data.readFile("save/P-1/NomPreset"), "Negative");
    EXPECT_EQ(data.readFile("save/007/NomPreset"), "BarePadded");
    EXPECT_EQ(data.readFile("save/P0/NomPreset"), "Zero");
}

TEST(LibraryRepair, SymbolicLinksAreNeitherFollowedNorRemoved)
{
    TempDataFolder data;
    data.writeFile("elsewhere/precious/NomPreset", "Elsewhere");
    data.writeFile("elsewhere/precious/stray", "mine");
    data.writeFile("elsewhere/file", "mine too");
    data.writeFile("save/controlMidi", "");
    data.writeBank(0, "Zero", {{"S", {"a"}}});
    // Links under a canonical name, under a stray name and inside a preset folder are all kept,
    // along with their targets outside save. false shows that nothing changed.
    fs::create_directory_symlink(data.path("elsewhere/precious"), data.path("save/P1"));
    fs::create_directory_symlink(data.path("elsewhere/precious"), data.path("save/Px"));
    fs::create_symlink(data.path("elsewhere/file"), data.path("save/P0/B0/I0/link"));
    fs::create_directory_symlink(data.path("elsewhere/precious"), data.path("save/P0/B0/I0/linked"));
    const std::string before = data.listing();
    EXPECT_FALSE(repair(data));
    EXPECT_EQ(data.listing(), before);
}

TEST(LibraryRepair, LevelWithAListingThatMayBeCutIsNotTouched)
{
    TempDataFolder data;
    data.writeBank(0, "Zero", {{"S", {"a"}}});
    // With 1100 stray files in B0, that level's listing is treated as possibly cut. Nothing there
    // or below it is touched: the strays and I0's junk stay, and the missing Parametres is not
    // written.
    for (int i = 0; i < 1100; ++i)
        data.writeFile("save/P0/B0/stray" + std::to_string(i), "");
    data.writeFile("save/P0/B0/I0/junk", "");
    fs::remove(data.path("save/P0/B0/I0/Parametres"));
    repair(data);
    EXPECT_TRUE(data.exists("save/P0/B0/stray0"));
    EXPECT_TRUE(data.exists("save/P0/B0/stray1099"));
    EXPECT_TRUE(data.exists("save/P0/B0/I0/junk"));
    EXPECT_FALSE(data.exists("save/P0/B0/I0/Parametres"));
}

// The repair runs when this process is the only live one: markers of
// processes that died (files nobody holds locked) do not count.
TEST(LibraryRepair, RunsAtConstructionOnlyWhenNoOtherProcessRuns)
{
    struct Case
    {
        int liveOthers;
        int deadOthers;
        bool repaired;
    };
    // liveOthers counts other processes holding their marker, and deadOthers counts marker files
    // nobody holds; only live ones stop the repair.
    for (const Case c : {Case{0, 0, true}, Case{0, 2, true}, Case{1, 0, false}, Case{1, 1, false}})
    {
        TempDataFolder data;
        data.writeBank(3, "Three", {{"Pads", {"Warm"}}});
        data.writeFile("save/junk", "");
        tarn::test::LiveMarkers live(data, c.liveOthers);
        for (int i = 0; i < c.deadOthers; ++i)
            data.writeFile("Tarn V2/running" + std::to_string(10 + i), "");
        TreeSession session;
        // A repair both removes save/junk and renumbers bank 3 to P0, so the two checks flip
        // together.
        EXPECT_EQ(data.exists("save/junk"), !c.repaired) << c.liveOthers << c.deadOthers;
        EXPECT_EQ(data.exists("save/P0/NomPreset"), c.repaired) << c.liveOthers << c.deadOthers;
        if (c.repaired)
        {
            // The tree was read again after the repair and the listeners told.
            EXPECT_EQ(session.outline(), "Three\n  Pads\n    Warm\n");
            // The listeners hear of the banks, the sub-banks and the presets, in that order.
            EXPECT_EQ(session.listener.calls, (std::vector<std::string>{"banks", "subBanks", "presets"}));
            std::string name = "New";
            // Creating a preset succeeds after the repair, so the tree agrees with the renumbered
            // folders.
            EXPECT_EQ(session->createPreset(name, 0, 0), 0);
        }
        else
        {
            // Without a repair the tree has no banks, because counting stops at the missing P0
            // before it reaches bank 3.
            EXPECT_EQ(session->getBankCount(), 0);
            EXPECT_TRUE(session.listener.calls.empty());
        }
    }
}
