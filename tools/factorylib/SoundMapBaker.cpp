/*
 * Bakes the sound map for whatever data folder the process already names. A plug-in instance is
 * built with a host that answers only the version query, and the browser's map rebuild runs on it.
 * The cache the rebuild wrote is then read back from that instance's own paths, and the number of
 * records read is the result.
 */
#include "tools/factorylib/SoundMapBaker.h"

#include "plugin/host/EffectFactory.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/process/PluginUi.h"
#include "soundmap/PresetCache.h"
#include "soundmap/SoundMapRebuild.h"

#include <memory>
#include <vector>

namespace tarn::factory {

namespace {

constexpr vst::VstIntPtr kVstVersion = 2400;

// A host that answers only the version query.
vst::VstIntPtr versionOnlyHost(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*, float)
{
    // Every other opcode is answered with 0.
    return opcode == vst::audioMasterVersion ? kVstVersion : 0;
}

} // namespace

int SoundMapBaker::bake(std::string& error)
{
    // The unique_ptr destroys the instance on every return path.
    std::unique_ptr<TarnBromV> plugin(createEffectInstance(&versionOnlyHost, PluginUi{}));
    if (plugin == nullptr)
    {
        error = "cannot make a plug-in instance";
        return -1;
    }
    const SoundMapRebuild::Outcome outcome = SoundMapRebuild::run(*plugin, {});
    if (outcome != SoundMapRebuild::rebuilt)
    {
        const char* message = SoundMapRebuild::failureMessage(outcome);
        // failureMessage can give null, so a fallback text keeps the message from being empty.
        error = message != nullptr ? message : "the map rebuild stopped";
        return -1;
    }
    std::vector<PresetMapRecord> records;
    // A successful rebuild is not enough on its own: the count comes from the cache as read back.
    if (!readPresetCache(records, plugin->getPresetCachePath(), plugin->getStoragePaths()))
    {
        error = "the map cache was not written";
        return -1;
    }
    return static_cast<int>(records.size());
}

} // namespace tarn::factory
