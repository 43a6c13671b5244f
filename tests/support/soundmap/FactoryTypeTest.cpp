/*
 * Names the instrument types for test entries and messages, and gives each entry the sounds of its
 * type from the fixture's library, leaving out the sub-bank made for the effect edition.
 */
#include "tests/support/soundmap/FactoryTypeTest.h"

#include <algorithm>

namespace tarn::test {

const char* const FactoryTypeTest::kInputSubBank = "Input";

const char* FactoryTypeTest::typeName(int type)
{
    // Indexed by type number in the order of FactoryLibrary::Type, so kNames[1] is "Pads"; its
    // length is fixed by kTypeCount, so a new type needs a name here.
    static const char* const kNames[FactoryLibrary::kTypeCount] = {"Unnamed",
                                                                   "Pads",
                                                                   "Basses",
                                                                   "Leads",
                                                                   "Effects",
                                                                   "Synth",
                                                                   "Brass",
                                                                   "Percussion",
                                                                   "Sequences",
                                                                   "Corvax",
                                                                   "Guitars",
                                                                   "Keyboards"};
    // Any value outside 0 to kTypeCount - 1, such as the -1 of a preset the sound map lacks, gives
    // "Unknown".
    return type >= 0 && type < FactoryLibrary::kTypeCount ? kNames[type] : "Unknown";
}

std::string FactoryTypeTest::entryName(const ::testing::TestParamInfo<int>& info) { return typeName(info.param); }

std::vector<FactoryPreset> FactoryTypeTest::instrumentSounds() const
{
    std::vector<FactoryPreset> sounds = library.presetsOfType(GetParam());
    // Exact match on the sub-bank name; erase-remove keeps the remaining sounds in catalogue
    // order.
    sounds.erase(
        std::remove_if(sounds.begin(), sounds.end(), [](const FactoryPreset& p) { return p.subBank == kInputSubBank; }),
        sounds.end());
    return sounds;
}

} // namespace tarn::test
