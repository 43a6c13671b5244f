/*
 * Exercises exporting and importing bank files through a TreeSession over a temp data folder,
 * where each preset's pairs sit in save/P<bank>/B<sub-bank>/I<preset>/Parametres. SetUp writes
 * bank 0, "Keys", with sub-banks Leads (Solo, Sync) and Pads (Warm). Its three parameter files are
 * one with a header, a comment and an attribute line, one ending in a lone token, and one empty.
 * Bank files go to a second temp folder, and a recording prompt service catches every message box.
 * Each test checks written bytes, the library listing and outline, listener calls and prompts
 * after an export or import.
 */
#include "presets/files/CCPFileIO.h"
#include "presets/library/Bank.h"
#include "presets/library/PresetTree.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/RecordingPromptService.h"
#include "presets/storage/BankChunk.h"
#include "tests/support/library/ChunkBytes.h"
#include "tests/support/library/LiveMarkers.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/library/TreeSession.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

using namespace tarn;
using tarn::test::chunk;
using tarn::test::TempDataFolder;
using tarn::test::TreeSession;

namespace {

class BankFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.writeBank(0, "Keys", {{"Leads", {"Solo", "Sync"}}, {"Pads", {"Warm"}}});
        data.writeFile("save/P0/B0/I0/Parametres",
                       "Nom Solo\n# comment line\nLEVEL_OSC1 8.000000e-01\n@ATTR mood=dark\nCUTOFF 0.25\n");
        data.writeFile("save/P0/B0/I1/Parametres", "LEVEL_OSC1 0.5\nDANGLING");
        data.writeFile("save/P0/B1/I0/Parametres", "");
    }

    // Exports from the tree into the absolute file `path`; returns the result.
    int exportTo(TreeSession& session, const std::string& path, int kind, int s, int p)
    {
        // Returns -100 when the file cannot be opened, to keep that case apart from exportBank's
        // own codes. The bank index passed is always 0. On success the close result is returned,
        // so a failing close counts as a failed export. On failure the file is still closed, but
        // exportBank's code is kept.
        auto io = CCPFileIO::createFileIO(&session.paths);
        if (io->openAbsolute(path, "wb") != 0)
            return -100;
        const int r = session->exportBank(io.get(), kind, 0, s, p);
        if (r == 0)
            return io->close();
        io->close();
        return r;
    }

    int importFrom(TreeSession& session, const std::string& path)
    {
        auto io = CCPFileIO::createFileIO(&session.paths);
        // An open failure is returned as it is, before importBank runs; a folder or a missing file
        // gives kCannotOpen.
        const int opened = io->openAbsolute(path, "rb");
        if (opened != 0)
            return opened;
        const int r = session->importBank(io.get());
        io->close();
        return r;
    }

    std::string libraryListing() const
    {
        // Compares only the part of the listing from the first "save/" onward. Without that entry
        // the whole listing is used.
        const std::string l = data.listing();
        const auto at = l.find("save/");
        return at == std::string::npos ? l : l.substr(at);
    }

    TempDataFolder data;
    // Another live process: the starts repair nothing.
    const tarn::test::LiveMarkers beside{data, 1};
    TempDataFolder files; // bank files live outside the data folder
    // promptScope is declared after prompts, so the recorder already exists when the scope is
    // built from it.
    std::shared_ptr<RecordingPromptService> prompts = std::make_shared<RecordingPromptService>();
    PromptScope promptScope{*prompts};
};

} // namespace

TEST_F(BankFiles, ExportOfOnePresetWritesTheDocumentedBytes)
{
    tarn::test::ScopedEnvironment env;
    // The session finds its data folder through TARN_DATA_DIR, which is set before the session is
    // made.
    env.set("TARN_DATA_DIR", data.root().string());
    // Bank 1 holds one preset with one pair, so the exported file is small enough to spell out.
    data.writeBank(1, "Keys", {{"Leads", {"Solo"}}});
    data.writeFile("save/P1/B0/I0/Parametres", "LEVEL_OSC1 8.000000e-01\n");
    TreeSession session;
    auto io = CCPFileIO::createFileIO(&session.paths);
    const std::string path = files.path("solo.tarnbank").string();
    ASSERT_EQ(io->openAbsolute(path, "wb"), 0);
    ASSERT_EQ(session->exportBank(io.get(), Bank::kExportPreset, 1, 0, 0), 0);
    ASSERT_EQ(io->close(), 0);
    // The file holds the header chunk, the bank name and the sub-bank count. Then each sub-bank
    // gives its name and preset count, each preset its name and pair count, and each pair a name
    // chunk and a value chunk.
    const std::string expected = chunk("TARN", "0000") + chunk("BANK", "Keys") + chunk("NBSB", "01")
                                 + chunk("SBNK", "Leads") + chunk("NBPR", "01") + chunk("PRST", "Solo")
                                 + chunk("NBPA", "01") + chunk("PARA", "LEVEL_OSC1") + chunk("PARV", "8.000000e-01");
    // Each chunk is six header bytes plus its payload: 10+10+8+11+8+10+8+16+18 = 99.
    EXPECT_EQ(expected.size(), 99u);
    EXPECT_EQ(files.readFile("solo.tarnbank"), expected);
}

