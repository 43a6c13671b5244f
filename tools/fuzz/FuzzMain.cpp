// libFuzzer entry for one reader, chosen at compile time. Run as
//   TARN_DATA_DIR=/tmp/fuzz fuzz_bankFile -runs=100000
#include "tests/support/fuzz/FuzzTargets.h"

using tarn::test::FuzzTargets;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzTargets::run(FuzzTargets::TARN_FUZZ_TARGET, data, size);
    return 0;
}
