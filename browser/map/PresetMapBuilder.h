// The sound-map rebuild behind JUCE's progress window ("busy...", a progress
// bar, a cancel button), which shows while the caller's code returns to the
// host: no loop waits in it. The worker runs the headless rebuild
// (SoundMapRebuild) and shows its steps. The map view starts one after the
// user confirms and, when it has ended, asks the browser to close, so the
// next opening reads the new files.
//
// A cancel is a stop request to the rebuild; the window waits for the worker
// to end instead of killing it, since a killed worker would leave the audio
// muted for good.
//
// The window needs a display (JUCE puts it on the desktop as it is made):
// without one nobody constructs a builder, and start runs the rebuild on the
// calling thread without any window.
// Threads: construct and runThread on the message thread; run on the worker,
// which touches no component (the window's progress and status setters are
// thread-safe).
#pragma once

#include "soundmap/SoundMapRebuild.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tarn {

class ISoundMapSupport;

class PresetMapBuilder : public juce::ThreadWithProgressWindow
{
public:
    // The rebuild's steps as the window shows them.
    struct StepText
    {
        double progress;
        const char* status;
    };
    static const StepText kSteps[SoundMapRebuild::stepCount];

    // Builds the window object; nothing runs yet. `support` is not owned.
    explicit PresetMapBuilder(ISoundMapSupport* support);
    ~PresetMapBuilder() override;

    void run() override;

    using Done = std::function<void(SoundMapRebuild::Outcome)>;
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
    std::atomic<SoundMapRebuild::Outcome> outcome{SoundMapRebuild::stopped};
    Done done;

    JUCE_DECLARE_NON_COPYABLE(PresetMapBuilder)
};

} // namespace tarn
