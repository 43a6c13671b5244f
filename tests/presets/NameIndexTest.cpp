/*
 * Tests the ambt.dat name index, which lists banks, sub-banks and presets as chunks, and the
 * session.dat marker that decides at start whether the index is read. Without the marker, the tree
 * is read from the folders and the index is rewritten to match; with it, the index is read and the
 * marker consumed. Only a process that ends alone writes the marker. A damaged index falls back to
 * the folders and leaves them untouched. Several tests keep another live process registered so
 * that no folder repair runs.
 */
#include "presets/files/CCPFileIO.h"
#include "presets/library/PresetTree.h"
#include "presets/storage/BankChunk.h"
#include "tests/support/library/ChunkBytes.h"
#include "tests/support/library/LiveMarkers.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/library/TreeSession.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <random>

using namespace tarn;
using tarn::test::chunk;
using tarn::test::TempDataFolder;
using tarn::test::TreeSession;

namespace {

// A store whose index lists it exactly.
void writeSmallStore(const TempDataFolder& data)
{
    // The second word FACTORY in a bank's name file sets its type: the index stores Strings with
    // TYPE FACTORY, while Fat Bass keeps only its first word and type USER.
    data.writeBank(0, "Strings FACTORY", {{"Ensemble", {"Slow", "Fast"}}});
    data.writeBank(1, "Fat Bass", {{"Low", {"Sub"}}, {"Empty", {}}});
}

// The chunks nest as a count followed by its entries: NBBK gives the bank count, each BANK is
// followed by its TYPE and NBSB, and each SBNK by NBPR and its PRST names.
const std::string kSmallIndex =
    chunk("TARN", "0000") + chunk("NBBK", "02") + chunk("BANK", "Strings") + chunk("TYPE", "FACTORY")
    + chunk("NBSB", "01") + chunk("SBNK", "Ensemble") + chunk("NBPR", "02") + chunk("PRST", "Slow")
    + chunk("PRST", "Fast") + chunk("BANK", "Fat") + chunk("TYPE", "USER") + chunk("NBSB", "02") + chunk("SBNK", "Low")
    + chunk("NBPR", "01") + chunk("PRST", "Sub") + chunk("SBNK", "Empty") + chunk("NBPR", "00");

// The outline marks factory banks and indents sub-banks by two spaces and presets by four.
const char* const kSmallOutline = "Strings (factory)\n  Ensemble\n    Slow\n    Fast\nFat\n  Low\n    Sub\n  Empty\n";

} // namespace

TEST(NameIndex, RebuiltFromTheFoldersAtEveryStart)
{
    TempDataFolder data;
    // Another live process: this start repairs nothing.
    const tarn::test::LiveMarkers beside(data, 1);
    writeSmallStore(data);
    // A stale index describing a different tree; with no session.dat present it is ignored and
    // overwritten.
    data.writeFile("ambt.dat",
                   chunk("TARN", "0000") + chunk("NBBK", "01") + chunk("BANK", "Stale") + chunk("TYPE", "USER")
                       + chunk("NBSB", "01") + chunk("SBNK", "S") + chunk("NBPR", "01") + chunk("PRST", "P"));
    {
        TreeSession session;
        EXPECT_EQ(session.outline(), kSmallOutline);
        EXPECT_EQ(data.readFile("ambt.dat"), kSmallIndex);
    }
    EXPECT_EQ(data.readFile("ambt.dat"), kSmallIndex);
    // No session.dat appears, because another process was still live when this one ended.
    EXPECT_FALSE(data.exists("session.dat"));
}

TEST(NameIndex, ReadBackWhenTheSessionMarkerVouchesForIt)
{
    TempDataFolder data;
    // No empty sub-bank: an index holding one ("NBPR" 00) cannot be read.
    data.writeBank(0, "Strings FACTORY", {{"Ensemble", {"Slow", "Fast"}}});
    {
        TreeSession session;
    }
    // The index now names preset 0 differently from its folder: reading it
    // proves the tree took the index and not the folders.
    std::string index = data.readFile("ambt.dat");
    // Slow and Soft have the same length, so the chunk's length field stays valid.
    index.replace(index.find("Slow"), 4, "Soft");
    data.writeFile("ambt.dat", index);
    // The marker vouches for the index, so this start reads ambt.dat and deletes session.dat.
    data.writeFile("session.dat", "");
    TreeSession session;
    EXPECT_FALSE(data.exists("session.dat"));
    EXPECT_EQ(session->getPresetName(0, 0, 0), "Soft");
    // Bank 0 comes back from its TYPE chunk as Strings, a factory bank.
    EXPECT_EQ(session->getBankName(0), "Strings");
    EXPECT_FALSE(session->isUserBank(0));
}

// A process registers with a running marker of its own: alone, it leaves the
// session marker at its end; beside other live processes it does not, and its
// edits mark the others.
TEST(NameIndex, OnlyTheLastProcessWritesTheSessionMarker)
{
    TempDataFolder data;
    writeSmallStore(data);
    {
        TreeSession session;
        EXPECT_EQ(session->getSync().countRunningInstances(), 1);
        // Alone, the process takes instance number 1 and the marker Tarn V2/running1, which is
        // removed when it ends.
        EXPECT_EQ(session->getSync().getOwnInstanceNumber(), 1);
        EXPECT_TRUE(data.exists("Tarn V2/running1"));
    }
    EXPECT_TRUE(data.exists("session.dat"));
    EXPECT_FALSE(data.exists("Tarn V2/running1"));
    {
        const tarn::test::LiveMarkers others(data, 2);
        TreeSession session;
        EXPECT_FALSE(data.exists("session.dat")) << "consumed at the start";
        EXPECT_EQ(session->getSync().countRunningInstances(), 3);
        // With two live others, this process is the third instance and takes number 3.
        EXPECT_EQ(session->getSync().getOwnInstanceNumber(), 3);
        std::string name = "New";
        ASSERT_EQ(session->createPreset(name, 1, 0), 0);
        // Its edit leaves a modified file for each of the other instances, 1 and 2, and none for
        // itself.
        EXPECT_TRUE(data.exists("modified1"));
        EXPECT_TRUE(data.exists("modified2"));
        EXPECT_FALSE(data.exists("modified3"));
    }
    EXPECT_FALSE(data.exists("session.dat"));
}

