// The factory library's recipes, read from a folder:
//   templates.sounds            shared templates (only "template" blocks);
//   <Bank>/<SubBank>.sounds     the sounds of one sub-bank of one bank.
// A file is a list of blocks; '#' starts a comment. Block lines:
//   template <Name> [from <Parent>]
//   sound <Name> [from <Template or earlier sound of the file>]
//   purpose <text>                          (every sound says what it is for)
//   <PARAMETER_ID> <value>                  (see ParameterSpelling)
//   mod <slot 1-8> <SOURCE> <DESTINATION> <amount -1..1> | mod <slot> off
//   curve <track 1-4> <DESTINATION> <shape> [arguments] | curve <track> off
// Threads: one thread.
#pragma once

#include "tools/factorylib/SoundPatch.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tarn::factory {

class SoundBook
{
public:
    // Reads every recipe file of `folder`; false with a message on the first
    // line that cannot be read.
    bool load(const std::filesystem::path& folder, std::string& error);

    // Sub-bank files in path order.
    const std::vector<SubBankRecipes>& subBanks() const { return recipes; }

    // `sound` of `subBank` with every inherited line in place.
    bool resolve(const SoundPatch& sound, const SubBankRecipes& subBank, SoundPatch& flat, std::string& error) const;

private:
    bool readFile(const std::filesystem::path& file, bool templates, std::vector<SoundPatch>& patches,
                  std::string& error) const;
    bool resolveFrom(const SoundPatch& patch, const SubBankRecipes& subBank, int depth, SoundPatch& flat,
                     std::string& error) const;

    std::map<std::string, SoundPatch> templates;
    std::vector<SubBankRecipes> recipes;
};

} // namespace tarn::factory
