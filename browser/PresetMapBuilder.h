// Rebuilds the sound map from the whole library: the feature walk, the
// placement (classical multidimensional scaling), the cache and the
// background, behind JUCE's progress window ("busy...", a progress bar, a
// cancel button), which shows while the caller's code returns to the host:
// no loop waits in it. The map view starts one after the user confirms and,
// when it has ended, asks the browser to close, so the next opening reads
// the new files.
//
// A cancel is seen between presets during the walk (which then ends early
// and writes nothing) and between the later steps; the window waits for the
// worker to end instead of killing it, since a killed worker would leave the
// audio muted for good.
//
// A failure ends the run where it happens and says which: an error in the
// walk or the placement, or a file that could not be written. Each file is
// replaced only when it was written whole, so what was not written keeps its
// previous version.
//
// The window needs a display (JUCE puts it on the desktop as it is made):
// without one nobody constructs a builder. start then runs the rebuild on the
// calling thread without any window, and rebuild() itself takes a stop
// request and runs on any thread.
// Threads: construct and runThread on the message thread; run on the worker,
// which touches no component (the window's progress and status setters are
// thread-safe).
#pragma once

#include "browser/PresetFeatures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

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

    // Builds the window object; nothing runs yet. `support` is not owned.
    explicit PresetMapBuilder(ISoundMapSupport* support);
    ~PresetMapBuilder() override;

    void run() override;

    // The rebuild itself. `stop` is asked between presets and before each
    // later step; `enterStep` (when set) is told of each step as it starts.
    // A stop during the walk leaves both files as they were; a stop after the
    // placement leaves the new cache and the old background. Whatever the
    // plug-in's loads or the placement raise ends the run as notComputed.
    static Outcome rebuild(ISoundMapSupport& support, const StopRequest& stop,
                           const std::function<void(Step)>& enterStep = {});

    using Done = std::function<void(Outcome)>;
    // The rebuild as the map view starts it, on the message thread. With a
    // display: behind the progress window, tied to the editor in scope
    // (PromptOwner), held by `running` while it runs; `done` runs from JUCE's
    // dispatch when the worker has ended (stopped when the user cancelled),
    // and may delete the builder. Resetting `running` first closes the window
    // and waits for the worker, and `done` never runs. Without a display: on
    // this thread without a window, `done` running before this returns.
    static void start(ISoundMapSupport& support, std::unique_ptr<PresetMapBuilder>& running, Done done);

private:
    void threadComplete(bool userPressedCancel) override;

    ISoundMapSupport* support;
    // The worker's outcome, read once the worker has ended.
    std::atomic<Outcome> outcome{stopped};
    Done done;

    JUCE_DECLARE_NON_COPYABLE(PresetMapBuilder)
};

} // namespace tarn
