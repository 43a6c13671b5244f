// The factory library's first-run install, with a small library packed by the
// build's packing tool: written into a folder store without any bank, never
// into one that has a bank (or a bank folder), never over a file already
// there; the preset tree then lists the banks as FACTORY banks before the
// user's. The packed tree's reader refuses blocks that are not whole trees.
#include "presets/storage/FactoryInstaller.h"
#include "presets/files/EmbeddedFileTree.h"
#include "presets/library/PresetTree.h"
#include "tests/support/library/PackedFileTree.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/library/TreeSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using namespace tarn;
using tarn::test::PackedFileTree;
using tarn::test::TempDataFolder;
using tarn::test::TreeSession;

namespace {

// Two factory banks and the map's two files.
const std::map<std::string, std::string> kLibrary = {
    {"save/P0/NomPreset", std::string("Alpha FACTORY") + '\0'},
    {"save/P0/B0/NomBanque", "Pads"},
    {"save/P0/B0/I0/NomInstrument", "Wide"},
    {"save/P0/B0/I0/Parametres", "VOLUME 2.5e-01\n"},
    {"save/P1/NomPreset", std::string("Beta FACTORY") + '\0'},
    {"save/P1/B0/NomBanque", "Leads"},
    {"save/P1/B0/I0/NomInstrument", "Thin"},
    {"save/P1/B0/I0/Parametres", ""},
    {"save/presetCache.dat", "1001001,1,1.0e+00,2.0e+00,0,0,Wide,Alpha\n"},
    {"save/mapBackground.png", "picture"},
};

// Each test starts with an empty data folder and with the installer handed a packed copy of
// kLibrary; tests that need another packed tree or another data folder call the installer directly
// instead of install().
class FirstRunInstall : public ::testing::Test
{
protected:
    // The packed block belongs to the fixture member below, so it stays alive for the whole test
    // body.
    void SetUp() override { tarn::FactoryInstaller::provide(packed.data(), packed.size()); }
    // Handing over null and zero withdraws the block before the fixture that owns it is destroyed.
    void TearDown() override { tarn::FactoryInstaller::provide(nullptr, 0); }

    // True only when the library was written; each refusal case below expects false and an
    // unchanged folder.
    bool install() { return tarn::FactoryInstaller::installIfNoBank(TempDataFolder::libraryPaths()); }

    TempDataFolder data;
    PackedFileTree packed{kLibrary};
};

} // namespace

// An existing but empty folder store counts as holding no bank, so the install goes ahead.
TEST_F(FirstRunInstall, WritesTheLibraryIntoAFolderStoreWithoutBanks)
{
    data.makeFolder("save");
    ASSERT_TRUE(install());
    std::string expected;
    // Every packed file, including the zero-ended preset names and the empty Parametres, must come
    // back byte for byte; the streamed path names the file that differs.
    for (const auto& [path, content] : kLibrary)
        EXPECT_EQ(data.readFile(path), content) << path;
    // Nothing but the library: no staging folder is left behind.
    EXPECT_EQ(data.listing().find("factory-install"), std::string::npos) << data.listing();
}

TEST_F(FirstRunInstall, TheTreeListsTheFactoryBanksFirst)
{
    // No install() call comes first: the session's start is expected to install the library
    // itself, since the folder holds no bank.
    TreeSession session;
    ASSERT_EQ(session->getBankCount(), 2);
    // The stored names "Alpha FACTORY" and "Beta FACTORY", each followed by a zero byte, are
    // expected back as plain "Alpha" and "Beta", and neither counts as a user bank.
    EXPECT_EQ(session->getBankName(0), "Alpha");
    EXPECT_EQ(session->getBankName(1), "Beta");
    EXPECT_FALSE(session->isUserBank(0));
    EXPECT_FALSE(session->isUserBank(1));
    EXPECT_EQ(session->getPresetName(0, 0, 0), "Wide");

    // A bank the user makes follows them, also after the sort.
    std::string name = "Mine";
    // createBank returns 0 on success; the new bank must sort after both factory banks at index 2,
    // and the check on save/P0/NomPreset shows it did not take over the first factory bank's
    // folder.
    ASSERT_EQ(session->createBank(name, "Leads", "Solo"), 0);
    ASSERT_EQ(session->getBankCount(), 3);
    EXPECT_EQ(session->getBankName(2), "Mine");
    EXPECT_TRUE(session->isUserBank(2));
    EXPECT_EQ(data.readFile("save/P0/NomPreset"), kLibrary.at("save/P0/NomPreset"));
}

