// The factory generator refuses a recipe whose name or purpose promises a
// wave that none of the oscillators it sounds plays, and takes one that
// keeps its word: the generator run on a one-sound recipe folder.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/library/TempDataFolder.h"

namespace {

namespace fs = std::filesystem;

struct WaveCase
{
    const char* name;
    const char* purpose;
    const char* settings; // recipe lines, each ending with a newline
    bool refused;
};

const WaveCase kWaveCases[] = {
    {"Plain_Saw", "a plain lead", "    WAVE_OSC1 square\n    WAVE_OSC2 square\n", true},
    {"Soft_Pad", "a pad of soft saws", "    WAVE_OSC1 tri\n    WAVE_OSC2 tri\n", true},
    // The saw it names is on an oscillator that is switched off.
    {"Quiet_Saw", "a lead", "    WAVE_OSC1 saw\n    ON_OSC1 off\n    WAVE_OSC2 tri\n", true},
    {"Hollow_Keys", "hollow squares for riffs", "    WAVE_OSC1 saw\n    WAVE_OSC2 sawtri\n", true},
    {"Thin_Lead", "a thin pulse lead", "    WAVE_OSC1 tri\n    WAVE_OSC2 saw\n", true},
    {"Round_Flute", "a flute of triangles", "    WAVE_OSC1 saw\n    WAVE_OSC2 square\n", true},
    // Oscillator 3 counts when it sounds.
    {"Third_Saw", "a bass", "    WAVE_OSC1 tri\n    WAVE_OSC2 tri\n    ON_OSC3 on\n    WAVE_OSC3 invsaw\n", false},
    {"Pulsing_Pad", "pulsing rounded saws", "    WAVE_OSC1 sawtri\n    WAVE_OSC2 tri\n", false},
};

// Runs the generator on a folder holding one sub-bank with the one sound;
// its exit status and what it printed.
int generate(const WaveCase& c, const fs::path& folder, std::string& output)
{
    fs::create_directories(folder / "recipes" / "Bank");
    std::ofstream(folder / "recipes" / "templates.sounds") << "template plain\n    VOLUME 0dB\n";
    std::ofstream(folder / "recipes" / "Bank" / "Leads.sounds")
        << "sound " << c.name << " from plain\n    purpose " << c.purpose << "\n"
        << c.settings;
    const std::string command = std::string("\"") + TARN_FACTORYLIB_PATH + "\" \"" + (folder / "recipes").string()
                                + "\" \"" + (folder / "out").string() + "\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
        output += buffer.data();
    return pclose(pipe);
}

} // namespace

TEST(FactoryGenerator, RefusesASoundThatDoesNotPlayTheWaveItPromises)
{
    tarn::test::TempDataFolder data;
    for (const WaveCase& c : kWaveCases)
    {
        std::string output;
        const int status = generate(c, fs::path(data.root().string()) / c.name, output);
        if (c.refused)
        {
            EXPECT_NE(status, 0) << c.name << ": " << output;
            EXPECT_NE(output.find(std::string(c.name) + " promises a"), std::string::npos) << output;
        }
        else
        {
            EXPECT_EQ(status, 0) << c.name << ": " << output;
        }
    }
}
