// The plug-in's base for the sound map: the sound-map support joined to the
// library side of the plug-in, which owns the StoragePaths record. It answers
// the two sound-map file paths and hands out that record.
// Threads: any non-audio thread; nothing here changes state.
#pragma once

#include "plugin/SoundMapSupportImpl.h"

#include <string>

namespace tarn {

class VstInstInterfaceWithSoundMap : public SoundMapSupportImpl
{
public:
    static const char* const kPresetCacheFile;
    static const char* const kMapBackgroundFile;

    // "save/presetCache.dat", relative to the file layer's root folder.
    std::string getPresetCachePath() override;
    // "save/mapBackground.png", or with `absolute` the same below the data
    // folder; empty when no data folder can be named.
    std::string getMapBackgroundPath(bool absolute) override;

    // The same paths for a given record.
    static std::string presetCachePathFor(const StoragePaths& paths);
    static std::string mapBackgroundPathFor(const StoragePaths& paths, bool absolute);
};

} // namespace tarn
