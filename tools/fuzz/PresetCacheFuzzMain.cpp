// libFuzzer entry for the sound map's cache reader. Run as
//   TARN_DATA_DIR=/tmp/fuzz fuzz_presetCache -runs=100000
#include "tests/support/soundmap/PresetCacheFuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tarn::test::PresetCacheFuzzTarget::run(data, size);
    return 0;
}
