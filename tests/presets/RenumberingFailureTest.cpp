#include "presets/files/CCPFileIO.h"
#include "presets/library/PresetTree.h"
#include "presets/storage/FolderStore.h"
#include "tests/support/library/LiveMarkers.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/library/TreeSession.h"

#include <boost/filesystem/operations.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace tarn;
using tarn::test::TempDataFolder;
using tarn::test::TreeSession;

namespace {

// Lines of TempDataFolder::listing() below "save", with every line that
// starts with one of `dropped` left out and `extra` added.
std::string saveListing(const TempDataFolder& data, const std::vector<std::string>& dropped = {},
                        const std::vector<std::string>& extra = {})
{
    std::istringstream all(data.listing());
    std::vector<std::string> lines = extra;
    for (std::string line; std::getline(all, line);)
    {
        bool drop = line.rfind("save/", 0) != 0;
        for (const auto& d : dropped)
            drop = drop || line.rfind(d, 0) == 0;
        if (!drop)
            lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string s;
    for (const auto& l : lines)
        s += l + "\n";
    return s;
}

// Turns the failing rename off however the test ends.
struct RenameFailure
{
    explicit RenameFailure(int n) { FolderStore::failRenameForTesting(n); }
    ~RenameFailure() { FolderStore::failRenameForTesting(0); }
};

struct Case
{
    const char* what;
    std::function<void(const TempDataFolder&)> library;
    std::function<int(PresetTree&)> edit;
    // Renames of a successful edit; failing any one of them fails it.
    int renames;
    // The first of them that move the entry itself into or out of place:
    // failing one of those fails the edit with nothing changed.
    int entryRenames;
    // Listing lines the edit itself changes (a rewritten name file or a
    // deleted folder), and what stands there afterwards.
    std::vector<std::string> changedLines;
    std::vector<std::string> newLines;
    // The tree after the failed edit, which a tree read from the folders
    // alone shows too; then what the folder repair of a start makes of it.
    const char* outlineAfterFailure;
    const char* outlineAfterRepair;
};

const std::string kZero(1, '\0');

const Case kCases[] = {
    {"rename bank",
     [](const TempDataFolder& d) {
         d.writeBank(0, "Alpha", {{"S", {"P"}}});
         d.writeBank(1, "Beta", {{"S", {"Q"}}});
         d.writeBank(2, "Gamma", {{"S", {"R"}}});
     },
     [](PresetTree& t) { return t.renameBank("Zulu", 0); },
     6,
     0,
     {"save/P0/NomPreset ="},
     {"save/P0/NomPreset = Zulu" + kZero},
     "Zulu\n  S\n    P\nBeta\n  S\n    Q\nGamma\n  S\n    R\n",
     "Zulu\n  S\n    P\nBeta\n  S\n    Q\nGamma\n  S\n    R\n"},
    {"rename sub-bank",
     [](const TempDataFolder& d) {
         d.writeBank(0, "Keys", {{"Arps", {"A"}}, {"Bass", {"B"}}, {"Chords", {"C"}}});
     },
     [](PresetTree& t) { return t.renameSubBank("Zed", 0, 0); },
     6,
     0,
     {"save/P0/B0/NomBanque ="},
     {"save/P0/B0/NomBanque = Zed" + kZero},
     "Keys\n  Zed\n    A\n  Bass\n    B\n  Chords\n    C\n",
     "Keys\n  Zed\n    A\n  Bass\n    B\n  Chords\n    C\n"},
    {"rename preset",
     [](const TempDataFolder& d) {
         d.writeBank(0, "Keys", {{"Leads", {"Amber", "Blaze", "Coral"}}});
     },
     [](PresetTree& t) { return t.renamePreset("Zinc", 0, 0, 0); },
     6,
     0,
     {"save/P0/B0/I0/NomInstrument ="},
     {"save/P0/B0/I0/NomInstrument = Zinc" + kZero},
     "Keys\n  Leads\n    Zinc\n    Blaze\n    Coral\n",
     "Keys\n  Leads\n    Zinc\n    Blaze\n    Coral\n"},
    {"create preset",
     [](const TempDataFolder& d) {
         d.writeBank(0, "Keys", {{"Leads", {"Blaze", "Coral"}}});
     },
     [](PresetTree& t) {
         std::string n = "Amber";
         return t.createPreset(n, 0, 0);
     },
     7,
     1,
     {},
     {"save/P0/B0/I2/", "save/P0/B0/I2/NomInstrument = Amber", "save/P0/B0/I2/Parametres = "},
     "Keys\n  Leads\n    Blaze\n    Coral\n    Amber\n",
     "Keys\n  Leads\n    Blaze\n    Coral\n    Amber\n"},
    // The deleted folder leaves a gap that hides the presets after it until
    // the repair closes it.
    {"delete preset",
     [](const TempDataFolder& d) {
         d.writeBank(0, "Keys", {{"Leads", {"Amber", "Blaze", "Coral"}}});
     },
     [](PresetTree& t) { return t.deletePreset(0, 0, 0); },
     5,
     1,
     {"save/P0/B0/I0/"},
     {},
     "Keys\n  Leads\n",
     "Keys\n  Leads\n    Blaze\n    Coral\n"},
};

} // namespace

TEST(RenumberingFailure, AFailedRenameLeavesFoldersAndTreeInAgreement)
{
    for (const Case& c : kCases)
        for (int failing = 1; failing <= c.renames; ++failing)
        {
            const std::string where = std::string(c.what) + ", rename " + std::to_string(failing);
            TempDataFolder data;
            // Another live process until the repair: the starts repair nothing.
            auto beside = std::make_unique<tarn::test::LiveMarkers>(data, 1);
            c.library(data);
            std::string expected;
            // A failed move of the entry itself changes nothing at all.
            const bool entryMove = failing <= c.entryRenames;
            std::string before;
            {
                TreeSession session;
                before = session.outline();
                expected = entryMove ? saveListing(data) : saveListing(data, c.changedLines, c.newLines);
                session.listener.calls.clear();
                int result;
                {
                    RenameFailure failure(failing);
                    result = c.edit(session.tree());
                }
                EXPECT_NE(result, 0) << where;
                EXPECT_EQ(saveListing(data), expected) << where;
                EXPECT_EQ(session.outline(), entryMove ? before : c.outlineAfterFailure) << where;
                EXPECT_EQ(session.listener.calls,
                          entryMove ? std::vector<std::string>{}
                                    : (std::vector<std::string>{"banks", "subBanks", "presets"}))
                    << where;
            }
            // A tree built from the folders alone.
            boost::filesystem::remove(data.path(TempDataFolder::libraryPaths().getCacheFileName()));
            TreeSession fresh;
            EXPECT_EQ(fresh.outline(), entryMove ? before : c.outlineAfterFailure) << where;
            beside.reset();
            fresh->repairLibraryFolders();
            EXPECT_EQ(fresh.outline(), entryMove ? before : c.outlineAfterRepair) << where;
        }
}

TEST(RenumberingFailure, EveryRenameOfTheEditIsCovered)
{
    for (const Case& c : kCases)
    {
        TempDataFolder data;
        c.library(data);
        TreeSession session;
        RenameFailure failure(c.renames + 1);
        EXPECT_EQ(c.edit(session.tree()), 0) << c.what;
    }
}
