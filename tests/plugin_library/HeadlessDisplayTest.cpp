// Without DISPLAY, loading the plug-ins, asking for their editor and running
// its idle never loads the X library, so nothing connects to an X server
// (JUCE would otherwise fall back to display ":0"). Checked in a child run
// of this binary, which links no X library itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/hosts/PluginPaths.h"
#include "tests/support/process/ProcessResources.h"
#include "tools/testhost/LoadedPlugin.h"

namespace {

constexpr const char* kChildSwitch = "TARN_HEADLESS_CHILD";

TEST(HeadlessDisplay, ChildRun)
{
    if (std::getenv(kChildSwitch) == nullptr)
        GTEST_SKIP() << "runs as a child of NothingConnectsToAnXServer";
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr);
    ASSERT_FALSE(tarn::test::libraryMapped("libX11.so"));
    for (const tarn::test::PluginBuild& build : tarn::test::pluginBuilds())
    {
        std::string error;
        auto plugin = testhost::LoadedPlugin::load(build.path, testhost::HostConfig{}, &error);
        ASSERT_NE(plugin, nullptr) << error;
        plugin->start();
        EXPECT_FALSE(plugin->openEditor(0x200001)) << build.name;
        plugin->idleEditor();
        plugin->setParameter(0, 0.3f);
        plugin->closeEditor();
        // Checked while the plug-in lives: its shut-down would unload the library.
        EXPECT_FALSE(tarn::test::libraryMapped("libX11.so")) << build.name;
    }
}

TEST(HeadlessDisplay, NothingConnectsToAnXServer)
{
    std::array<char, 4096> self{};
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    ASSERT_GT(length, 0);
    const std::string command = std::string("env -u DISPLAY ") + kChildSwitch + "=1 '" + self.data()
                                + "' --gtest_filter=HeadlessDisplay.ChildRun 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    std::array<char, 512> chunk{};
    while (fgets(chunk.data(), static_cast<int>(chunk.size()), child) != nullptr)
        output += chunk.data();
    const int status = pclose(child);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace
