// A folder of files packed into one block of bytes that a library carries
// (the build's packing tool writes it): a header, an index sorted by path,
// then the paths' and the files' bytes. All numbers are 32-bit
// little-endian; paths are relative, "/"-separated, without a terminator.
//
//   magic "TTRE", version, count
//   count x { path offset, path size, data offset, data size } (offsets from the start)
//   path bytes and file bytes
//
// Read in place: the entries point into the block, which must outlive them.
// Threads: stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

class EmbeddedFileTree
{
public:
    static constexpr char kMagic[4] = {'T', 'T', 'R', 'E'};
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kHeaderBytes = 12;
    static constexpr uint32_t kEntryBytes = 16;

    struct Entry
    {
        std::string path;
        const uint8_t* data = nullptr;
        std::size_t size = 0;
    };

    // The entries of `blob`, in index order; false (and `entries` empty) when
    // the block is not a whole file tree: a wrong header, a count or an offset
    // outside the block, an empty or absolute path, or a path with a ".."
    // part, a backslash or a zero byte.
    static bool read(const uint8_t* blob, std::size_t size, std::vector<Entry>& entries);
};

} // namespace tarn
