/*
 * Runs the rebuild steps in order and turns each way a run can end into an Outcome, with a message
 * for the failures. run checks the stop request before every step through begin, which also
 * reports the step it enters. placeAnew repeats only the walk, the placement and the cache, with
 * no stop and no step reports. Both keep their records, features and coordinates local, so nothing
 * of a failed run outlives it.
 */
#include "soundmap/SoundMapRebuild.h"

#include "soundmap/CMDSScalerEngine.h"
#include "soundmap/MapBackground.h"
#include "soundmap/PresetCache.h"

#include <exception>
#include <memory>

namespace tarn {

const char* SoundMapRebuild::failureMessage(Outcome result)
{
    switch (result)
    {
    case notComputed: return "The preset map could not be computed. The previous map is kept.";
    case cacheNotWritten: return "The preset map could not be written. The previous map is kept.";
    case backgroundNotWritten:
        return "The map background could not be written. The presets are placed anew; the previous background is "
               "kept.";
    case rebuilt:
    case stopped: break;
    }
    return nullptr;
}

SoundMapRebuild::Outcome SoundMapRebuild::run(ISoundMapSupport& support, const StopRequest& stop,
                                              const std::function<void(Step)>& enterStep)
{
    // An empty stop function means the run is never stopped.
    const auto stopAsked = [&stop] { return stop && stop(); };
    const auto begin = [&](Step step) {
        if (stopAsked())
            return false;
        if (enterStep)
            enterStep(step);
        return true;
    };

    // Set once the cache is on disk, so the catch below can tell a failure before it (notComputed)
    // from one while drawing the background (backgroundNotWritten).
    bool cacheWritten = false;
    try
    {
        std::vector<PresetMapRecord> records;
        FeatureVectors features;
        CBasicScalerEngine::Coordinates coordinates;
        CMDSScalerEngine engine;

        if (!begin(analysing) || !buildPresetFeatures(records, support, features, stop))
            return stopped;
        if (!begin(placing))
            return stopped;
        engine.run(coordinates, features);
        // The features are no longer needed: give their memory back before the
        // background's accumulator is made.
        FeatureVectors().swap(features);
        if (!writePresetCache(records, support, coordinates))
            return cacheNotWritten;
        cacheWritten = true;
        if (!begin(drawing))
            return stopped;
        // A false from the background writer counts as stopped only when the stop request answers
        // true at this point; otherwise the write failed.
        if (!saveMapBackground(records, support, stop))
            return stopAsked() ? stopped : backgroundNotWritten;
        // Its result is ignored: a stop asked here skips the completed report, but the run still
        // counts as rebuilt because both files are written.
        begin(completed);
        return rebuilt;
    }
    catch (...)
    {
        // A preset the plug-in could not load, or memory for the placement or
        // the background: nothing of it may leave the worker thread.
        return cacheWritten ? backgroundNotWritten : notComputed;
    }
}

SoundMapRebuild::Outcome SoundMapRebuild::placeAnew(ISoundMapSupport& support)
{
    try
    {
        std::vector<PresetMapRecord> records;
        FeatureVectors features;
        CBasicScalerEngine::Coordinates coordinates;
        if (!buildPresetFeatures(records, support, features))
            return notComputed;
        auto engine = std::make_unique<CMDSScalerEngine>();
        engine->run(coordinates, features);
        return writePresetCache(records, support, coordinates) ? rebuilt : cacheNotWritten;
    }
    catch (const std::exception&)
    {
        return notComputed;
    }
}

} // namespace tarn
