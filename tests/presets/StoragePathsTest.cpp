/*
 * Tests the fixed names that StoragePaths returns, and the order in which locateDataFolder picks a
 * data folder from TARN_DATA_DIR, XDG_DATA_HOME and HOME. They also test that a relative
 * TARN_DATA_DIR is resolved once, against the working directory of its first use, and that the
 * folder is created only when the second argument is true. joinRelative is shown splitting a path
 * on both kinds of separator and refusing climbs and absolute paths. With no data folder at all,
 * every CCPFileIO call fails instead of falling back to the working directory.
 */
#include "presets/files/StoragePaths.h"
#include "presets/files/CCPFileIO.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/ScopedEnvironment.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = boost::filesystem;
using tarn::CCPFileIO;
using tarn::StoragePaths;
using tarn::test::ScopedEnvironment;
using tarn::test::TempDataFolder;

TEST(StoragePaths, HoldsTheFixedNames)
{
    // The registry key and bank extension stay empty until they are set. The product folder and
    // tag come from the constructor.
    StoragePaths paths("Tarn V2", "TARN");
    EXPECT_EQ(paths.getRegistryKey(), "");
    EXPECT_EQ(paths.getBankExtension(), "");
    paths.setRegistryKey("Software\\Veltrix\\Tarn V2");
    paths.setBankFileType(".tarnbank");

    const std::pair<std::string, std::string> fields[] = {
        {paths.getRegistryKey(), "Software\\Veltrix\\Tarn V2"},
        {paths.getProductFolder(), "Tarn V2"},
        {paths.getBankExtension(), ".tarnbank"},
        {paths.getSaveFolder(), "save"},
        {paths.getControlFolder(), "control"},
        {paths.getSeparator(), "\\"},
        {paths.getCacheFileName(), "ambt.dat"},
        {paths.getSessionFileName(), "session.dat"},
        {paths.getRunningPrefix(), "running"},
        {paths.getModifiedPrefix(), "modified"},
        {paths.getProductTag(), "TARN"},
    };
    // Each getter is compared with its expected text, one field per pair.
    for (const auto& [actual, expected] : fields)
        EXPECT_EQ(actual, expected);
}