TEST_F(FirstRunInstall, LeavesEveryFolderThatHoldsABankAlone)
{
    struct Case
    {
        const char* what;
        void (*prepare)(const TempDataFolder&);
    };
    const Case cases[] = {
        {"a user bank",
         [](const TempDataFolder& d) {
             // A complete user bank at index 0, the plain case that must block the install.
             d.writeBank(0, "Mine", {{"Leads", {"Solo"}}});
         }},
        {"a bank folder without its name", [](const TempDataFolder& d) { d.makeFolder("save/P0"); }},
        {"a later bank folder", [](const TempDataFolder& d) { d.makeFolder("save/P3/B0"); }},
        {"banks caught between the renames of a renumbering",
         [](const TempDataFolder& d) {
             // Folders named by bare numbers, with no P prefix, still mark banks, so a store left
             // mid-renumbering is not taken for an empty one.
             d.writeFile("save/1/NomPreset", "Mine");
             d.writeFile("save/0/NomPreset", "Yours");
         }},
        {"no folder store, a file in its place", [](const TempDataFolder& d) { d.writeFile("save", "x"); }},
    };
    for (const Case& c : cases)
    {
        // A fresh data folder per case, so each case sees only what its prepare step made.
        TempDataFolder folder;
        c.prepare(folder);
        const std::string before = folder.listing();
        EXPECT_FALSE(tarn::FactoryInstaller::installIfNoBank(TempDataFolder::libraryPaths())) << c.what;
        // Comparing whole listings catches a refused install that still left staging folders or
        // partial files behind.
        EXPECT_EQ(folder.listing(), before) << c.what;
    }
}

// A cache file the user already has wins over the packed one, while the rest of the library, the
// other map file and bank P1 included, is still written.
TEST_F(FirstRunInstall, KeepsTheMapFilesAlreadyThere)
{
    data.writeFile("save/presetCache.dat", "mine");
    ASSERT_TRUE(install());
    EXPECT_EQ(data.readFile("save/presetCache.dat"), "mine");
    EXPECT_EQ(data.readFile("save/mapBackground.png"), "picture");
    EXPECT_EQ(data.readFile("save/P1/B0/I0/NomInstrument"), "Thin");
}

TEST_F(FirstRunInstall, ReplacesAnInterruptedInstall)
{
    // Two leftover staging folders, one holding a partial bank and one a stray file, do not count
    // as banks; the install must clear both and must not carry the stray file into the new banks.
    data.writeFile("save/factory-install-0/B0/I0/NomInstrument", "Half");
    data.writeFile("save/factory-install-1/junk", "x");
    ASSERT_TRUE(install());
    EXPECT_EQ(data.readFile("save/P0/B0/I0/NomInstrument"), "Wide");
    EXPECT_FALSE(data.exists("save/P0/B0/junk"));
    EXPECT_FALSE(data.exists("save/factory-install-0"));
    EXPECT_FALSE(data.exists("save/factory-install-1"));
}

// Earlier versions marked an install with a file of this name: a folder the
// user made under it is no mark, blocks nothing and stays.
TEST_F(FirstRunInstall, AFolderNamedLikeTheOldMarkBlocksNothing)
{
    // A user folder named factory-install at the data root, outside the folder store.
    data.writeFile("factory-install/notes", "mine");
    // Two starts in a row: the first finds no bank and installs, the second finds the factory
    // banks; both times the count is two and the user's folder is kept.
    for (int start = 0; start < 2; ++start)
    {
        TreeSession session;
        EXPECT_EQ(session->getBankCount(), 2) << "start " << start;
    }
    EXPECT_EQ(data.readFile("factory-install/notes"), "mine");
}

