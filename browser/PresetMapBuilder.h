// Rebuilds the sound map from the whole library: the feature walk, the
// placement (classical multidimensional scaling), the cache and the
// background, behind JUCE's modal progress window ("busy...", a progress bar,
// a cancel button). The map view builds one after the user confirms, calls
// runThread, and then asks the browser to close, so the next opening reads
// the new files.
//
// A cancel is seen between presets during the walk (which then ends early
// and writes nothing) and between the later steps; the window waits for the
// worker to end instead of killing it, since a killed worker would leave the
// audio muted for good.
//
// The window needs a display: without one (tests, headless hosts) nobody
// constructs a builder and the rebuild runs through rebuild() directly,
// which takes a stop request and runs on any thread.
// Threads: construct and runThread on the message thread; run on the worker,
// which touches no component (the window's progress and status setters are
// thread-safe).
#pragma once

#include "browser/PresetFeatures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarn {

class ISoundMapSupport;

class PresetMapBuilder : public juce::ThreadWithProgressWindow
{
public:
    // The steps as the window shows them.
    enum Step
    {
        analysing,
        placing,
        drawing,
        completed,
        stepCount
    };
    struct StepText
    {
        double progress;
        const char* status;
    };
    static const StepText kSteps[stepCount];

    // Builds the window object; nothing runs yet. `support` is not owned.
    explicit PresetMapBuilder(ISoundMapSupport* support);
    ~PresetMapBuilder() override;

    void run() override;

    // The rebuild itself. `stop` is asked between presets and before each
    // later step; `enterStep` (when set) is told of each step as it starts.
    // Returns true when both files were made (or tried), false when a stop
    // ended it before. A stop during the walk leaves both files as they
    // were; a stop after the placement leaves the new cache and the old
    // background.
    static bool rebuild(ISoundMapSupport& support, const StopRequest& stop,
                        const std::function<void(Step)>& enterStep = {});

private:
    ISoundMapSupport* support;

    JUCE_DECLARE_NON_COPYABLE(PresetMapBuilder)
};

} // namespace tarn
