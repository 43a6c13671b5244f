// The build's packing step: picture names become ids in a sorted index, each
// picture is cut into bands that decode to its rows, and anything that is no
// picture (by name or by content) fails the build; a folder tree packs by
// relative path (the factory library), under the symbols it is given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vstgui/bitmaps/BitmapBlobFormat.h"
#include "presets/files/EmbeddedFileTree.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/vstgui/StripPicture.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary folder with an empty bitmaps subfolder, runs the packer at
// TARN_BITMAPPACK_PATH on it through the shell and reads back out.blob and out.c.
class BitmapPack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pid and test name keep concurrent runs and tests apart; remove_all clears what an
        // aborted earlier run left.
        folder = fs::temp_directory_path()
                 / ("tarn-pack-" + std::to_string(getpid()) + "-"
                    + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "bitmaps");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Overwrites any file of that name, so a loop can reuse one name.
    void write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder / "bitmaps" / name, std::ios::binary) << bytes;
    }
    void writePicture(const std::string& name, const juce::Image& picture)
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream(picture, png);
        write(name, std::string(static_cast<const char*>(png.getData()), png.getDataSize()));
    }
    // With --tree the folder is packed as files by relative path under symbol; paths are
    // single-quoted for the shell and stderr is discarded, so only the exit status tells failure.
    int packTree(const std::string& symbol)
    {
        const std::string command = std::string("'") + TARN_BITMAPPACK_PATH + "' --tree '"
                                    + (folder / "bitmaps").string() + "' '" + (folder / "out.blob").string() + "' '"
                                    + (folder / "out.c").string() + "' '" + symbol + "' 2>/dev/null";
        return std::system(command.c_str());
    }
    std::string source() const
    {
        std::ifstream in(folder / "out.c");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int pack()
    {
        const std::string command = std::string("'") + TARN_BITMAPPACK_PATH + "' '" + (folder / "bitmaps").string()
                                    + "' '" + (folder / "out.blob").string() + "' '" + (folder / "out.c").string()
                                    + "' 2>/dev/null";
        return std::system(command.c_str());
    }
    std::string blob() const
    {
        std::ifstream in(folder / "out.blob", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Reads a little-endian 32-bit value at byte offset at.
    static uint32_t word(const std::string& bytes, size_t at)
    {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
        return value;
    }

    fs::path folder;
};

TEST_F(BitmapPack, PacksPicturesSortedByIdInBandsThatDecodeToTheirRows)
{
    using F = VSTGUI::BitmapBlobFormat;
    // A narrow film strip (several bands of many rows, the last shorter), a
    // picture of one band, and a wide one (three rows a band).
    struct Case
    {
        int id;
        int width;
        int frameHeight;
        std::vector<uint32_t> frames;
    };
    // Written in unsorted order; the first is 900 rows a frame times three frames, a 2700-row
    // strip.
    const std::vector<Case> cases = {
        {65535, 20, 900, {0x102030, 0x405060, 0x708090}}, {7, 3, 2, {0xff0000}}, {1000, 5000, 2, {0x00ff00, 0x0000ff}}};
    for (const Case& c : cases)
        writePicture(std::to_string(c.id) + ".png", tarn::test::stripPicture(c.width, c.frameHeight, c.frames));
    ASSERT_EQ(pack(), 0);
    const std::string b = blob();
    ASSERT_EQ(b.compare(0, 4, std::string(F::kMagic, 4)), 0);
    ASSERT_EQ(word(b, 4), F::kVersion);
    // The entry count follows the magic and the version.
    ASSERT_EQ(word(b, 8), 3u);
    // Band records start after the header and the three entries.
    const uint32_t bandTable = F::kHeaderBytes + 3 * F::kEntryBytes;
    // Entries must come sorted by id: 7, 1000, 65535.
    const std::vector<Case> sorted = {cases[1], cases[2], cases[0]};
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        const Case& c = sorted[i];
        const size_t entry = F::kHeaderBytes + i * F::kEntryBytes;
        const uint32_t height = static_cast<uint32_t>(c.frameHeight * static_cast<int>(c.frames.size()));
        EXPECT_EQ(word(b, entry), static_cast<uint32_t>(c.id));
        EXPECT_EQ(word(b, entry + 4), static_cast<uint32_t>(c.width));
        EXPECT_EQ(word(b, entry + 8), height);
        // At 16 the rows per band, which depend only on width; at 20 the index of the picture's
        // first band record.
        const uint32_t rows = word(b, entry + 16);
        EXPECT_EQ(rows, F::bandRowsFor(static_cast<uint32_t>(c.width)));
        const uint32_t first = word(b, entry + 20);
        // Every band is a PNG of its rows; put back together they are the picture.
        juce::Image whole(juce::Image::RGB, c.width, static_cast<int>(height), true);
        for (uint32_t band = 0; band < F::bandsFor(height, rows); ++band)
        {
            // Each band record holds the offset of its PNG within the blob, then its size.
            const size_t at = bandTable + (first + band) * F::kBandEntryBytes;
            const juce::Image part = juce::ImageFileFormat::loadFrom(b.data() + word(b, at), word(b, at + 4));
            ASSERT_TRUE(part.isValid()) << c.id << " band " << band;
            // Every band is full but the last: 10 rows at 4 a band would give 4, 4 and 2.
            EXPECT_EQ(part.getHeight(), static_cast<int>(std::min(rows, height - band * rows)));
            juce::Graphics(whole).drawImageAt(part, 0, static_cast<int>(band * rows));
        }
        // Each frame's rectangle must be wholly its colour, width times frameHeight pixels.
        for (size_t k = 0; k < c.frames.size(); ++k)
            EXPECT_EQ(tarn::test::ImageProbe::count(
                          whole,
                          {0, static_cast<int>(k) * c.frameHeight, c.width, static_cast<int>(k + 1) * c.frameHeight},
                          c.frames[k]),
                      c.width * c.frameHeight)
                << c.id << " frame " << k;
    }
    std::ifstream source(folder / "out.c");
    const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    // The generated source embeds the blob with an .incbin directive.
    EXPECT_NE(text.find(".incbin"), std::string::npos);
}

TEST_F(BitmapPack, AnEmptyFolderGivesAnEmptyIndex)
{
    ASSERT_EQ(pack(), 0);
    // The header's count word is zero.
    EXPECT_EQ(word(blob(), 8), 0u);
}

TEST_F(BitmapPack, FilesThatAreNoUsablePictureFailTheBuild)
{
    // Plain text, and a PNG signature with nothing after it.
    for (const std::string& bytes : {std::string("not a png"), std::string("\x89PNG\r\n\x1a\n")})
    {
        write("7.png", bytes);
        EXPECT_NE(pack(), 0);
    }
    // A valid PNG one pixel wider than kMaxSide.
    writePicture("7.png", tarn::test::stripPicture(static_cast<int>(VSTGUI::BitmapBlobFormat::kMaxSide) + 1, 1, {0}));
    EXPECT_NE(pack(), 0) << "wider than the largest side";
}

TEST_F(BitmapPack, BadOrDuplicateNamesFailTheBuild)
{
    // Ids 0 and 65536 lie outside what the first test accepts, up to 65535; 7.png and 007.png name
    // the same id.
    for (const std::vector<std::string>& names : {std::vector<std::string>{"0.png"},
                                                  {"65536.png"},
                                                  {"12a.png"},
                                                  {"7.PNG"},
                                                  {"notes.txt"},
                                                  {".png"},
                                                  {"7.png", "007.png"},
                                                  {"-3.png"}})
    {
        // Each case starts from an empty folder so files of an earlier case do not decide the
        // result.
        fs::remove_all(folder / "bitmaps");
        fs::create_directories(folder / "bitmaps");
        for (const std::string& name : names)
            write(name, "x");
        EXPECT_NE(pack(), 0) << names.back();
    }
}

TEST_F(BitmapPack, PacksAFolderTreeByRelativePath)
{
    write("b", "second");
    fs::create_directories(folder / "bitmaps" / "a" / "c");
    write("a/c/d", "first");
    write("a/e", "");
    ASSERT_EQ(packTree("tarn_test_tree"), 0);
    const std::string bytes = blob();
    std::vector<tarn::EmbeddedFileTree::Entry> entries;
    // The tree blob is read back with EmbeddedFileTree::read.
    ASSERT_TRUE(tarn::EmbeddedFileTree::read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), entries));
    std::vector<std::pair<std::string, std::string>> read;
    for (const auto& e : entries)
        read.emplace_back(e.path, std::string(reinterpret_cast<const char*>(e.data), e.size));
    // Entries come sorted by path with slash separators, and an empty file keeps its entry.
    EXPECT_EQ(read,
              (std::vector<std::pair<std::string, std::string>>{{"a/c/d", "first"}, {"a/e", ""}, {"b", "second"}}));
    // The source must define begin, end and digest symbols named after the one given.
    for (const char* symbol : {"tarn_test_tree_begin", "tarn_test_tree_end", "tarn_test_tree_digest", ".incbin"})
        EXPECT_NE(source().find(symbol), std::string::npos) << symbol;
    // A symbol with spaces is no valid name and must fail.
    EXPECT_NE(packTree("not a symbol"), 0);
}

} // namespace
