#pragma once

#include "plugin/library/mapsupport/PresetId.h"
#include "plugin/params/PresetRecord.h"

#include <string>
#include <vector>

namespace tarn {
class ISoundMapSupport;
}

namespace tarn::test {

// Walks a sound-map interface the way the sound-map builder does: raises the
// process lock, visits every preset id from the first until the walk ends,
// loads each one and reads back its category, record features and names,
// then lowers the lock (also when an exception passes).
class SoundMapWalker
{
public:
    struct Entry
    {
        PresetId id;
        int category;
        std::string presetName; // first 24 characters
        std::string bankName;   // first 24 characters
        std::vector<float> features;
        std::vector<float> secondFeatures;
        bool lockRaisedDuringLoad;
        PresetRecord record;
    };

    // `limit` stops a walk that would never end.
    static std::vector<Entry> walk(ISoundMapSupport& support, int limit = 100000);
};

} // namespace tarn::test