TEST_F(BankFiles, ExportImportRoundTrips)
{
    tarn::test::ScopedEnvironment env;
    env.set("TARN_DATA_DIR", data.root().string());
    TreeSession session;
    struct Case
    {
        int kind;
        int s;
        int p;
        const char* outline;
    };
    // The cases export a whole bank, sub-bank 1 alone, or preset 1 of sub-bank 0, and each result
    // is imported as a new bank. Since "Keys" already exists, the imports are expected to be named
    // Keys0, Keys1 and Keys2 in turn.
    const Case cases[] = {
        {Bank::kExportBank, -1, -1, "Keys0\n  Leads\n    Solo\n    Sync\n  Pads\n    Warm\n"},
        {Bank::kExportSubBank, 1, -1, "Keys1\n  Pads\n    Warm\n"},
        {Bank::kExportPreset, 0, 1, "Keys2\n  Leads\n    Sync\n"},
    };
    for (const auto& c : cases)
    {
        const std::string path = files.path("export" + std::to_string(c.kind) + ".tarnbank").string();
        ASSERT_EQ(exportTo(session, path, c.kind, c.s, c.p), 0);
        session.listener.calls.clear();
        ASSERT_EQ(importFrom(session, path), 0) << c.kind;
        // One import notifies the listener exactly once, with "banks".
        EXPECT_EQ(session.listener.calls, (std::vector<std::string>{"banks"}));
        // The imported bank is read as the last one, so an import appends.
        const int b = session->getBankCount() - 1;
        std::string outline = session->getBankName(b) + "\n";
        for (int s = 0; s < session->getSubBankCount(b); ++s)
        {
            outline += "  " + session->getSubBankName(b, s) + "\n";
            for (int p = 0; p < session->getPresetCount(b, s); ++p)
                outline += "    " + session->getPresetName(b, s, p) + "\n";
        }
        EXPECT_EQ(outline, c.outline);
    }
    // The pairs come back as lines, header and comment dropped, a lone last
    // token lost.
    EXPECT_EQ(data.readFile("save/P1/B0/I0/Parametres"), "LEVEL_OSC1 8.000000e-01\n@ATTR mood=dark\nCUTOFF 0.25\n");
    EXPECT_EQ(data.readFile("save/P1/B0/I1/Parametres"), "LEVEL_OSC1 0.5\n");
    EXPECT_EQ(data.readFile("save/P1/B1/I0/Parametres"), "");
    // The third import is P3 and holds only Sync, whose pairs land in its B0/I0.
    EXPECT_EQ(data.readFile("save/P3/B0/I0/Parametres"), "LEVEL_OSC1 0.5\n");
    EXPECT_TRUE(prompts->prompts().empty());

    // Exporting the imported bank again gives the same file.
    const std::string again = files.path("again.tarnbank").string();
    ASSERT_EQ(exportTo(session, again, Bank::kExportBank, -1, -1), 0);
    EXPECT_EQ(files.readFile("again.tarnbank"), files.readFile("export0.tarnbank"));
}

TEST_F(BankFiles, FailedExportLeavesTheChosenFileAsItWas)
{
    tarn::test::ScopedEnvironment env;
    env.set("TARN_DATA_DIR", data.root().string());
    TreeSession session;
    files.writeFile("old.tarnbank", "previous export");
    const std::string path = files.path("old.tarnbank").string();
    // Sub-bank 7 and preset 9 do not exist, and with a parameter file removed the whole-bank
    // export fails too. Each time exportBank returns -1, and the earlier bytes of old.tarnbank are
    // expected to survive even though the file was opened for writing.
    EXPECT_EQ(exportTo(session, path, Bank::kExportSubBank, 7, -1), -1);
    EXPECT_EQ(exportTo(session, path, Bank::kExportPreset, 0, 9), -1);
    boost::filesystem::remove(data.path("save/P0/B1/I0/Parametres"));
    EXPECT_EQ(exportTo(session, path, Bank::kExportBank, -1, -1), -1);
    EXPECT_EQ(files.readFile("old.tarnbank"), "previous export");
}

