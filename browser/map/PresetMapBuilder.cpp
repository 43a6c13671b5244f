#include "browser/map/PresetMapBuilder.h"

#include "browser/base/GuestWindow.h"
#include "platform/vstgui/frame/RepaintPump.h"
#include "plugin/process/JuceEnvironment.h"
#include "presets/prompts/PromptOwner.h"

namespace tarn {

namespace {

constexpr const char* kWindowTitle = "busy...";
// The window waits for the worker without limit after a cancel: forcing it
// to stop could leave the process lock raised and the audio muted.
constexpr int kWaitForWorkerWithoutLimit = -1;

} // namespace

const PresetMapBuilder::StepText PresetMapBuilder::kSteps[SoundMapRebuild::stepCount] = {
    {0.0, "Analysing all presets (1-2 min.)..."},
    {0.25, "Placing presets on map (~10 min.)..."},
    {0.5, "Computing map background (~5 min.)..."},
    {0.75, "Completed !"},
};

PresetMapBuilder::PresetMapBuilder(ISoundMapSupport* mapSupport)
    // An empty caption gives JUCE's own "Cancel"; the window is centred on
    // the screen.
    : juce::ThreadWithProgressWindow(kWindowTitle, true, true, kWaitForWorkerWithoutLimit, juce::String(), nullptr),
      support(mapSupport)
{}

PresetMapBuilder::~PresetMapBuilder() { stopThread(kWaitForWorkerWithoutLimit); }

void PresetMapBuilder::run()
{
    outcome = SoundMapRebuild::run(
        *support,
        [this] { return threadShouldExit(); },
        [this](SoundMapRebuild::Step step) {
            setProgress(kSteps[step].progress);
            setStatusMessage(kSteps[step].status);
        });
}

void PresetMapBuilder::start(ISoundMapSupport& mapSupport, std::unique_ptr<PresetMapBuilder>& running, Done done)
{
    if (JuceEnvironment::isHeadless())
    {
        const SoundMapRebuild::Outcome result = SoundMapRebuild::run(mapSupport, {});
        if (done)
            done(result);
        return;
    }
    running = std::make_unique<PresetMapBuilder>(&mapSupport);
    running->done = std::move(done);
    GuestWindow::tie(*running->getAlertWindow(), PromptOwner::current(), kWindowTitle, GuestWindow::Place::overEditor);
    VSTGUI::RepaintPump::wake();
    running->launchThread();
}

void PresetMapBuilder::threadComplete(bool userPressedCancel)
{
    // The worker has ended. A cancel that came after its last step changed
    // nothing on disk, but the user asked to stop: no completion then.
    const SoundMapRebuild::Outcome result = outcome;
    const Done finished = done;
    if (finished)
        finished(userPressedCancel && result == SoundMapRebuild::rebuilt ? SoundMapRebuild::stopped
                                                                         : result); // may delete this
}

} // namespace tarn
