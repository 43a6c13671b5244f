// The cache file: its line format both ways, the token rules of the file
// format, and a reader that trusts nothing it reads.
#include "soundmap/PresetCache.h"
#include "presets/files/StoragePaths.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/FileSizeLimit.h"
#include "tests/support/soundmap/FakeSoundMap.h"

#include <gtest/gtest.h>

#include <random>

using namespace tarn;
using tarn::test::FakeSoundMap;
using tarn::test::TempDataFolder;

namespace {

// Tests the preset cache file against its format: each line holds id, type, x, y, two flags, a
// name and a bank name, separated by commas. writePresetCache fills each record's x and y from the
// coordinates it is given, then writes the lines with two-digit exponents. readPresetCache parses
// the lines back into records. The reader accepts only records that fit: coordinates clamped to
// 0..1023, types outside 0..11 set to 0, overflowing integers and non-finite numbers rejected. A
// failed write keeps the old file, and a missing file leaves the list as it was. The fixture's
// members are declared in order, so paths exists before FakeSoundMap is given its address.
const char* const kCacheFile = "save/presetCache.dat";

class PresetCache : public ::testing::Test
{
protected:
    void SetUp() override { data.makeFolder("save"); }

    // Writes the given bytes as the cache file, then reads them back. The optional flag reports
    // whether the reader could open the file.
    std::vector<PresetMapRecord> readFile(const std::string& bytes, bool* opened = nullptr)
    {
        data.writeFile(kCacheFile, bytes);
        std::vector<PresetMapRecord> records;
        const bool ok = readPresetCache(records, support.getPresetCachePath(), &paths);
        if (opened != nullptr)
            *opened = ok;
        return records;
    }

    static PresetMapRecord record(PresetId id, int type, float x, float y, const char* name, const char* bank)
    {
        PresetMapRecord r;
        r.presetId = id;
        r.instrumentType = type;
        r.x = x;
        r.y = y;
        PresetMapRecord::storeName(r.name, name);
        PresetMapRecord::storeName(r.bankName, bank);
        return r;
    }

    TempDataFolder data;
    StoragePaths paths = TempDataFolder::libraryPaths();
    FakeSoundMap support{&paths};
};

} // namespace

