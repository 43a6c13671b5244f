#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarn::test {

// Fuzz entry point for the sound-map cache reader: the bytes are written as
// a cache file into the data folder named by TARN_DATA_DIR and read back;
// it aborts when a record it gives is off the map, of a type outside 0..11
// or with an unterminated name. Any out-of-bounds access shows under a
// sanitizer. Used by tools/fuzz and by a short deterministic run in the tests.
class PresetCacheFuzzTarget
{
public:
    static void run(const uint8_t* data, std::size_t size);
    static std::vector<std::string> seeds();
};

} // namespace tarn::test
