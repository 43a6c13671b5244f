// Special files among the bank files of the autoload folder, met by the built
// plug-in in the test host: a link to /dev/zero (reads for ever), a FIFO
// (blocks in open) and a file larger than any bank. The instance is created in
// a child process, so a creation that never returns fails the test instead of
// hanging it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "plugin/library/autoload/BankAutoLoader.h"
#include "tests/support/hosts/PluginPaths.h"
#include "tests/support/hosts/TestLibrary.h"
#include "tests/support/library/ChunkBytes.h"
#include "tools/testhost/LoadedPlugin.h"

using tarn::test::chunk;
using tarn::test::TempDataFolder;

namespace {

// A bank file holding bank `name` with one sub-bank and one preset.
std::string bankFile(const std::string& name)
{
    return chunk("TARN", "0000") + chunk("BANK", name) + chunk("NBSB", "01") + chunk("SBNK", "Strings")
           + chunk("NBPR", "01") + chunk("PRST", "Violin") + chunk("NBPA", "01") + chunk("PARA", "VOLUME")
           + chunk("PARV", "3.300000e-01");
}

// Creates an instance of the instrument in a child process and destroys it;
// the child's exit status, or -1 when it has not returned after `limit`.
int createInstanceInChild(std::chrono::seconds limit)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        std::string error;
        auto plugin = testhost::LoadedPlugin::load(TARN_INSTRUMENT_PATH, testhost::HostConfig(), &error);
        const bool created = plugin != nullptr;
        plugin.reset();
        ::_exit(created ? 0 : 3);
    }
    if (child < 0)
        return -2;
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > end)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

TEST(AutoloadSpecialFiles, InstanceCreationReturnsAndTheBankFileBesideThemImports)
{
    TempDataFolder data;
    tarn::test::writeTestLibrary(data);
    data.writeFile("autoload/Good.tarnbank", bankFile("Dropped"));
    ASSERT_EQ(::symlink("/dev/zero", data.path("autoload/Zero.tarnbank").c_str()), 0);
    ASSERT_EQ(::mkfifo(data.path("autoload/Pipe.tarnbank").c_str(), 0600), 0);
    // Larger than any bank file can be, and sparse: it costs no disk.
    const int huge = ::open(data.path("autoload/Huge.tarnbank").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(huge, 0);
    ASSERT_EQ(::ftruncate(huge, tarn::BankAutoLoader::kMaxBankFileBytes + 1), 0);
    ::close(huge);

    // A generous guard: creation takes well under a second here.
    EXPECT_EQ(createInstanceInChild(std::chrono::seconds(60)), 0) << "-1: instance creation did not return";

    // Keys, Synths and the imported bank, in name order; nothing from the others.
    EXPECT_EQ(data.readFile("save/P0/NomPreset"), "Dropped");
    EXPECT_EQ(data.readFile("save/P0/B0/I0/NomInstrument"), "Violin");
    EXPECT_EQ(data.readFile("save/P2/NomPreset"), "Synths");
    EXPECT_FALSE(data.exists("save/P3"));
    struct stat pipe = {};
    ASSERT_EQ(::lstat(data.path("autoload/Pipe.tarnbank").c_str(), &pipe), 0);
    EXPECT_TRUE(S_ISFIFO(pipe.st_mode));

    // The next instance skips them all again.
    EXPECT_EQ(createInstanceInChild(std::chrono::seconds(60)), 0);
    EXPECT_FALSE(data.exists("save/P3"));
}