// Every bad bank file fails with a clear code, shows the warning only for a
// wrong second tag, and leaves the library as it was.
TEST_F(BankFiles, BadFilesAreRefusedAndChangeNothing)
{
    const std::string head = chunk("TARN", "0000") + chunk("BANK", "Imported");
    const std::string goodTail = chunk("NBSB", "01") + chunk("SBNK", "S") + chunk("NBPR", "01") + chunk("PRST", "P")
                                 + chunk("NBPA", "01") + chunk("PARA", "A") + chunk("PARV", "1");
    const std::string good = head + goodTail;
    struct Case
    {
        std::string what;
        std::string bytes;
        int result;
        bool warned;
    };
    // Only a wrong second tag prompts; header damage, bad lengths and bad counts fail silently.
    // Counts that are zero, negative, unparsed, overflowing or empty give kCountOutOfRange. Counts
    // larger than the data that follows, such as 2147483647 sub-banks or 50000 pairs, end as short
    // reads instead.
    std::vector<Case> cases = {
        {"0 bytes", "", BankChunk::kShortRead, false},
        {"5 bytes", "TARN\x00", BankChunk::kShortRead, false},
        {"wrong second tag", chunk("TARN", "0000") + chunk("BANX", "Imported") + goodTail, -1, true},
        {"length 513",
         chunk("TARN", "0000") + std::string("BANK\x02\x01", 6) + std::string(700, 'x'),
         BankChunk::kShortRead,
         false},
        {"length 0xFFFF",
         chunk("TARN", "0000") + std::string("BANK\xff\xff", 6) + std::string(700, 'x'),
         BankChunk::kShortRead,
         false},
        {"count 00", head + chunk("NBSB", "00"), BankChunk::kCountOutOfRange, false},
        {"count -1", head + chunk("NBSB", "-1"), BankChunk::kCountOutOfRange, false},
        {"count abc", head + chunk("NBSB", "abc"), BankChunk::kCountOutOfRange, false},
        {"count huge", head + chunk("NBSB", "99999999999999999999"), BankChunk::kCountOutOfRange, false},
        {"count empty", head + chunk("NBSB", ""), BankChunk::kCountOutOfRange, false},
        {"presets 00",
         head + chunk("NBSB", "01") + chunk("SBNK", "S") + chunk("NBPR", "00"),
         BankChunk::kCountOutOfRange,
         false},
        {"pairs -1",
         head + chunk("NBSB", "01") + chunk("SBNK", "S") + chunk("NBPR", "01") + chunk("PRST", "P")
             + chunk("NBPA", "-1"),
         BankChunk::kCountOutOfRange,
         false},
        {"more sub-banks than the file holds",
         head + chunk("NBSB", "2147483647") + chunk("SBNK", "S") + chunk("NBPR", "01") + chunk("PRST", "P")
             + chunk("NBPA", "00"),
         BankChunk::kShortRead,
         false},
        {"more pairs than the file holds",
         head + chunk("NBSB", "01") + chunk("SBNK", "S") + chunk("NBPR", "01") + chunk("PRST", "P")
             + chunk("NBPA", "50000"),
         BankChunk::kShortRead,
         false},
    };
    // Every prefix of the good file, from empty up to one byte short, is added as a case that
    // expects kShortRead.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        cases.push_back({"truncated at " + std::to_string(cut), good.substr(0, cut), BankChunk::kShortRead, false});

    tarn::test::ScopedEnvironment env;
    env.set("TARN_DATA_DIR", data.root().string());
    TreeSession session;
    // The listing and outline are taken once. After every failing import they must match exactly
    // and the listener must have heard nothing, so a refused file leaves no partial bank behind.
    const std::string before = libraryListing();
    const std::string outline = session.outline();
    for (const auto& c : cases)
    {
        // Prompts and listener calls are cleared for each case, so each case is judged on its own.
        prompts->clear();
        session.listener.calls.clear();
        files.writeFile("bad.tarnbank", c.bytes);
        EXPECT_EQ(importFrom(session, files.path("bad.tarnbank").string()), c.result) << c.what;
        const auto recorded = prompts->prompts();
        if (c.warned)
        {
            ASSERT_EQ(recorded.size(), 1u) << c.what;
            EXPECT_EQ(recorded[0].kind, "warning");
            EXPECT_EQ(recorded[0].title, "Import failed");
            EXPECT_EQ(recorded[0].message, "Your file seems to be corrupted !");
        }
        else
        {
            EXPECT_TRUE(recorded.empty()) << c.what;
        }
        EXPECT_EQ(libraryListing(), before) << c.what;
        EXPECT_EQ(session.outline(), outline) << c.what;
        EXPECT_TRUE(session.listener.calls.empty()) << c.what;
    }

    // A folder or a missing file given as the bank file does not open.
    files.makeFolder("folder.tarnbank");
    // Both fail at openAbsolute, so importFrom returns kCannotOpen without calling importBank.
    EXPECT_EQ(importFrom(session, files.path("folder.tarnbank").string()), CCPFileIO::kCannotOpen);
    EXPECT_EQ(importFrom(session, files.path("missing.tarnbank").string()), CCPFileIO::kCannotOpen);
    EXPECT_EQ(libraryListing(), before);
}

