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
// The window needs a display (JUCE puts it on the desktop as it is made):
// without one nobody constructs a builder. runWithProgressWindow then runs
// the rebuild on the calling thread without any window, and rebuild() itself
// takes a stop request and runs on any thread.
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

    // The rebuild as the map view starts it, on the message thread: behind
    // the modal progress window when a display is there (false when the user
    // cancelled), else without a window on this thread (always true).
    static bool runWithProgressWindow(ISoundMapSupport& support);

private:
    ISoundMapSupport* support;

    JUCE_DECLARE_NON_COPYABLE(PresetMapBuilder)
};

} // namespace tarn
