// Rebuilds the sound map from the whole library, with no window: the feature
// walk, the placement (classical multidimensional scaling), the cache and the
// background. The browser's progress window (PresetMapBuilder) runs it on its
// worker; the factory-library generator runs it on its own thread.
//
// A stop request is seen between presets during the walk (which then ends
// early and writes nothing) and between the later steps.
//
// A failure ends the run where it happens and says which: an error in the
// walk or the placement, or a file that could not be written. Each file is
// replaced only when it was written whole, so what was not written keeps its
// previous version.
// Threads: any thread but the audio thread; it touches no component.
#pragma once

#include "soundmap/PresetFeatures.h"

#include <functional>

namespace tarn {

class ISoundMapSupport;

class SoundMapRebuild
{
public:
    // The steps, in the order they run.
    enum Step
    {
        analysing,
        placing,
        drawing,
        completed,
        stepCount
    };

    // How a rebuild ended.
    enum Outcome
    {
        rebuilt,              // both files written
        stopped,              // a stop request ended it
        notComputed,          // the walk or the placement failed: both files as they were
        cacheNotWritten,      // both files as they were
        backgroundNotWritten, // the new cache, the previous background
    };
    // What the user is told of a failed rebuild; null for rebuilt and stopped.
    static const char* failureMessage(Outcome outcome);

    // The rebuild itself. `stop` is asked between presets and before each
    // later step; `enterStep` (when set) is told of each step as it starts.
    // A stop during the walk leaves both files as they were; a stop after the
    // placement leaves the new cache and the old background. Whatever the
    // plug-in's loads or the placement raise ends the run as notComputed.
    static Outcome run(ISoundMapSupport& support, const StopRequest& stop,
                       const std::function<void(Step)>& enterStep = {});

    // The walk and the placement again, on the calling thread and without a
    // stop, writing the cache only (the background stays as it was): rebuilt,
    // notComputed or cacheNotWritten.
    static Outcome placeAnew(ISoundMapSupport& support);
};

} // namespace tarn
