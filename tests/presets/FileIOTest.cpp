/*
 * Exercises CCPFileIO against a temporary data folder whose library paths each object is created
 * with. Reading is checked token by token, line by line and as numbers, covering separators,
 * cut-off long tokens, integer limits and end-of-input codes. Opening is refused for anything but
 * regular files inside the folder, with backslashes as path separators. A written file replaces
 * its target only on a successful close, so discarding, abandoning or a failed flush keeps the old
 * content. Listings fill no more rows than asked, deletes and writes never follow symbolic links,
 * and the import and export choosers ask whatever prompt service is in scope.
 */
#include "presets/files/CCPFileIO.h"
#include "presets/files/StoragePaths.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/RecordingPromptService.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/FileSizeLimit.h"

#include <boost/filesystem/operations.hpp>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace fs = boost::filesystem;
using tarn::CCPFileIO;
using tarn::RecordingPromptService;
using tarn::StoragePaths;
using tarn::test::TempDataFolder;

namespace {

// Relative names such as in.bin resolve inside the data folder, as the write then open in openWith
// shows.
class FileIO : public ::testing::Test
{
protected:
    // Writes the bytes as in.bin and returns an object already open on it for reading; a failed
    // open is flagged but the object is still returned.
    std::unique_ptr<CCPFileIO> openWith(const std::string& bytes)
    {
        data.writeFile("in.bin", bytes);
        auto io = CCPFileIO::createFileIO(&paths);
        EXPECT_EQ(io->open("in.bin", "rb"), CCPFileIO::kOk);
        return io;
    }

    TempDataFolder data;
    StoragePaths paths = TempDataFolder::libraryPaths();
};

// One readToken call: its expected return and the text expected in the buffer; -27 is what the
// reader returns once no token is left, as the empty-file case shows.
struct TokenStep
{
    int result;
    const char* token;
};

struct TokenCase
{
    const char* name;
    std::string bytes;
    std::vector<TokenStep> steps;
};

} // namespace

TEST_F(FileIO, TokenReaderTable)
{
    // Separators seen here are blanks, tabs, CR, LF, a zero byte, tilde, the high bytes 0x80 and
    // 0xff, braces and the bar; a token ending at the end of the input still comes back with 0, as
    // "junk" shows.
    const TokenCase cases[] = {
        {"blanks and CR LF", std::string("  abc\r\ndef"), {{0, "abc"}, {0, "def"}, {-27, ""}}},
        {"terminating zero", std::string("Lead\0junk", 9), {{0, "Lead"}, {0, "junk"}, {-27, ""}}},
        {"grand piano", "Grand Piano", {{0, "Grand"}, {0, "Piano"}, {-27, ""}}},
        {"tilde ends a token", "ab~cd", {{0, "ab"}, {0, "cd"}}},
        {"high byte ends a token",
         "ab\x80"
         "cd\xff"
         "ef",
         {{0, "ab"}, {0, "cd"}, {0, "ef"}}},
        {"braces and bar separate", "a{b|c}d", {{0, "a"}, {0, "b"}, {0, "c"}, {0, "d"}}},
        {"token bytes edge", "!z", {{0, "!z"}}},
        {"only separators", " \t\r\n~", {{-27, ""}}},
        {"empty file", "", {{-27, ""}}},
    };
    for (const auto& c : cases)
    {
        auto io = openWith(c.bytes);
        for (const auto& step : c.steps)
        {
            char buffer[512];
            EXPECT_EQ(io->readToken(buffer, sizeof(buffer)), step.result) << c.name;
            EXPECT_STREQ(buffer, step.token) << c.name;
        }
    }
}

TEST_F(FileIO, LongTokensAreWholeUpTo511BytesAndCutBeyond)
{
    // 511 bytes plus the terminator fill the 512-byte buffer exactly, so that token comes back
    // whole; the 5000-byte one comes back as its first 511 bytes, its tail is skipped, and "next"
    // follows unharmed.
    const std::string exact(511, 'x');
    const std::string huge(5000, 'y');
    auto io = openWith(exact + " " + huge + " next ");
    std::vector<char> buffer(512, '\0');
    EXPECT_EQ(io->readToken(buffer.data(), buffer.size()), 0);
    EXPECT_EQ(std::string(buffer.data()), exact);
    EXPECT_EQ(io->readToken(buffer.data(), buffer.size()), 0);
    EXPECT_EQ(std::string(buffer.data()), std::string(511, 'y'));
    EXPECT_EQ(io->readToken(buffer.data(), buffer.size()), 0);
    EXPECT_STREQ(buffer.data(), "next");

    // A small caller buffer is never overrun either.
    auto small = openWith("abcdefgh ij");
    // With a 4-byte buffer "abcdefgh" comes back as "abc" and its tail is dropped, so the next
    // call returns "ij", not "defgh".
    char four[4];
    EXPECT_EQ(small->readToken(four, sizeof(four)), 0);
    EXPECT_STREQ(four, "abc");
    EXPECT_EQ(small->readToken(four, sizeof(four)), 0);
    EXPECT_STREQ(four, "ij");
}