TEST_F(BankFiles, OddNamesAndTrailingJunkImportSafely)
{
    struct Case
    {
        std::string bankName;
        std::string presetName;
        std::string expectedBank; // as read back from its folder
        std::string expectedPreset;
    };
    // Each name is written in a chunk and read back from the new bank's folder. Slashes, dots and
    // percent signs come back unchanged, and 512-character names survive. The read-back is
    // expected to stop at a NUL, a carriage return or a space, so "nul\0x" gives "nul" and "Two
    // Words" gives "Two".
    const Case cases[] = {
        {std::string(512, 'B'), std::string(512, 'P'), std::string(512, 'B'), std::string(512, 'P')},
        {"a/b", "..", "a/b", ".."},
        {"a\\b", "%s%n", "a\\b", "%s%n"},
        {std::string("nul\0x", 5), "cr\rlf\n", "nul", "cr"},
        {"Two Words", "", "Two", ""},
    };
    tarn::test::ScopedEnvironment env;
    env.set("TARN_DATA_DIR", data.root().string());
    // Bank 0 from SetUp is counted, and each import adds one.
    int expectedBanks = 1;
    for (const auto& c : cases)
    {
        // The first tag is XXXX, the sub-bank count is "1" rather than "01", and junk follows the
        // last chunk; the file is still expected to import.
        const std::string bytes = chunk("XXXX", "zz") + chunk("BANK", c.bankName) + chunk("NBSB", "1")
                                  + chunk("SBNK", "S") + chunk("NBPR", "01") + chunk("PRST", c.presetName)
                                  + chunk("NBPA", "00") + "trailing junk \xff\xff";
        files.writeFile("odd.tarnbank", bytes);
        {
            // The inner session ends before a new one is made, so the checks below read the bank
            // from disk.
            TreeSession session;
            ASSERT_EQ(importFrom(session, files.path("odd.tarnbank").string()), 0) << c.expectedBank;
            ++expectedBanks;
        }
        // A restart reads the bank back from its folders.
        TreeSession session;
        ASSERT_EQ(session->getBankCount(), expectedBanks);
        // findBank looks up the name as read back, not as it was written.
        const int b = session->findBank(c.expectedBank);
        ASSERT_GE(b, 0) << c.expectedBank;
        EXPECT_EQ(session->getPresetName(b, 0, 0), c.expectedPreset);
    }
    EXPECT_TRUE(prompts->prompts().empty());
    // Nothing was written outside the numbered bank folders.
    for (boost::filesystem::directory_iterator it(data.path("save")), end; it != end; ++it)
        EXPECT_EQ(it->path().filename().string()[0], 'P') << it->path();
}

TEST_F(BankFiles, ImportNeverWritesIntoAFolderItDidNotCreate)
{
    tarn::test::ScopedEnvironment env;
    env.set("TARN_DATA_DIR", data.root().string());
    // A stale folder without a name file sits where the new bank would go.
    data.writeFile("save/P1/B0/I0/Parametres", "SOMEONE ELSES 1\n");
    TreeSession session;
    const std::string path = files.path("k.tarnbank").string();
    // The export succeeds; only the import then runs into the stale P1 folder.
    ASSERT_EQ(exportTo(session, path, Bank::kExportBank, -1, -1), 0);
    const std::string before = libraryListing();
    // The stale folder is not counted as a bank, yet the import is expected to fail with -1 and
    // leave both the listing and the bank count as they were.
    EXPECT_EQ(importFrom(session, path), -1);
    EXPECT_EQ(libraryListing(), before);
    EXPECT_EQ(session->getBankCount(), 1);
}
