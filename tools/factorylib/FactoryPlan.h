// The factory library as it goes into the folder store: banks in folder
// order, each with its sub-banks, each with its sounds and their records.
#pragma once

#include "plugin/params/PresetRecord.h"

#include <string>
#include <vector>

namespace tarn::factory {

struct FactorySound
{
    std::string name;
    std::string purpose;
    PresetRecord record{};
};

struct FactorySubBank
{
    std::string name;
    std::vector<FactorySound> sounds;
};

struct FactoryBank
{
    std::string name;
    std::vector<FactorySubBank> subBanks;
};

using FactoryPlan = std::vector<FactoryBank>;

} // namespace tarn::factory
