#include "browser/PresetMapBuilder.h"

#include "browser/CMDSScalerEngine.h"
#include "browser/GuestWindow.h"
#include "browser/MapBackground.h"
#include "browser/PresetCache.h"
#include "platform/vstgui/frame/RepaintPump.h"
#include "plugin/host/JuceEnvironment.h"
#include "presets/prompts/PromptOwner.h"

namespace tarn {

namespace {

constexpr const char* kWindowTitle = "busy...";
// The window waits for the worker without limit after a cancel: forcing it
// to stop could leave the process lock raised and the audio muted.
constexpr int kWaitForWorkerWithoutLimit = -1;

} // namespace

const char* PresetMapBuilder::failureMessage(Outcome result)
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

const PresetMapBuilder::StepText PresetMapBuilder::kSteps[stepCount] = {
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
    outcome = rebuild(
        *support,
        [this] { return threadShouldExit(); },
        [this](Step step) {
            setProgress(kSteps[step].progress);
            setStatusMessage(kSteps[step].status);
        });
}

void PresetMapBuilder::start(ISoundMapSupport& mapSupport, std::unique_ptr<PresetMapBuilder>& running, Done done)
{
    if (JuceEnvironment::isHeadless())
    {
        const Outcome result = rebuild(mapSupport, {});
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
    const Outcome result = outcome;
    const Done finished = done;
    if (finished)
        finished(userPressedCancel && result == rebuilt ? stopped : result); // may delete this
}

PresetMapBuilder::Outcome PresetMapBuilder::rebuild(ISoundMapSupport& support, const StopRequest& stop,
                                                    const std::function<void(Step)>& enterStep)
{
    const auto stopAsked = [&stop] { return stop && stop(); };
    const auto begin = [&](Step step) {
        if (stopAsked())
            return false;
        if (enterStep)
            enterStep(step);
        return true;
    };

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
        if (!saveMapBackground(records, support))
            return backgroundNotWritten;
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

} // namespace tarn
