#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarn {
class CCPFileIO;
class StoragePaths;
} // namespace tarn

namespace tarn::test {

// Fuzz entry points for the readers of untrusted bytes: the token reader,
// the chunk stream, bank files and the name index. Each writes the bytes to
// a file in the data folder named by TARN_DATA_DIR and reads it through the
// file layer; any out-of-bounds access shows under a sanitizer. Used by the
// libFuzzer executables in tools/fuzz and by a short deterministic run in
// the tests.
class FuzzTargets
{
public:
    enum Target
    {
        tokenReader,
        chunkStream,
        bankFile,
        nameIndex
    };

    static void run(Target target, const uint8_t* data, std::size_t size);
    // Valid inputs to start mutating from.
    static std::vector<std::string> seeds(Target target);

    // Writes the bytes to `fileName` in the data folder and opens it again
    // with `readMode`; aborts when the file layer fails.
    static std::unique_ptr<CCPFileIO> writeAndReopen(const StoragePaths& paths, const char* fileName,
                                                     const char* readMode, const uint8_t* data, std::size_t size);
};

} // namespace tarn::test
