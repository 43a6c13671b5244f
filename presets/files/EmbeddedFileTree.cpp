/*
 * Checks and indexes a packed file tree in place. read validates the header, bounds the entry
 * count by the block size, then checks each index entry's byte ranges with inside and its path
 * with safePath. Entries are collected apart and handed over only when all pass, so any failure
 * leaves the output empty.
 */
#include "presets/files/EmbeddedFileTree.h"

#include <cstring>

namespace tarn {

namespace {

uint32_t readWord(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
           | (static_cast<uint32_t>(p[3]) << 24);
}

// Compares with what is left after offset instead of adding, so a huge offset plus length cannot
// wrap around 32 bits.
bool inside(uint32_t offset, uint32_t length, std::size_t size) { return offset <= size && length <= size - offset; }

// A relative path that stays below its root: no empty or ".." part, no
// leading "/", no backslash, no zero byte.
bool safePath(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos
        || path.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    // A trailing or doubled slash gives an empty part: "a/b/" and "a//b" fail, "a/b" passes.
    while (start <= path.size())
    {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

bool EmbeddedFileTree::read(const uint8_t* blob, std::size_t size, std::vector<Entry>& entries)
{
    entries.clear();
    if (blob == nullptr || size < kHeaderBytes || std::memcmp(blob, kMagic, sizeof kMagic) != 0
        || readWord(blob + 4) != kVersion)
        return false;
    const uint32_t count = readWord(blob + 8);
    // Each index entry takes 16 bytes after the 12-byte header: a 44-byte block allows at most 2.
    // This bound also keeps i * kEntryBytes inside the block.
    if (count > (size - kHeaderBytes) / kEntryBytes)
        return false;
    std::vector<Entry> found;
    found.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* index = blob + kHeaderBytes + i * kEntryBytes;
        const uint32_t pathOffset = readWord(index);
        const uint32_t pathSize = readWord(index + 4);
        const uint32_t dataOffset = readWord(index + 8);
        const uint32_t dataSize = readWord(index + 12);
        if (!inside(pathOffset, pathSize, size) || !inside(dataOffset, dataSize, size))
            return false;
        Entry entry;
        entry.path.assign(reinterpret_cast<const char*>(blob + pathOffset), pathSize);
        if (!safePath(entry.path))
            return false;
        entry.data = blob + dataOffset;
        entry.size = dataSize;
        found.push_back(std::move(entry));
    }
    entries = std::move(found);
    return true;
}

} // namespace tarn
