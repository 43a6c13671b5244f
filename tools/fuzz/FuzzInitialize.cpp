// libFuzzer start-up shared by every fuzz executable: without TARN_DATA_DIR
// the inputs go to a fresh folder of this process, never a real home folder.
#include <cstdlib>
#include <string>
#include <unistd.h>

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
