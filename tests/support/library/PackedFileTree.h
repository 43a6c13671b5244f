// A packed file tree (EmbeddedFileTree) made by the build's packing tool
// from files a test names: what a plug-in library embeds, in small.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tarn::test {

class PackedFileTree
{
public:
    // `files`: relative path ("save/P0/NomPreset") to content. Fails the
    // calling test when the tool fails; the tree is then empty.
    explicit PackedFileTree(const std::map<std::string, std::string>& files);

    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(bytes.data()); }
    std::size_t size() const { return bytes.size(); }

private:
    std::string bytes;
};

} // namespace tarn::test