// Each packed tree is incomplete in one way, and the installer must reject it as a whole before
// writing anything.
TEST_F(FirstRunInstall, InstallsNothingWithoutAWholeLibrary)
{
    struct Case
    {
        const char* what;
        std::map<std::string, std::string> files;
    };
    const Case cases[] = {
        {"no bank", {{"save/presetCache.dat", "x"}}},
        {"a gap in the banks", {{"save/P0/NomPreset", "A FACTORY"}, {"save/P2/NomPreset", "C FACTORY"}}},
        {"a file outside the folder store", {{"save/P0/NomPreset", "A FACTORY"}, {"Tarn.prefs", "skin:1"}}},
    };
    for (const Case& c : cases)
    {
        TempDataFolder folder;
        // Each case's tree replaces the fixture's block for that one call.
        const PackedFileTree tree(c.files);
        tarn::FactoryInstaller::provide(tree.data(), tree.size());
        const std::string before = folder.listing();
        EXPECT_FALSE(tarn::FactoryInstaller::installIfNoBank(TempDataFolder::libraryPaths())) << c.what;
        EXPECT_EQ(folder.listing(), before) << c.what;
    }
    // With no block at all the installer has nothing to install and reports false, even into the
    // fixture's empty folder.
    tarn::FactoryInstaller::provide(nullptr, 0);
    EXPECT_FALSE(install());
}

TEST(EmbeddedFileTree, ReadsThePackedTreeAndRefusesDamagedOnes)
{
    // Two entries, one with empty content, so a zero data size is read back as well.
    const PackedFileTree tree({{"a/b", "one"}, {"c", ""}});
    std::vector<EmbeddedFileTree::Entry> entries;
    ASSERT_TRUE(EmbeddedFileTree::read(tree.data(), tree.size(), entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, "a/b");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entries[0].data), entries[0].size), "one");
    EXPECT_EQ(entries[1].path, "c");
    EXPECT_EQ(entries[1].size, 0u);

    // Each damaged case below starts from a copy of this valid block and changes one field.
    const std::string good(reinterpret_cast<const char*>(tree.data()), tree.size());
    // The first entry's path offset and size, and its data size.
    const size_t pathOffsetAt = EmbeddedFileTree::kHeaderBytes;
    const size_t pathSizeAt = pathOffsetAt + 4;
    const size_t dataSizeAt = pathOffsetAt + 12;
    // Overwrites four bytes with a little-endian 32-bit word: 0x12345678 becomes the bytes 78 56
    // 34 12.
    auto withWord = [&](size_t at, uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
        return bytes;
    };
    auto withPath = [&](const std::string& path) {
        std::string bytes = good;
        // Reads only the low two bytes of the path offset, enough for a block this small, then
        // overwrites the three bytes of "a/b" in place, so the path size stays valid and only the
        // path's text is at fault.
        const uint32_t offset = static_cast<uint8_t>(bytes[pathOffsetAt])
                                | (static_cast<uint32_t>(static_cast<uint8_t>(bytes[pathOffsetAt + 1])) << 8);
        bytes.replace(offset, 3, path);
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // The magic sits in the first four bytes, the version at 4 and the entry count at 8; 1000
    // entries cannot fit the block, and a data size equal to the whole block runs past its end
    // from any data offset.
    const Case cases[] = {
        {"empty", ""},
        {"cut header", good.substr(0, 8)},
        {"wrong magic", "XXXX" + good.substr(4)},
        {"wrong version", withWord(4, 2)},
        {"more entries than bytes", withWord(8, 1000)},
        {"path beyond the end", withWord(pathSizeAt, 1u << 30)},
        {"data beyond the end", withWord(dataSizeAt, static_cast<uint32_t>(good.size()))},
        {"empty path", withWord(pathSizeAt, 0)},
        {"a parent step", withPath("../")},
        {"absolute", withPath("/ab")},
        {"backslash", withPath("a\\b")},
        {"empty part", withPath("a//")},
    };
    for (const Case& c : cases)
    {
        // The output starts with one stale entry, and a refused block must leave it empty, so no
        // partial listing survives a failure.
        std::vector<EmbeddedFileTree::Entry> read(1);
        EXPECT_FALSE(EmbeddedFileTree::read(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), read))
            << c.what;
        EXPECT_TRUE(read.empty()) << c.what;
    }
}
