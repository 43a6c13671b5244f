// The two built plug-in libraries, for tests that load them through the test host.
#pragma once

#include <string>
#include <vector>

namespace tarn::test {

struct PluginBuild
{
    const char* name; // for test names
    std::string path;
    bool isEffect;
};

inline std::vector<PluginBuild> pluginBuilds()
{
    return {{"instrument", TARN_INSTRUMENT_PATH, false}, {"effect", TARN_EFFECT_PATH, true}};
}

} // namespace tarn::test