TEST_F(PresetCache, LineOfTheFileFormatParses)
{
    // A three-digit exponent such as e+002 is accepted on reading, even though the writer produces
    // two digits.
    const auto records = readFile("1001001,3,2.500000e+002,7.000000e+001,0,1,Pad,Factory\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].presetId, 1001001);
    EXPECT_EQ(records[0].instrumentType, 3);
    EXPECT_EQ(records[0].x, 250.0f);
    EXPECT_EQ(records[0].y, 70.0f);
    EXPECT_FALSE(records[0].flagA);
    EXPECT_TRUE(records[0].flagB);
    EXPECT_STREQ(records[0].name, "Pad");
    EXPECT_STREQ(records[0].bankName, "Factory");
}

TEST_F(PresetCache, WrittenRecordsComeBackAsTheFormatAllows)
{
    struct Case
    {
        PresetMapRecord written;
        const char* line; // as written
        const char* name; // as read back
        const char* bankName;
    };
    PresetMapRecord flagged = record(2003004, 11, 0.0f, 1023.0f, "Lead", "User");
    flagged.flagA = true;
    const Case cases[] = {
        {record(1001001, 3, 250.0f, 70.0f, "Pad", "Factory"),
         "1001001,3,2.500000e+02,7.000000e+01,0,0,Pad,Factory\n",
         "Pad",
         "Factory"},
        {record(1001002, 2, 12.25f, 1000.5f, "Fat Bass", "Factory"),
         "1001002,2,1.225000e+01,1.000500e+03,0,0,Fat Bass,Factory\n",
         "Fat",
         ""},
        {record(1001003, 0, 1.0f, 2.0f, "Thirty characters in this name", "Factory"),
         "1001003,0,1.000000e+00,2.000000e+00,0,0,Thirty characters in th,Factory\n",
         "Thirty",
         ""},
        {record(1001004, 5, 3.0f, 4.0f, "Abcdefghijklmnopqrstuvwxyz0123", "Bank"),
         "1001004,5,3.000000e+00,4.000000e+00,0,0,Abcdefghijklmnopqrstuvw,Bank\n",
         "Abcdefghijklmnopqrstuvw",
         "Bank"},
        {flagged, "2003004,11,0.000000e+00,1.023000e+03,1,0,Lead,User\n", "Lead", "User"},
    };
    std::vector<PresetMapRecord> written;
    CBasicScalerEngine::Coordinates coordinates;
    std::string expectedFile;
    for (const Case& c : cases)
    {
        PresetMapRecord r = c.written;
        coordinates.push_back({r.x, r.y});
        // Setting x and y to -1 shows that the writer takes positions from the coordinates, not
        // from the records.
        r.x = r.y = -1.0f; // the writer fills them from the coordinates
        written.push_back(r);
        expectedFile += c.line;
    }
    ASSERT_TRUE(writePresetCache(written, support, coordinates));
    // The writer stores the positions back into the records it was given.
    EXPECT_EQ(written[1].x, 12.25f);
    EXPECT_EQ(data.readFile(kCacheFile), expectedFile);

    std::vector<PresetMapRecord> read;
    ASSERT_TRUE(readPresetCache(read, support.getPresetCachePath(), &paths));
    ASSERT_EQ(read.size(), std::size(cases));
    for (std::size_t i = 0; i < read.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].presetId, cases[i].written.presetId);
        EXPECT_EQ(read[i].instrumentType, cases[i].written.instrumentType);
        EXPECT_EQ(read[i].x, cases[i].written.x);
        EXPECT_EQ(read[i].y, cases[i].written.y);
        EXPECT_EQ(read[i].flagA, cases[i].written.flagA);
        EXPECT_STREQ(read[i].name, cases[i].name);
        EXPECT_STREQ(read[i].bankName, cases[i].bankName);
    }
}

TEST_F(PresetCache, LastLineWithoutLineEndCounts)
{
    const auto records = readFile("1001001,1,1e2,2e2,0,0,A,B\n1001002,2,3e2,4e2,0,0,C,D");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].presetId, 1001002);
    EXPECT_STREQ(records[1].bankName, "D");
}

