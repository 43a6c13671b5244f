// The render tool as a user runs it from the shell: it lists the library's
// presets by path and renders the one it is given, which is heard (a
// noise hat and a pad differ), and refuses a path the library lacks.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/library/TempDataFolder.h"

namespace {

struct ToolRun
{
    int status = -1;
    std::string output;
};

ToolRun renderTool(const std::string& arguments)
{
    ToolRun run;
    const std::string command =
        std::string("\"") + TARN_RENDER_PATH + "\" --plugin \"" + TARN_INSTRUMENT_PATH + "\" " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
        run.output += buffer.data();
    run.status = pclose(pipe);
    return run;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(RenderTool, ListsThePresetsOfTheLibraryByPath)
{
    tarn::test::TempDataFolder data;
    const ToolRun run = renderTool("--list-presets");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = linesOf(run.output);
    EXPECT_GE(lines.size(), 150u);
    for (const std::string& line : lines)
    {
        const size_t first = line.find('/');
        const size_t second = line.find('/', first + 1);
        EXPECT_TRUE(first != std::string::npos && first > 0 && second != std::string::npos && second > first + 1
                    && second + 1 < line.size() && line.find('/', second + 1) == std::string::npos)
            << line;
    }
    EXPECT_NE(run.output.find("Harmony/Pads/Amber_Drift\n"), std::string::npos);
    EXPECT_NE(run.output.find("Rhythm/Percussion/Closed_Hat\n"), std::string::npos);
}

TEST(RenderTool, RendersThePresetItIsGivenAndRefusesAnUnknownOne)
{
    tarn::test::TempDataFolder data;
    const std::string folder = data.root().string();
    const ToolRun pad = renderTool("--preset Harmony/Pads/Amber_Drift --out \"" + folder + "/pad.wav\"");
    const ToolRun hat = renderTool("--preset Rhythm/Percussion/Closed_Hat --out \"" + folder + "/hat.wav\"");
    ASSERT_EQ(pad.status, 0) << pad.output;
    ASSERT_EQ(hat.status, 0) << hat.output;
    // The last line gives the peak and RMS of what was rendered.
    const std::string padLevels = linesOf(pad.output).back();
    const std::string hatLevels = linesOf(hat.output).back();
    EXPECT_EQ(padLevels.rfind("peak ", 0), 0u) << pad.output;
    EXPECT_NE(padLevels, hatLevels);

    const ToolRun unknown = renderTool("--preset Harmony/Pads/No_Such_Sound --out \"" + folder + "/none.wav\"");
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.output.find("no preset Harmony/Pads/No_Such_Sound"), std::string::npos) << unknown.output;
}
