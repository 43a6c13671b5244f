/*
 * Writes the given files into a fresh temporary folder, runs the build's packing tool on it and
 * keeps the packed blob as bytes, then removes the folder.
 */
#include "tests/support/library/PackedFileTree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace tarn::test {

PackedFileTree::PackedFileTree(const std::map<std::string, std::string>& files)
{
    // The process id and a per-process counter keep folders apart between test processes running
    // at once and between trees made in one process.
    static int made = 0;
    const fs::path folder =
        fs::temp_directory_path() / ("tarn-tree-" + std::to_string(getpid()) + "-" + std::to_string(++made));
    fs::remove_all(folder);
    for (const auto& [path, content] : files)
    {
        const fs::path file = folder / "tree" / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    // Created even when `files` is empty, so the tool always gets an existing input folder.
    fs::create_directories(folder / "tree");
    const std::string command = std::string("'") + TARN_BITMAPPACK_PATH + "' --tree '" + (folder / "tree").string()
                                + "' '" + (folder / "tree.blob").string() + "' '" + (folder / "tree.c").string()
                                + "' tarn_test_tree";
    // A failing tool only records a test failure, and reading the missing blob below then leaves
    // bytes empty.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(folder / "tree.blob", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    fs::remove_all(folder);
}

} // namespace tarn::test
