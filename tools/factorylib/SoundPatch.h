// One recipe of the factory library as written: a sound or a template, its
// settings by parameter identifier (values as spelled), its modulation
// routes by matrix slot and its motion curves by track. A child patch names
// its parent with "from"; its lines replace the parent's.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tarn::factory {

// Where a line was written, for messages.
struct Origin
{
    std::string file;
    int line = 0;

    std::string where() const { return file + ":" + std::to_string(line); }
};

struct Setting
{
    std::string value;
    Origin origin;
};

// "mod <slot> <source> <destination> <amount>", or "mod <slot> off".
struct ModRoute
{
    bool cleared = false;
    std::string source;
    std::string destination;
    std::string amount;
    Origin origin;
};

// "curve <track> <destination> <shape> [arguments]", or "curve <track> off".
struct MotionCurveLine
{
    bool cleared = false;
    std::string destination;
    std::string shape;
    std::vector<std::string> arguments;
    Origin origin;
};

struct SoundPatch
{
    std::string name;
    std::string parent;
    std::string purpose;
    Origin origin;
    std::map<std::string, Setting> settings;
    std::map<int, ModRoute> routes;
    std::map<int, MotionCurveLine> curves;
};

// The sounds of one sub-bank file, in the order written.
struct SubBankRecipes
{
    std::string bank;
    std::string subBank;
    std::vector<SoundPatch> sounds;
};

} // namespace tarn::factory