TEST_F(FileIO, FloatTokens)
{
    float value = 7.0f;
    // Unlike readToken, a float at the very end with no separator after it gives kEndOfData and
    // leaves the value at 7.
    EXPECT_EQ(openWith("0.5")->readFloatToken(&value), CCPFileIO::kEndOfData);
    EXPECT_EQ(value, 7.0f);
    EXPECT_EQ(openWith("0.5\n")->readFloatToken(&value), 0);
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(openWith("8.000000e-01 ")->readFloatToken(&value), 0);
    EXPECT_FLOAT_EQ(value, 0.8f);
    // The first call returns 0 on the cut 5000-digit token; the second still lands on 2.5, so the
    // cut token's tail was skipped.
    auto io = openWith(std::string(5000, '1') + " 2.5 ");
    EXPECT_EQ(io->readFloatToken(&value), 0);
    EXPECT_EQ(io->readFloatToken(&value), 0);
    EXPECT_EQ(value, 2.5f);
}

TEST_F(FileIO, IntegerLines)
{
    struct Case
    {
        const char* text;
        int result;
        int32_t value;
    };
    // Text that is not a number and a 20-digit overflow both give 0 with result 0, while both
    // 32-bit limits read back exactly; a leading empty line gives -27 and leaves the sentinel 99,
    // as an empty file does.
    const Case cases[] = {
        {"42\n", 0, 42},
        {"  -17 trailing\n", 0, -17},
        {"abc\n", 0, 0},
        {"99999999999999999999\n", 0, 0},
        {"2147483647\n", 0, 2147483647},
        {"-2147483648\n", 0, -2147483647 - 1},
        {"\n5\n", -27, 99},
        {"", -27, 99},
    };
    for (const auto& c : cases)
    {
        int32_t value = 99;
        EXPECT_EQ(openWith(c.text)->readIntLine(&value), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST_F(FileIO, LinesEndAtLfCrCrLfOrZero)
{
    // 24 bytes, so the zero byte and "five" after it are part of the file; LF, CR, CR LF and the
    // zero each end a line.
    auto io = openWith(std::string("one\r\ntwo\rthree\nfour\0five", 24));
    char unused[1];
    // After "five", which ends the input without a terminator, one more read still returns 0 with
    // an empty last line.
    const char* expected[] = {"one", "two", "three", "four", "five", ""};
    for (const char* line : expected)
    {
        // The text comes back through getLastLine, not through the one-byte buffer.
        EXPECT_EQ(io->readLine(1, unused), 0);
        EXPECT_EQ(io->getLastLine(), line);
    }
    EXPECT_EQ(io->readLine(1, nullptr), CCPFileIO::kNoInput);
}

TEST_F(FileIO, ResultCodes)
{
    // On a closed object the reading calls differ: read gives kNoInput, while readToken and
    // readIntLine give kFailed, and isAtEnd reports true.
    auto io = CCPFileIO::createFileIO(&paths);
    char buffer[16];
    int32_t value = 0;
    EXPECT_EQ(io->getState(), CCPFileIO::kStateClosed);
    EXPECT_EQ(io->close(), CCPFileIO::kNothingOpen);
    EXPECT_EQ(io->write("x", 1, 1), CCPFileIO::kFailed);
    EXPECT_EQ(io->read(buffer, 1, 1), CCPFileIO::kNoInput);
    EXPECT_EQ(io->readToken(buffer, sizeof(buffer)), CCPFileIO::kFailed);
    EXPECT_EQ(io->readIntLine(&value), CCPFileIO::kFailed);
    EXPECT_TRUE(io->isAtEnd());
    // A missing file or parent folder, a folder in place of a file, a step up with "..", and an
    // absolute path are all refused by open, openAbsolute refuses a relative one, and none of
    // these leaves the object open.
    EXPECT_EQ(io->open("missing.txt", "rb"), CCPFileIO::kCannotOpen);
    EXPECT_EQ(io->open("no\\such\\folder\\f.txt", "w"), CCPFileIO::kCannotOpen);
    data.makeFolder("aFolder");
    EXPECT_EQ(io->open("aFolder", "rb"), CCPFileIO::kCannotOpen);
    EXPECT_EQ(io->open("aFolder", "wb"), CCPFileIO::kCannotOpen);
    EXPECT_EQ(io->open("..\\outside.txt", "wb"), CCPFileIO::kCannotOpen);
    EXPECT_EQ(io->open("/etc/hostname", "rb"), CCPFileIO::kCannotOpen);
    EXPECT_EQ(io->openAbsolute("relative.txt", "wb"), CCPFileIO::kCannotOpen);
    EXPECT_EQ(io->getState(), CCPFileIO::kStateClosed);

    EXPECT_EQ(io->open("f.bin", "wb"), 0);
    EXPECT_EQ(io->getState(), CCPFileIO::kStateOpen);
    EXPECT_EQ(io->write("abc", 1, 3), 0);
    // Reading from a file opened for writing gives kNoInput, and a second close gives
    // kNothingOpen.
    EXPECT_EQ(io->read(buffer, 1, 1), CCPFileIO::kNoInput);
    EXPECT_EQ(io->close(), 0);
    EXPECT_EQ(io->close(), CCPFileIO::kNothingOpen);

    EXPECT_EQ(io->open("f.bin", "rb"), 0);
    // read counts whole items: two 1-byte items from "abc" give 2, then only 1 byte is left for
    // the next two, giving kEndOfData, yet tell reports 3, past that last byte.
    EXPECT_EQ(io->read(buffer, 1, 2), 2);
    EXPECT_EQ(io->read(buffer, 1, 2), CCPFileIO::kEndOfData);
    EXPECT_TRUE(io->isAtEnd());
    int64_t position = -1;
    EXPECT_EQ(io->tell(&position), 0);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(io->seek(1), 0);
    // From offset 1 one 2-byte item is read, "bc", and the return counts items, not bytes.
    EXPECT_EQ(io->read(buffer, 2, 1), 1);
    EXPECT_EQ(std::string(buffer, 2), "bc");
    EXPECT_EQ(io->close(), 0);

    // Deleting what is not there returns 0, as does creating a folder that already exists; the
    // first call also makes the parent a\b.
    EXPECT_EQ(io->deleteFile("never-there"), 0);
    EXPECT_EQ(io->deleteFile("f.bin"), 0);
    EXPECT_FALSE(data.exists("f.bin"));
    EXPECT_EQ(io->deleteFolder("not-there"), 0);
    EXPECT_EQ(io->createFolder("a\\b", "c"), 0);
    EXPECT_EQ(io->createFolder("a\\b", "c"), 0);
    EXPECT_TRUE(fs::is_directory(data.path("a/b/c")));
    // Renaming a missing entry gives kFailed, while renaming an entry to its own name returns 0.
    EXPECT_EQ(io->renameEntry("a", "missing", "x"), CCPFileIO::kFailed);
    EXPECT_EQ(io->renameEntry("a", "b", "b"), 0);
    EXPECT_EQ(io->deleteFolder("a"), 0);
    EXPECT_FALSE(data.exists("a"));
    EXPECT_EQ(io->noOperation(), 0);
    EXPECT_EQ(io->copyFolder("x", "y"), 0);
}

// Only regular files are opened for reading: a FIFO would keep the open
// waiting for a writer, a device may never end. A link to a regular file reads.
TEST_F(FileIO, OnlyRegularFilesOpenForReading)
{
    data.writeFile("plain.bin", "abc");
    ASSERT_EQ(::mkfifo(data.path("pipe").c_str(), 0600), 0);
    // The link to /dev/zero is refused because it leads to a device, while the link to plain.bin
    // reads like the file itself.
    fs::create_symlink("/dev/zero", data.path("zero"));
    fs::create_symlink(data.path("plain.bin"), data.path("link.bin"));
    struct Case
    {
        const char* name;
        int result;
    };
    const Case cases[] = {{"pipe", CCPFileIO::kCannotOpen},
                          {"zero", CCPFileIO::kCannotOpen},
                          {"plain.bin", CCPFileIO::kOk},
                          {"link.bin", CCPFileIO::kOk}};
    for (const Case& c : cases)
    {
        auto io = CCPFileIO::createFileIO(&paths);
        EXPECT_EQ(io->openAbsolute(data.path(c.name).string(), "rb"), c.result) << c.name;
        if (c.result == CCPFileIO::kOk)
        {
            char buffer[4] = {};
            EXPECT_EQ(io->read(buffer, 1, 3), 3) << c.name;
            EXPECT_STREQ(buffer, "abc") << c.name;
        }
    }
}

TEST_F(FileIO, WritingReplacesTheTargetOnlyWhenClosed)
{
    data.writeFile("Parametres", "old");
    auto io = CCPFileIO::createFileIO(&paths);
    // The old content stays in place while writing, and only close puts "new" there.
    ASSERT_EQ(io->open("Parametres", "w"), 0);
    ASSERT_EQ(io->write("new", 1, 3), 0);
    EXPECT_EQ(data.readFile("Parametres"), "old");
    EXPECT_EQ(io->close(), 0);
    EXPECT_EQ(data.readFile("Parametres"), "new");

    ASSERT_EQ(io->open("Parametres", "w"), 0);
    ASSERT_EQ(io->write("half", 1, 4), 0);
    // discard drops the bytes written since open and keeps the last closed content.
    EXPECT_EQ(io->discard(), 0);
    EXPECT_EQ(data.readFile("Parametres"), "new");

    {
        // An object destroyed while still open acts like discard: its bytes never reach the
        // target.
        auto abandoned = CCPFileIO::createFileIO(&paths);
        ASSERT_EQ(abandoned->open("Parametres", "w"), 0);
        abandoned->write("lost", 1, 4);
    }
    EXPECT_EQ(data.readFile("Parametres"), "new");
    // The listing shows one file only, so none of the three writes left any other file in the
    // folder.
    EXPECT_EQ(data.listing(), "Parametres = new\n");
}

// A full disk (here: the file-size limit) makes close report -29 and keeps
// the old file.
TEST_F(FileIO, FailedFlushIsReportedAndKeepsTheOldFile)
{
    data.writeFile("big.bin", "old");
    int closeResult = 0;
    {
        // The limit holds only inside this scope; 100000 bytes cannot fit under 1024, the write's
        // own result is not checked, and close must report the failure.
        tarn::test::FileSizeLimit full(1024);
        auto io = CCPFileIO::createFileIO(&paths);
        // If even the open fails, closeResult stays 0 and the check below fails on it.
        if (io->open("big.bin", "wb") == 0)
        {
            const std::vector<char> block(100000, 'x');
            io->write(block.data(), 1, block.size());
            closeResult = io->close();
        }
    }

    EXPECT_EQ(closeResult, CCPFileIO::kWriteFailed);
    // Only the old big.bin remains, with nothing partial beside it.
    EXPECT_EQ(data.listing(), "big.bin = old\n");
}

TEST_F(FileIO, RenameReplacesAnExistingFile)
{
    data.writeFile("d/a", "A");
    data.writeFile("d/b", "B");
    auto io = CCPFileIO::createFileIO(&paths);
    // Renaming onto an existing file replaces it: d/b now holds A and d/a is gone.
    EXPECT_EQ(io->renameEntry("d", "a", "b"), 0);
    EXPECT_EQ(data.listing(), "d/\nd/b = A\n");
    data.writeFile("d/full/x", "X");
    data.writeFile("d/c", "C");
    // A folder with content is not replaced by a file: the rename fails and d/full/x stays.
    EXPECT_EQ(io->renameEntry("d", "c", "full"), CCPFileIO::kFailed);
    EXPECT_EQ(data.readFile("d/full/x"), "X");
}

TEST_F(FileIO, ListingsNeverFillMoreThanTheCallerHolds)
{
    for (int i = 0; i < 5; ++i)
        data.writeFile("list/f" + std::to_string(i), "");
    data.makeFolder("list/sub");
    auto io = CCPFileIO::createFileIO(&paths);
    // Three zeroed rows, so rows the calls leave untouched can be told apart.
    char names[3][CCPFileIO::kListNameSize];
    std::memset(names, 0, sizeof(names));
    // Asked for at most 2 of the 5 files, listFiles fills rows 0 and 1 and leaves row 2 zero.
    EXPECT_EQ(io->listFiles("list", 2, names), 2);
    EXPECT_NE(names[0][0], '\0');
    EXPECT_NE(names[1][0], '\0');
    EXPECT_EQ(names[2][0], '\0');
    EXPECT_EQ(io->countFiles("list"), 5);
    EXPECT_EQ(io->countFolders("list"), 1);
    // listEntries stops at the 3 rows asked for out of six entries; listFolders finds the one
    // folder and writes only row 0.
    EXPECT_EQ(io->listEntries("list", 3, names), 3);
    EXPECT_EQ(io->listFolders("list", 3, names), 1);
    EXPECT_STREQ(names[0], "sub");
    // A null buffer gives kNoInput, and a missing folder counts 0 files.
    EXPECT_EQ(io->listFiles("list", 2, nullptr), CCPFileIO::kNoInput);
    EXPECT_EQ(io->countFiles("absent"), 0);
}

TEST_F(FileIO, SymbolicLinksAreNeverFollowed)
{
    TempDataFolder outside; // TARN_DATA_DIR now names this one; restore below
    outside.writeFile("keep/precious", "data");
    {
        tarn::test::ScopedEnvironment env;
        env.set("TARN_DATA_DIR", data.root().string());
        data.makeFolder("save/P0");
        // Inside save, P0/B0 and P1 are links to the outside folder's keep.
        fs::create_symlink(outside.path("keep"), data.path("save/P0/B0"));
        fs::create_symlink(outside.path("keep"), data.path("save/P1"));

        auto io = CCPFileIO::createFileIO(&paths);
        // Deleting save removes the links themselves, not what they lead to, as the outside
        // folder's final listing shows.
        EXPECT_EQ(io->deleteFolder("save"), 0);
        EXPECT_EQ(io->open("save\\P1\\precious", "rb"), CCPFileIO::kCannotOpen);
        data.makeFolder("save");
        fs::create_symlink(outside.path("keep"), data.path("save/P2"));
        // Writing and making a folder through a link are both refused, and deleting the link
        // returns 0 without touching keep.
        EXPECT_EQ(io->open("save\\P2\\precious", "wb"), CCPFileIO::kCannotOpen);
        EXPECT_EQ(io->createFolder("save\\P2", "B0"), CCPFileIO::kFailed);
        EXPECT_EQ(io->deleteFolder("save\\P2"), 0);
    }
    EXPECT_EQ(outside.listing(), "keep/\nkeep/precious = data\n");
}

TEST_F(FileIO, ChoosersGoThroughThePromptService)
{
    auto prompts = std::make_shared<RecordingPromptService>();
    // While the scope lives, the choosers below are expected to ask this recording service.
    const tarn::PromptScope scope(*prompts);
    auto io = CCPFileIO::createFileIO(&paths);
    // The recording service answers before the call returns.
    const auto importing = [&io](const char* extension) {
        int result = 1;
        io->openImportFile(extension, [&result](int opened) { result = opened; });
        return result;
    };
    const auto exporting = [&io] {
        int result = 1;
        io->openExportFile(nullptr, nullptr, [&result](int opened) { result = opened; });
        return result;
    };

    // No open choice is set yet and both imports give kFailed; each still records an open prompt,
    // whose filters are checked at the end.
    EXPECT_EQ(importing(nullptr), CCPFileIO::kFailed);
    EXPECT_EQ(importing(".abc2"), CCPFileIO::kFailed);
    // The chosen name ends in .txt, but the file is written as out.tarnbank.
    prompts->setSaveChoice(data.path("out.txt").string());
    EXPECT_EQ(exporting(), 0);
    EXPECT_EQ(io->write("x", 1, 1), 0);
    EXPECT_EQ(io->close(), 0);
    EXPECT_EQ(data.readFile("out.tarnbank"), "x");

    // The next export finds out.tarnbank: refusing to replace it fails and keeps "x", accepting
    // truncates it, so a close with nothing written leaves it empty.
    prompts->setQuestionAnswer(false);
    EXPECT_EQ(exporting(), CCPFileIO::kFailed);
    EXPECT_EQ(data.readFile("out.tarnbank"), "x");
    prompts->setQuestionAnswer(true);
    EXPECT_EQ(exporting(), 0);
    EXPECT_EQ(io->close(), 0);
    EXPECT_EQ(data.readFile("out.tarnbank"), "");

    prompts->setOpenChoice(data.path("out.tarnbank").string());
    EXPECT_EQ(importing(nullptr), 0);
    io->close();

    // Eight prompts in order: open, open, save, save, question, save, question, open; index 4 is
    // the first replace question.
    const auto recorded = prompts->prompts();
    ASSERT_EQ(recorded.size(), 8u);
    EXPECT_EQ(recorded[0].kind, "open");
    EXPECT_EQ(recorded[0].title, "Please select the file you want to import...");
    EXPECT_EQ(recorded[0].message, "*.tarnbank");
    EXPECT_EQ(recorded[1].message, "*.abc2;*.abc");
    EXPECT_EQ(recorded[2].kind, "save");
    EXPECT_EQ(recorded[2].title, "Please select the file you want to export...");
    EXPECT_EQ(recorded[2].message, ".tarnbank");
    EXPECT_EQ(recorded[4].kind, "question");
    EXPECT_EQ(recorded[4].title, "out.tarnbank already exists. Do you want to replace it ?");
    EXPECT_EQ(recorded[4].message,
              "A file or folder with the same name already exists. Replacing it will overwrite its contents.");
}
