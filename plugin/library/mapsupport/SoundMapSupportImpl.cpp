#include "plugin/library/mapsupport/SoundMapSupportImpl.h"

#include <cmath>

namespace tarn {

namespace {

struct CategoryRow
{
    int instrumentClass;
    const char* subBankNames[7]; // null-terminated
};

// Sub-bank names of the factory library and the instrument class each one
// stands for on the sound map.
const CategoryRow kCategoryTable[] = {
    {1, {"Pads"}},
    {2, {"Bass", "Basses", "Basses2", "PX_Basses"}},
    {3, {"Leads", "PX_Leads"}},
    {4, {"Effects", "EFX", "SFX"}},
    {5, {"Synth", "FM"}},
    {6, {"Brass", "Brasses", "WoodWind", "WoodWinds", "Horns", "PX_Horns"}},
    {7, {"Percussion", "Percussions", "Percussive", "Percussives"}},
    {8, {"Arpeggio", "PX_Arpeggio", "Sequenced", "Sequences", "Sequences_arp"}},
    {9, {"Corvax"}},
    {10, {"Guitar", "Guitars"}},
    {11, {"Keyboards", "Organ", "PX_Keyboards"}},
};

} // namespace

SoundMapSupportImpl::SoundMapSupportImpl()
{
    for (const CategoryRow& row : kCategoryTable)
        for (const char* name : row.subBankNames)
            if (name != nullptr)
                categories[name] = row.instrumentClass;
}

SoundMapSupportImpl::~SoundMapSupportImpl() = default;

void SoundMapSupportImpl::appendFeatureVector(std::vector<float>& features, const PresetRecord& record)
{
    // Keys ascend; a walk that does not move forward ends here.
    for (int key = getNextParameter(-1), previous = -1; key > previous; previous = key, key = getNextParameter(key))
    {
        const float feature = getParameterValue(key, record) * getParameterWeight(key);
        features.push_back(std::isfinite(feature) ? feature : 0.0f);
    }
}

int SoundMapSupportImpl::categoryOf(const std::string& subBankName) const
{
    const auto it = categories.find(subBankName);
    return it != categories.end() ? it->second : kUnknownCategory;
}

} // namespace tarn
