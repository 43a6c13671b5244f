// The presets of a loaded plug-in's library, as the maker's test interface
// walks them (every preset of every real bank, in library order), each with
// its bank and sub-bank names, so that a preset can be picked by the path
// "BANK/SUBBANK/NAME". Names of banks and sub-banks come from the category
// path that loading a preset writes into the state: the first preset of each
// sub-bank is loaded once while the catalogue is read.
// Threads: the caller's (the plug-in's UI thread, as for a host).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/testhost/LoadedPlugin.h"

struct CataloguedPreset
{
    int32_t id = -1; // the test interface's preset id
    std::string bank;
    std::string subBank;
    std::string name;

    // "BANK/SUBBANK/NAME".
    std::string path() const { return bank + "/" + subBank + "/" + name; }
};

class PresetCatalogue
{
public:
    // Every preset of the plug-in's library; empty when the plug-in has no
    // test interface or no preset. Leaves some preset loaded.
    static std::vector<CataloguedPreset> read(testhost::LoadedPlugin& plugin);

    // The preset of exactly this path, or null.
    static const CataloguedPreset* find(const std::vector<CataloguedPreset>& presets, const std::string& path);

    // Loads the preset through the test interface.
    static void load(testhost::LoadedPlugin& plugin, int32_t id);

private:
    static intptr_t testCall(testhost::LoadedPlugin& plugin, int code, intptr_t value, void* text = nullptr);
    // Bank and sub-bank of the loaded preset, from its category path.
    static bool loadedPlace(testhost::LoadedPlugin& plugin, std::string& bank, std::string& subBank);
};