TEST_F(PresetCache, DamagedInputGivesItsValidRecordsOnly)
{
    const std::string good = "1001001,1,1.0e+01,2.0e+01,0,0,Good,Bank\n";
    const std::string longToken = "1001002,1,1.0,2.0,0,0," + std::string(300, 'N') + ",Bank\n";
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<PresetId> ids; // of the records read
        // A type of -1 or an x of -1 marks that field as not checked for this case.
        int type = -1;             // of the last record, when checked
        float x = -1.0f;           // of the last record, when checked
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"300-byte token cut, not overflowing", good + longToken, {1001001, 1001002}},
        {"nan", good + "1001002,1,nan,2.0,0,0,A,B\n", {1001001}},
        {"inf", good + "1001002,1,1.0,inf,0,0,A,B\n", {1001001}},
        {"x beyond float", "1001002,1,1e300,2.0,0,0,A,B\n", {}},
        {"x 1e30 clamped", "1001002,1,1e30,2.0,0,0,A,B\n", {1001002}, 1, 1023.0f},
        {"x negative clamped", "1001002,1,-5.5,2.0,0,0,A,B\n", {1001002}, 1, 0.0f},
        {"type 99", "1001002,99,1.0,2.0,0,0,A,B\n", {1001002}, 0},
        {"type -1", "1001002,-1,1.0,2.0,0,0,A,B\n", {1001002}, 0},
        {"20-digit id", "12345678901234567890,1,1.0,2.0,0,0,A,B\n" + good, {1001001}},
        {"20-digit flag", "1001002,1,1.0,2.0,99999999999999999999,0,A,B\n" + good, {1001001}},
        {"largest and smallest ints",
         "2147483647,1,1,2,0,0,A,B\n-2147483648,1,1,2,0,0,A,B\n2147483648,1,1,2,0,0,A,B\n",
         {2147483647, -2147483647 - 1}},
        {"missing text field", "1001002,1,1.0,2.0,0,0,\n" + good, {1001001}},
        {"missing fields", "1001002,1,1.0\n" + good, {1001001}},
        {"a NUL inside a line", good + std::string("1001002,1,1.0,2.0,0,0,A\0B,C\n", 28), {1001001, 1001002}},
        {"scanf's other float forms", "1001002,1,0x1p4,+2.5E1,0,0,A,B\n", {1001002}, 1, 16.0f},
        {"bytes above z separate tokens", good + "\xff\xfe{|}~" + good, {1001001, 1001001}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool opened = false;
        const auto records = readFile(c.bytes, &opened);
        EXPECT_TRUE(opened);
        std::vector<PresetId> ids;
        for (const PresetMapRecord& r : records)
        {
            ids.push_back(r.presetId);
            EXPECT_TRUE(r.x >= 0.0f && r.x <= 1023.0f && r.y >= 0.0f && r.y <= 1023.0f);
            EXPECT_TRUE(r.instrumentType >= 0 && r.instrumentType <= 11);
            // Each name read back must be terminated inside its buffer, whatever the input was.
            EXPECT_EQ(r.name[PresetMapRecord::kNameSize - 1], '\0');
        }
        EXPECT_EQ(ids, c.ids);
        if (!records.empty() && c.type >= 0)
        {
            EXPECT_EQ(records.back().instrumentType, c.type);
        }
        if (!records.empty() && c.x >= 0.0f)
        {
            EXPECT_EQ(records.back().x, c.x);
        }
    }
}

TEST_F(PresetCache, RandomBytesNeverBreakTheReader)
{
    std::mt19937 random(7);
    for (int run = 0; run < 50; ++run)
    {
        // Each run is up to 1999 random bytes. Only the rules every record must keep are checked.
        std::string bytes(static_cast<std::size_t>(random() % 2000), '\0');
        for (char& b : bytes)
            b = static_cast<char>(random());
        for (const PresetMapRecord& r : readFile(bytes))
            EXPECT_TRUE(r.x >= 0.0f && r.x <= 1023.0f && r.instrumentType >= 0 && r.instrumentType <= 11);
    }
}

TEST_F(PresetCache, MissingFileLeavesTheListUntouched)
{
    std::vector<PresetMapRecord> records{record(1, 1, 1.0f, 1.0f, "Kept", "")};
    // A missing file returns false and the list is not cleared, so it still holds what the caller
    // had.
    EXPECT_FALSE(readPresetCache(records, support.getPresetCachePath(), &paths));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].name, "Kept");
}

TEST_F(PresetCache, FailedWriteKeepsTheOldFile)
{
    data.writeFile(kCacheFile, "old cache\n");
    std::vector<PresetMapRecord> records(200, record(1001001, 1, 0.0f, 0.0f, "Name", "Bank"));
    CBasicScalerEngine::Coordinates coordinates(records.size(), {5.0f, 6.0f});
    bool written = true;
    {
        // With 200 lines the write fails inside this FileSizeLimit scope, so the old cache must
        // survive unchanged.
        tarn::test::FileSizeLimit full(1024);
        written = writePresetCache(records, support, coordinates);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(data.readFile(kCacheFile), "old cache\n");
    // The positions are kept in memory all the same.
    EXPECT_EQ(records[199].x, 5.0f);
}

TEST_F(PresetCache, EmptyListWritesAnEmptyFile)
{
    data.writeFile(kCacheFile, "old cache\n");
    std::vector<PresetMapRecord> records;
    // An empty list still succeeds and replaces the old contents with an empty file.
    EXPECT_TRUE(writePresetCache(records, support, {}));
    EXPECT_TRUE(data.exists(kCacheFile));
    EXPECT_EQ(data.readFile(kCacheFile), "");
}
