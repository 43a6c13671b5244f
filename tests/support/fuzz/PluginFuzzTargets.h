#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TarnBromV;

namespace tarn::test {

// Fuzz entry points for what the plug-in reads from outside: a text preset
// "Parametres" (read into a record, then sanitised) and a host's state chunk
// (restored into a plug-in object that then renders). Each aborts when the
// result holds a value outside its domain or the output is not finite; any
// out-of-bounds access shows under a sanitizer. Used by the libFuzzer
// executables in tools/fuzz and by a short deterministic run in the tests.
class PluginFuzzTargets
{
public:
    // The text preset is written to a file in the data folder named by
    // TARN_DATA_DIR and read through the file layer.
    static void runTextPreset(const uint8_t* data, std::size_t size);
    static void runStateChunk(TarnBromV& plugin, const uint8_t* data, std::size_t size);

    static std::vector<std::string> textPresetSeeds();
    static std::vector<std::string> stateChunkSeeds();
};

} // namespace tarn::test
