// A small library for the tests: Keys (Leads: L0-L4; Pads: P0-P2) and Synths
// (Bass: Sub). Every preset's VOLUME tells where it lives (see where()).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "plugin/host/TarnBromV.h"
#include "tests/support/hosts/DirectHost.h"
#include "tests/support/library/TempDataFolder.h"

namespace tarn::test {

inline float where(int bank, int subBank, int preset) { return bank * 0.5f + subBank * 0.1f + preset * 0.01f; }

inline void writeTestLibrary(const TempDataFolder& data)
{
    data.writeBank(0, "Keys", {{"Leads", {"L0", "L1", "L2", "L3", "L4"}}, {"Pads", {"P0", "P1", "P2"}}});
    data.writeBank(1, "Synths", {{"Bass", {"Sub"}}});
    const int counts[2][2] = {{5, 3}, {1, 0}};
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < counts[a][b]; ++c)
            {
                char volume[64];
                std::snprintf(volume, sizeof volume, "VOLUME %e\n", static_cast<double>(where(a, b, c)));
                data.writeFile("save/P" + std::to_string(a) + "/B" + std::to_string(b) + "/I" + std::to_string(c)
                                   + "/Parametres",
                               std::string("Nom du fichier      : x\n") + volume);
            }
}

// A plug-in object made directly over the test library in a fresh data folder.
struct PluginOnTestLibrary
{
    PluginOnTestLibrary()
    {
        writeTestLibrary(data);
        plugin = host.create();
    }

    TempDataFolder data;
    tarn::test::DirectHost host;
    std::unique_ptr<TarnBromV> plugin;
};

} // namespace tarn::test
