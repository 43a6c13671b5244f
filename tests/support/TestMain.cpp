// One main for every test executable: runs GoogleTest with JUCE's leak
// detector and singletons torn down in order at exit. Every test runs with a
// fresh, empty data folder in TARN_DATA_DIR (a test may name its own with
// TempDataFolder), so no test touches a real home folder. With --own-screen
// the process first starts an X server of its own and runs on it, so window
// tests run side by side instead of taking turns on one shared screen.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

class FreshDataFolder : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarn-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        folder = pattern;
        setenv("TARN_DATA_DIR", folder.c_str(), 1);
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (folder.empty())
            return;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        folder.clear();
    }

private:
    std::string folder;
};

// Starts an Xvfb of this process's own and points DISPLAY at it. The server
// dies with the process, however the process ends (JUCE still talks to it
// while statics are torn down after main), so a crashed test leaves no server
// behind.
void useOwnScreen()
{
    int ready[2];
    if (pipe(ready) != 0)
        return;
    const pid_t parent = getpid();
    const pid_t server = fork();
    if (server == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        // Xvfb picks a free display number and writes it to descriptor 3 once
        // it accepts clients; its chatter stays out of the test's output.
        dup2(ready[1], 3);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execlp("Xvfb",
               "Xvfb",
               "-displayfd",
               "3",
               "-screen",
               "0",
               "1280x1024x24",
               "-nolisten",
               "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    char c = 0;
    while (server > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty())
    {
        const char* shared = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "--own-screen: Xvfb did not start; the tests use DISPLAY=%s\n",
                     shared != nullptr ? shared : "(unset)");
        return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
}

bool hasArgument(int argc, char** argv, const char* wanted)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], wanted) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (hasArgument(argc, argv, "--own-screen") && !hasArgument(argc, argv, "--gtest_list_tests"))
        useOwnScreen();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDataFolder);
    return RUN_ALL_TESTS();
}
