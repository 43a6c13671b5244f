// The build's packing step: picture names become ids in a sorted index,
// anything that is no picture name fails the build; a folder tree packs by
// relative path (the factory library), under the symbols it is given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vstgui/BitmapBlobFormat.h"
#include "presets/storage/EmbeddedFileTree.h"

namespace fs = std::filesystem;

namespace {

class BitmapPack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path()
                 / ("tarn-pack-" + std::to_string(getpid()) + "-"
                    + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "bitmaps");
    }
    void TearDown() override { fs::remove_all(folder); }

    void write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder / "bitmaps" / name, std::ios::binary) << bytes;
    }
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
    static uint32_t word(const std::string& bytes, size_t at)
    {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
        return value;
    }

    fs::path folder;
};

TEST_F(BitmapPack, PacksPicturesSortedById)
{
    write("65535.png", "last");
    write("7.png", "seven");
    write("1000.png", "thousand");
    ASSERT_EQ(pack(), 0);
    const std::string b = blob();
    using F = VSTGUI::BitmapBlobFormat;
    ASSERT_EQ(b.compare(0, 4, std::string(F::kMagic, 4)), 0);
    ASSERT_EQ(word(b, 4), F::kVersion);
    ASSERT_EQ(word(b, 8), 3u);
    const std::vector<std::pair<uint32_t, std::string>> expected = {{7, "seven"}, {1000, "thousand"}, {65535, "last"}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const size_t entry = F::kHeaderBytes + i * F::kEntryBytes;
        EXPECT_EQ(word(b, entry), expected[i].first);
        EXPECT_EQ(b.substr(word(b, entry + 4), word(b, entry + 8)), expected[i].second);
    }
    std::ifstream source(folder / "out.c");
    const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(".incbin"), std::string::npos);
}

TEST_F(BitmapPack, AnEmptyFolderGivesAnEmptyIndex)
{
    ASSERT_EQ(pack(), 0);
    EXPECT_EQ(word(blob(), 8), 0u);
}

TEST_F(BitmapPack, BadOrDuplicateNamesFailTheBuild)
{
    for (const std::vector<std::string>& names : {std::vector<std::string>{"0.png"},
                                                  {"65536.png"},
                                                  {"12a.png"},
                                                  {"7.PNG"},
                                                  {"notes.txt"},
                                                  {".png"},
                                                  {"7.png", "007.png"},
                                                  {"-3.png"}})
    {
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
    ASSERT_TRUE(tarn::EmbeddedFileTree::read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), entries));
    std::vector<std::pair<std::string, std::string>> read;
    for (const auto& e : entries)
        read.emplace_back(e.path, std::string(reinterpret_cast<const char*>(e.data), e.size));
    EXPECT_EQ(read,
              (std::vector<std::pair<std::string, std::string>>{{"a/c/d", "first"}, {"a/e", ""}, {"b", "second"}}));
    for (const char* symbol : {"tarn_test_tree_begin", "tarn_test_tree_end", "tarn_test_tree_digest", ".incbin"})
        EXPECT_NE(source().find(symbol), std::string::npos) << symbol;
    EXPECT_NE(packTree("not a symbol"), 0);
}

} // namespace
