/*
 * Exercises FolderStore's path builders, name-file reads and writes, and folder counters against a
 * temporary data folder, together with the Bank and SubBank calls that create, remove and renumber
 * folders on disk. Each test gets a fresh TempDataFolder and the library paths taken from it.
 * Store paths are written with backslashes and TempDataFolder paths with forward slashes. The
 * tests check that counting stops at the first missing number, that creating a folder never
 * overwrites an existing one, and that a name file yields only its first whitespace-separated
 * word.
 */
#include "presets/storage/FolderStore.h"
#include "presets/files/CCPFileIO.h"
#include "presets/files/StoragePaths.h"
#include "presets/library/Bank.h"
#include "tests/support/library/TempDataFolder.h"

#include <gtest/gtest.h>

using namespace tarn;
using tarn::test::TempDataFolder;

namespace {

class FolderStoreTest : public ::testing::Test
{
protected:
    // Reads a name file through FolderStore into a 512-byte buffer and records a failure naming
    // the path if the read returns nonzero; the returned string ends at the buffer's first zero.
    std::string readName(const std::string& relative)
    {
        char name[512];
        EXPECT_EQ(FolderStore::readNameFile(paths, relative, name, sizeof(name)), 0) << relative;
        return name;
    }

    // Members initialise in declaration order, so data is constructed before libraryPaths() is
    // called for paths.
    TempDataFolder data;
    StoragePaths paths = TempDataFolder::libraryPaths();
};

} // namespace

TEST_F(FolderStoreTest, PathsAreBuiltPerSegment)
{
    // Bank 7 maps to save\P7, and sub-bank 1, preset 0 under it maps to B1\I0, each number adding
    // one backslash-joined level.
    EXPECT_EQ(FolderStore::bankFolderPath(paths, 7), "save\\P7");
    EXPECT_EQ(FolderStore::presetFolderPath("save\\P7", 1, 0), "save\\P7\\B1\\I0");
    // Creating a preset folder writes its name file with the given name and an empty Parametres
    // file.
    EXPECT_EQ(SubBank::createPresetFolder(paths, "Lead", "save\\P7", 1, 0), 0);
    EXPECT_EQ(data.readFile("save/P7/B1/I0/NomInstrument"), "Lead");
    EXPECT_EQ(data.readFile("save/P7/B1/I0/Parametres"), "");
}

TEST_F(FolderStoreTest, BuildReadRenameDelete)
{
    const std::string bankPath = FolderStore::bankFolderPath(paths, 0);
    // writeNameFile does not create the bank folder, so before save/P0 exists it reports
    // kCannotOpen.
    ASSERT_EQ(FolderStore::writeNameFile(paths, bankPath + "\\NomPreset", "Keys", false), CCPFileIO::kCannotOpen);
    data.makeFolder("save/P0");
    ASSERT_EQ(FolderStore::writeNameFile(paths, bankPath + "\\NomPreset", "Keys", false), 0);

    Bank bank(&paths);
    const char* subNames[] = {"Leads", "Pads"};
    for (const char* n : subNames)
    {
        auto sub = std::make_unique<SubBank>(&paths);
        sub->setName(n);
        // With the last argument true, the sub-bank's folder is made on disk as well, which is why
        // two sub-bank folders are counted below.
        ASSERT_EQ(bank.addSubBank(sub, bankPath, true), 0);
    }
    for (int b = 0; b < 2; ++b)
        for (const char* n : {"One", "Two", "Three"})
        {
            auto p = std::make_unique<Preset>();
            p->setName(n);
            ASSERT_EQ(bank.getSubBank(b)->addPreset(p, bankPath, b, true), 0);
        }

    // One bank folder, two sub-bank folders in it, and three preset folders in sub-bank 1 are
    // counted from disk, not from memory.
    EXPECT_EQ(FolderStore::countBankFolders(paths), 1);
    EXPECT_EQ(FolderStore::countSubBankFolders(paths, bankPath), 2);
    EXPECT_EQ(FolderStore::countPresetFolders(paths, bankPath, 1), 3);
    EXPECT_EQ(readName("save\\P0\\NomPreset"), "Keys");
    EXPECT_EQ(readName("save\\P0\\B1\\NomBanque"), "Pads");
    EXPECT_EQ(readName("save\\P0\\B1\\I2\\NomInstrument"), "Three");

    // A rename rewrites the name file with a terminating zero.
    ASSERT_EQ(FolderStore::writeNameFile(paths, "save\\P0\\B1\\I2\\NomInstrument", "Lead", true), 0);
    // The stored file is the four letters plus one zero byte, five bytes in all, while the plain
    // write in the first test stored no zero.
    EXPECT_EQ(data.readFile("save/P0/B1/I2/NomInstrument"), std::string("Lead\0", 5));
    EXPECT_EQ(readName("save\\P0\\B1\\I2\\NomInstrument"), "Lead");

    std::unique_ptr<SubBank> removed;
    // Removing sub-bank 0 deletes its folder and leaves B1 under its old number until the sort
    // renumbers it to B0.
    EXPECT_EQ(bank.removeSubBank(bankPath, 0, removed), 0);
    EXPECT_FALSE(data.exists("save/P0/B0"));
    EXPECT_EQ(bank.sortSubBanks(bankPath), 0);
    EXPECT_EQ(readName("save\\P0\\B0\\NomBanque"), "Pads");
    EXPECT_EQ(FolderStore::countSubBankFolders(paths, bankPath), 1);
    // Index 5 is out of range for a bank holding one sub-bank, so deletion returns -1.
    EXPECT_EQ(bank.deleteSubBankFolder(bankPath, 5), -1);
}