TEST(StoragePaths, DataFolderRule)
{
    struct Case
    {
        const char* tarnDataDir; // null: unset
        const char* xdg;
        const char* home;
        const char* expected; // empty: no folder
    };
    // Resolution order shown by the cases: a non-empty TARN_DATA_DIR wins and is normalised, so
    // duplicate and trailing slashes go. An empty or unset value falls back to XDG_DATA_HOME plus
    // "Veltrix/Tarn V2". A relative XDG_DATA_HOME is passed over for HOME/.local/share. Without an
    // absolute HOME the result is an empty path.
    const Case cases[] = {
        {"/tmp/tarn-a", "/xdg", "/home/u", "/tmp/tarn-a"},
        {"/tmp//tarn-a/", "/xdg", "/home/u", "/tmp/tarn-a"},
        {nullptr, "/xdg", "/home/u", "/xdg/Veltrix/Tarn V2"},
        {"", "/xdg", "/home/u", "/xdg/Veltrix/Tarn V2"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/Veltrix/Tarn V2"},
        {nullptr, "relative/xdg", "/home/u", "/home/u/.local/share/Veltrix/Tarn V2"},
        {nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "relative-home", ""},
    };
    for (const auto& c : cases)
    {
        ScopedEnvironment env;
        // A null value unsets the variable, so "unset" and "set to empty" are tested as separate
        // cases.
        auto put = [&](const char* name, const char* value) {
            if (value == nullptr)
                env.unset(name);
            else
                env.set(name, value);
        };
        put("TARN_DATA_DIR", c.tarnDataDir);
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        // With false, nothing is created, so these made-up folders can be expected as plain
        // strings.
        EXPECT_EQ(StoragePaths::locateDataFolder("Software\\Veltrix\\Tarn V2", false).string(), c.expected)
            << (c.tarnDataDir ? c.tarnDataDir : "-") << " " << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
    }
}

// A relative $TARN_DATA_DIR names a folder of the working directory the
// process had when the folder was first asked for; a host that changes its
// directory afterwards still finds the same library.
TEST(StoragePaths, ARelativeDataFolderIsResolvedAtFirstUse)
{
    TempDataFolder data;
    ScopedEnvironment env;
    const fs::path start = fs::current_path();
    fs::create_directories(data.root() / "elsewhere");
    // The working directory moves into the temporary root, so the relative value resolves inside
    // it.
    fs::current_path(data.root());
    env.set("TARN_DATA_DIR", "relative-data/./here");
    const fs::path expected = data.root() / "relative-data" / "here";

    // The first use, with creation asked for, fixes the resolved folder and creates it.
    EXPECT_EQ(StoragePaths::locateDataFolder("", true), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    fs::current_path(data.root() / "elsewhere");
    // The same value asked for from another working directory still gives the folder of the first
    // use.
    EXPECT_EQ(StoragePaths::locateDataFolder("", false), expected) << "the folder of the first use";

    // Another value is resolved anew.
    env.set("TARN_DATA_DIR", "other");
    // A changed value is resolved against the current working directory, which is now "elsewhere".
    EXPECT_EQ(StoragePaths::locateDataFolder("", false), data.root() / "elsewhere" / "other");
    // The working directory is restored so later tests start where they expect.
    fs::current_path(start);
}

TEST(StoragePaths, CreatesTheFolderOnlyWhenAsked)
{
    TempDataFolder data;
    ScopedEnvironment env;
    env.unset("TARN_DATA_DIR");
    env.set("XDG_DATA_HOME", (data.root() / "xdg").string());
    const fs::path expected = data.root() / "xdg" / "Veltrix" / "Tarn V2";
    // A call with false must leave the folder uncreated.
    StoragePaths::locateDataFolder("", false);
    EXPECT_FALSE(fs::exists(expected));
    EXPECT_EQ(StoragePaths::locateDataFolder("", true), expected);
    EXPECT_TRUE(fs::is_directory(expected));
}

TEST(StoragePaths, JoinsRelativePathsSegmentBySegment)
{
    const fs::path root("/data");
    struct Case
    {
        const char* relative;
        bool ok;
        const char* expected;
    };
    // Backslash and slash both separate segments, and empty segments and "." are dropped. An empty
    // relative path gives the root itself. Each shown case with ".." fails, as does one starting
    // with either separator.
    const Case cases[] = {
        {"save\\P3\\B0\\I12\\NomInstrument", true, "/data/save/P3/B0/I12/NomInstrument"},
        {"save/P1", true, "/data/save/P1"},
        {"save\\\\P1\\", true, "/data/save/P1"},
        {".\\ambt.dat", true, "/data/ambt.dat"},
        {"", true, "/data"},
        {"..\\etc", false, ""},
        {"save\\..\\..\\x", false, ""},
        {"\\etc\\passwd", false, ""},
        {"/etc/passwd", false, ""},
    };
    for (const auto& c : cases)
    {
        fs::path result;
        EXPECT_EQ(StoragePaths::joinRelative(root, c.relative, result), c.ok) << c.relative;
        // The joined path is checked only on success.
        if (c.ok)
        {
            EXPECT_EQ(result.string(), c.expected) << c.relative;
        }
    }
    fs::path unused;
    // The root must be a non-empty absolute path.
    EXPECT_FALSE(StoragePaths::joinRelative(fs::path(), "save", unused));
    EXPECT_FALSE(StoragePaths::joinRelative(fs::path("relative"), "save", unused));
}

// With no data folder every operation fails and nothing lands in the working
// directory or at the file-system root.
TEST(StoragePaths, EmptyDataRootFailsEveryFileOperation)
{
    TempDataFolder data;
    ScopedEnvironment env;
    env.unset("TARN_DATA_DIR");
    env.unset("XDG_DATA_HOME");
    env.unset("HOME");
    const fs::path previous = fs::current_path();
    fs::current_path(data.root());

    // With all three variables unset, the library paths have an empty root, and each call must
    // return its failure code.
    StoragePaths paths = TempDataFolder::libraryPaths();
    auto io = CCPFileIO::createFileIO(&paths);
    EXPECT_EQ(io->open("ambt.dat", "wb"), CCPFileIO::kCannotOpen);
    EXPECT_EQ(io->open("ambt.dat", "rb"), CCPFileIO::kCannotOpen);
    EXPECT_EQ(io->createFolder("save", "P0"), CCPFileIO::kFailed);
    EXPECT_EQ(io->deleteFolder("save"), CCPFileIO::kFailed);
    EXPECT_EQ(io->deleteFile("ambt.dat"), CCPFileIO::kFailed);
    EXPECT_EQ(io->renameEntry("save", "P0", "P1"), CCPFileIO::kFailed);
    EXPECT_EQ(io->countFiles(""), CCPFileIO::kFailed);
    // The string is seeded with "x", so the test proves getRootPath wrote the empty root into it.
    std::string root = "x";
    io->getRootPath(root);
    EXPECT_EQ(root, "");

    // The working directory is restored before the check that nothing was written into the
    // temporary root.
    fs::current_path(previous);
    EXPECT_TRUE(fs::is_empty(data.root()));
}
