#include "browser/PresetMapBuilder.h"

#include "browser/CMDSScalerEngine.h"
#include "browser/MapBackground.h"
#include "browser/PresetCache.h"
#include "plugin/host/JuceEnvironment.h"

namespace tarn {

namespace {

constexpr const char* kWindowTitle = "busy...";
// The window waits for the worker without limit after a cancel: forcing it
// to stop could leave the process lock raised and the audio muted.
constexpr int kWaitForWorkerWithoutLimit = -1;

} // namespace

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
    rebuild(
        *support,
        [this] { return threadShouldExit(); },
        [this](Step step) {
            setProgress(kSteps[step].progress);
            setStatusMessage(kSteps[step].status);
        });
}

bool PresetMapBuilder::runWithProgressWindow(ISoundMapSupport& mapSupport)
{
    if (JuceEnvironment::isHeadless())
    {
        rebuild(mapSupport, {});
        return true;
    }
    PresetMapBuilder builder(&mapSupport);
    return builder.runThread();
}

bool PresetMapBuilder::rebuild(ISoundMapSupport& support, const StopRequest& stop,
                               const std::function<void(Step)>& enterStep)
{
    const auto stopped = [&stop] { return stop && stop(); };
    const auto begin = [&](Step step) {
        if (stopped())
            return false;
        if (enterStep)
            enterStep(step);
        return true;
    };

    std::vector<PresetMapRecord> records;
    FeatureVectors features;
    CBasicScalerEngine::Coordinates coordinates;
    CMDSScalerEngine engine;

    if (!begin(analysing) || !buildPresetFeatures(records, support, features, stop))
        return false;
    if (!begin(placing))
        return false;
    engine.run(coordinates, features);
    // The features are no longer needed: give their memory back before the
    // background's accumulator is made.
    FeatureVectors().swap(features);
    writePresetCache(records, support, coordinates);
    if (!begin(drawing))
        return false;
    saveMapBackground(records, support);
    begin(completed);
    return true;
}

} // namespace tarn
