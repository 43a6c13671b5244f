#pragma once

#include "presets/library/PresetTreeListener.h"

#include <string>
#include <vector>

namespace tarn::test {

// Records the preset tree's notifications as "banks", "subBanks", "presets".
class RecordingTreeListener : public PresetTreeListener
{
public:
    void banksChanged() override { calls.push_back("banks"); }
    void subBanksChanged() override { calls.push_back("subBanks"); }
    void presetsChanged() override { calls.push_back("presets"); }

    std::vector<std::string> calls;
};

} // namespace tarn::test
