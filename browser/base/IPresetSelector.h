// How the browser's preset views (list rows, map buttons) ask for a preset to
// become the current one, how the map view says that a press on its ground
// made a blend the sound, and how it asks for the browser window to close
// after a map rebuild. The preset browser implements it; the views hold
// a plain pointer that the browser sets when it builds them. Nobody deletes
// an object through this interface.
// Threads: JUCE's message thread.
#pragma once

namespace tarn {

struct PresetMapRecord;

class IPresetSelector
{
public:
    // A row or a map button was chosen by the user.
    virtual void selectPreset(PresetMapRecord* record) = 0;
    // A press on the map's ground replaced the sound by a blend of presets
    // (already loaded): no preset of the map is what sounds now; the blend
    // carries the names of the plug-in's preset.
    virtual void selectBlend() {}
    // A map rebuild has ended: the browser window (and the caller with it) is
    // deleted before this returns, so the caller touches nothing of itself
    // afterwards.
    virtual void requestClose() {}

protected:
    ~IPresetSelector() = default;
};

} // namespace tarn
