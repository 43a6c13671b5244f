// The plug-in's base for the sound map: the plug-in interface base (preset
// navigation, MIDI learn, autoload) joined to the sound-map support. It
// answers the two sound-map file paths and hands out the interface's
// StoragePaths record for making file-layer objects.
// Threads: any non-audio thread; nothing here changes state.
#pragma once

#include "plugin/library/VstInstInterface.h"
#include "plugin/library/mapsupport/SoundMapSupportImpl.h"

#include <string>

namespace tarn {

class VstInstInterfaceWithSoundMap : public VstInstInterface, public SoundMapSupportImpl
{
public:
    explicit VstInstInterfaceWithSoundMap(const PluginUi& ui) : VstInstInterface(ui) {}

    // The record of the preset interface.
    StoragePaths* getStoragePaths() override { return VstInstInterface::getStoragePaths(); }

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
