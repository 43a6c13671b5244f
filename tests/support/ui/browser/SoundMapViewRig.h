#pragma once

#include "presets/files/StoragePaths.h"
#include "presets/prompts/PromptScope.h"
#include "presets/prompts/RecordingPromptService.h"
#include "soundmap/PresetMapRecord.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/soundmap/FakeSoundMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace tarn::test {

// What the browser's views need around them in a test, without a window:
// JUCE's GUI classes (after the X atoms a display may need), a fresh data
// folder with a sound-map cache and background written into it, a fake
// sound-map interface holding the presets the records name, and a
// recording prompt service in place of the user.
class SoundMapViewRig
{
public:
    SoundMapViewRig();
    ~SoundMapViewRig();
    SoundMapViewRig(const SoundMapViewRig&) = delete;
    SoundMapViewRig& operator=(const SoundMapViewRig&) = delete;

    // A preset of the fake library (bank 0, sub-bank 0, in turn) with its
    // record on the map at (x, y); `portamento` is its parameter 1.
    PresetMapRecord addPreset(const std::string& name, int type, float x, float y, float portamento = 0.0f,
                              const std::string& bankName = "Bank");
    // The cache file holding these records, in this order.
    void writeCache(const std::vector<PresetMapRecord>& records);
    // The background file holding this picture.
    void writeBackground(const juce::Image& picture);

    // Runs JUCE's message loop for 30 ms, so that what the views posted
    // (async updates, timers, action messages) arrives.
    static void pump();
    // The component and its children painted into an image (no window).
    static juce::Image paint(juce::Component& component);
    // A mouse event at `position` of `target` (its own pixels) whose press
    // was at `down`.
    static juce::MouseEvent mouseAt(juce::Component& target, juce::Point<float> position,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                    juce::Point<float> down = {-1.0f, -1.0f});

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;

public:
    TempDataFolder data;
    StoragePaths paths = TempDataFolder::libraryPaths();
    FakeSoundMap support{&paths};
    std::shared_ptr<RecordingPromptService> prompts = std::make_shared<RecordingPromptService>();
    PromptScope promptScope{*prompts};
};

} // namespace tarn::test
