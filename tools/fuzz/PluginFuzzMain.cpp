// libFuzzer entry for what the plug-in reads from outside: a text preset or
// a host's state chunk, chosen at compile time. Run as
//   TARN_DATA_DIR=/tmp/fuzz fuzz_textPreset -runs=100000
#include "plugin/host/TarnBromV.h"
#include "plugin/process/PluginUi.h"
#include "tests/support/fuzz/PluginFuzzTargets.h"

using tarn::test::PluginFuzzTargets;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#if TARN_FUZZ_STATE_CHUNK
    // One plug-in object for the whole run (never destroyed: the process ends).
    static TarnBromV* plugin = new TarnBromV(nullptr, PluginUi{});
    PluginFuzzTargets::runStateChunk(*plugin, data, size);
#else
    PluginFuzzTargets::runTextPreset(data, size);
#endif
    return 0;
}