TEST_F(FolderStoreTest, CountingStopsAtTheFirstGap)
{
    // P3 is never written, so the count stops at 3 even though P4 exists.
    for (int a : {0, 1, 2, 4})
        data.writeFile("save/P" + std::to_string(a) + "/NomPreset", "Bank");
    EXPECT_EQ(FolderStore::countBankFolders(paths), 3);
    data.writeFile("save/P0/B0/NomBanque", "S");
    for (int c : {0, 1, 2, 3, 4, 6})
        data.writeFile("save/P0/B0/I" + std::to_string(c) + "/NomInstrument", "P");
    // I5 is a folder without a name file, so the preset count stops at 5 and I6 is never reached.
    data.makeFolder("save/P0/B0/I5");
    EXPECT_EQ(FolderStore::countPresetFolders(paths, "save\\P0", 0), 5);
    // A file where a folder belongs counts as missing.
    data.writeFile("save/P1/B0", "not a folder");
    EXPECT_EQ(FolderStore::countSubBankFolders(paths, "save\\P1"), 0);
}

TEST_F(FolderStoreTest, NameFilesReadAsOneToken)
{
    // content is what the name file holds, and name and second are its first two tokens; a null
    // name stands for the 600-byte case, which the 512-byte buffer cuts to 511 characters.
    struct Case
    {
        std::string content;
        const char* name;
        const char* second;
    };
    const Case cases[] = {
        {"Grand Piano", "Grand", "Piano"},
        {std::string("Lead\0", 5), "Lead", ""},
        {"Lead", "Lead", ""},
        {"Strings FACTORY", "Strings", "FACTORY"},
        {"Factory Sounds FACTORY", "Factory", "Sounds"},
        {"", "", ""},
        {std::string(600, 'n'), nullptr, ""},
    };
    for (const auto& c : cases)
    {
        data.writeFile("save/P0/NomPreset", c.content);
        char name[512];
        char second[512];
        ASSERT_EQ(FolderStore::readNameFile(paths, "save\\P0\\NomPreset", name, sizeof(name), second, sizeof(second)),
                  0);
        // 600 'n' characters fill the buffer up to 511 plus the zero terminator, so the read
        // truncates and still returns 0.
        EXPECT_EQ(std::string(name), c.name != nullptr ? std::string(c.name) : std::string(511, 'n'));
        EXPECT_STREQ(second, c.second);
    }
    char name[8];
    // A name file that does not exist returns kCannotOpen.
    EXPECT_EQ(FolderStore::readNameFile(paths, "save\\P9\\NomPreset", name, sizeof(name)), CCPFileIO::kCannotOpen);
}

TEST_F(FolderStoreTest, CreatingOverAnExistingFolderFailsAndKeepsIt)
{
    data.writeFile("save/P0/B0/I0/Parametres", "PRECIOUS 1");
    data.writeFile("save/P0/B0/I0/NomInstrument", "Old");
    data.writeFile("save/P0/B1/NomBanque", "Old");
    const std::string before = data.listing();
    // Both creations target folders that already exist and fail, and the unchanged listing shows
    // nothing in them was overwritten.
    EXPECT_NE(SubBank::createPresetFolder(paths, "New", "save\\P0", 0, 0), 0);
    EXPECT_NE(Bank::createSubBankFolder(paths, "New", "save\\P0", 1), 0);
    EXPECT_EQ(data.listing(), before);

    SubBank sub(&paths);
    auto p = std::make_unique<Preset>();
    p->setName("New");
    EXPECT_NE(sub.addPreset(p, "save\\P0", 0, true), 0);
    // The failed add leaves ownership with the caller, so p still holds the preset and the
    // sub-bank stays empty.
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(sub.getPresetCount(), 0);
}
