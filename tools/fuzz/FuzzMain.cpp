// libFuzzer entry for one reader, chosen at compile time. Run as
//   TARN_DATA_DIR=/tmp/fuzz fuzz_bankFile -runs=100000
#include "tests/support/FuzzTargets.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

using tarn::test::FuzzTargets;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (std::getenv("TARN_DATA_DIR") == nullptr)
    {
        static std::string folder = "/tmp/tarn-fuzz-" + std::to_string(::getpid());
        std::system(("mkdir -p '" + folder + "'").c_str());
        ::setenv("TARN_DATA_DIR", folder.c_str(), 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzTargets::run(FuzzTargets::TARN_FUZZ_TARGET, data, size);
    return 0;
}