// Every damaged index is refused and the tree rebuilt from the folders; the
// folders are never touched.
TEST(NameIndex, DamagedIndexFallsBackToTheFolders)
{
    // Each case is written as ambt.dat with session.dat present, so the index would be read if it
    // parsed cleanly.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"zeroed", std::string(200, '\0')},
        {"negative bank count", chunk("TARN", "0000") + chunk("NBBK", "-1")},
        {"letters as count", chunk("TARN", "0000") + chunk("NBBK", "ab")},
        {"huge count", chunk("TARN", "0000") + chunk("NBBK", "99999999999999999999")},
        {"count beyond the file", chunk("TARN", "0000") + chunk("NBBK", "2147483647") + chunk("BANK", "x")},
        {"length 513", chunk("TARN", "0000") + std::string("NBBK\x02\x01", 6) + std::string(600, '1')},
        {"length 0xFFFF", chunk("TARN", "0000") + std::string("NBBK\xff\xff", 6)},
        {"512-byte names, too few banks",
         chunk("TARN", "0000") + chunk("NBBK", "01") + chunk("BANK", std::string(512, 'N')) + chunk("TYPE", "USER")
             + chunk("NBSB", "01") + chunk("SBNK", std::string(512, 'S')) + chunk("NBPR", "01")
             + chunk("PRST", std::string(512, 'P'))},
        {"zero sub-banks",
         chunk("TARN", "0000") + chunk("NBBK", "02") + chunk("BANK", "a") + chunk("TYPE", "USER")
             + chunk("NBSB", "00")},
    };
    // Cuts the good index at every third byte from empty upward; every cut is shorter than the
    // full index.
    for (std::size_t cut = 0; cut < kSmallIndex.size(); cut += 3)
        cases.push_back({"truncated at " + std::to_string(cut), kSmallIndex.substr(0, cut)});
    // Twenty random byte strings under 300 bytes each, from a fixed seed.
    std::mt19937 random(7);
    for (int i = 0; i < 20; ++i)
    {
        std::string bytes(static_cast<std::size_t>(random() % 300), '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        cases.push_back({"random " + std::to_string(i), bytes});
    }

    TempDataFolder data;
    // Another live process: this start repairs nothing.
    const tarn::test::LiveMarkers beside(data, 1);
    writeSmallStore(data);
    // P9 lies past the gap at P2, so no tree includes it, yet it must survive every start.
    data.makeFolder("save/P9"); // unreachable, must stay
    const std::string folders = data.listing();
    for (const auto& [what, bytes] : cases)
    {
        data.writeFile("ambt.dat", bytes);
        data.writeFile("session.dat", "");
        {
            TreeSession session;
            EXPECT_EQ(session.outline(), kSmallOutline) << what;
        }
        // Each rebuild from the folders writes back the exact good index.
        EXPECT_EQ(data.readFile("ambt.dat"), kSmallIndex) << what;
        // Removed so that the listing compares the folders only.
        boost::filesystem::remove(data.path("ambt.dat"));
        EXPECT_EQ(data.listing(), folders) << what;
    }
}

TEST(NameIndex, OddFoldersInTheStoreAreIgnoredAndKept)
{
    TempDataFolder data;
    // Another live process: this start repairs nothing.
    const tarn::test::LiveMarkers beside(data, 1);
    // A second temporary folder outside the store, reached only through a symbolic link.
    TempDataFolder outside;
    outside.writeFile("elsewhere/NomPreset", "Outside");
    tarn::test::ScopedEnvironment env;
    env.set("TARN_DATA_DIR", data.root().string());
    data.writeBank(0, "Keys", {{"Leads", {"Solo"}}});
    data.writeBank(2, "Gap", {{"S", {"P"}}});
    for (const char* odd : {"save/P", "save/Px", "save/P-1", "save/P007", "save/P99999999999"})
        data.writeFile(std::string(odd) + "/NomPreset", "Odd");
    // A file named I1 stands where a preset folder belongs.
    data.writeFile("save/P0/B0/I1", "a file where a folder belongs");
    // P1 is a link to the outside folder, so the only bank listed is Keys.
    boost::filesystem::create_symlink(outside.path("elsewhere"), data.path("save/P1"));
    data.writeFile("save/P0/B0/I0/NomInstrument", std::string(600, 'n'));
    const std::string before = data.listing();
    {
        TreeSession session;
        // The 600-character preset name comes back as 512 characters.
        EXPECT_EQ(session.outline(), "Keys\n  Leads\n    " + std::string(512, 'n') + "\n");
        std::string name = "Two";
        EXPECT_NE(session->createPreset(name, 0, 0), 0); // I1 is taken by the file
        EXPECT_EQ(session->getPresetCount(0, 0), 1);
    }
    std::string after = data.listing();
    // The index file sorts before save/ in the listing and is rewritten by the session, so only
    // the part from save/ onward is compared.
    const auto stripIndex = [](const std::string& l) { return l.substr(l.find("save/")); };
    EXPECT_EQ(stripIndex(after), stripIndex(before));
    // The linked folder outside keeps its single file.
    EXPECT_EQ(outside.listing(), "elsewhere/\nelsewhere/NomPreset = Outside\n");
}
