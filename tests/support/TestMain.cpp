// One main for every test executable: runs GoogleTest with JUCE's leak
// detector and singletons torn down in order at exit. Every test runs with a
// fresh, empty data folder in TARN_DATA_DIR (a test may name its own with
// TempDataFolder), so no test touches a real home folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDataFolder);
    return RUN_ALL_TESTS();
}
