// How the preset browser, the sound map and the morpher reach the plug-in's
// parameters and the preset library without knowing the plug-in class.
// Parameter indices are descriptor keys (0-47 host, 100-234 internal);
// presets are addressed by PresetId.
//
// Threads: the browser and the morpher call on the UI thread, the sound-map
// builder on its worker thread while it holds the process lock. No operation
// here but walkBegins and walkEnds takes a lock of its own; setCurrentPreset
// and setParameterValue without a record change the live record and the
// engine.
#pragma once

#include "plugin/library/mapsupport/PresetId.h"
#include "plugin/params/PresetRecord.h"

#include <string>
#include <vector>

class ProcessLockImpl;

namespace tarn {

class StoragePaths;

class ISoundMapSupport
{
public:
    // Parameters. getNextParameter(-1) gives the first key; -1 ends the walk.
    virtual int getNextParameter(int index) = 0;
    virtual float getParameterWeight(int index) = 0;
    virtual bool isParameterMorphable(int index) = 0;
    virtual bool isParameterStepped(int index) = 0;

    // Records, copied whole.
    virtual PresetRecord getDefaultPreset() = 0;
    virtual PresetRecord getCurrentPreset() = 0;
    virtual void setCurrentPreset(const PresetRecord& record) = 0;
    virtual void normalizePreset(PresetRecord& record) = 0;

    // Features of a record, appended to `features`: one entry per parameter
    // key, in key order, so every record gives a vector of the same length.
    virtual void appendFeatureVector(std::vector<float>& features, const PresetRecord& record) = 0;
    // A second block of features; appends nothing.
    virtual void noOpMapHook(std::vector<float>& features, const PresetRecord& record) = 0;

    // Editor notifications.
    virtual void requestPresetMenuRefresh() = 0;
    virtual void closeSoundMapWindow() = 0;
    // The sound is no preset of the library any more (a blend replaced it):
    // the editor shows the preset it came from as modified.
    virtual void markSoundModified() = 0;

    // One parameter of a record; with a null record the value goes to the
    // plug-in's live parameter (and the engine).
    virtual float getParameterValue(int index, const PresetRecord& record) = 0;
    virtual void setParameterValue(int index, PresetRecord* record, float value) = 0;

    // The library. getNextPresetId(kNoPresetId) gives the first preset;
    // kNoPresetId ends the walk.
    virtual PresetId getNextPresetId(PresetId id) = 0;
    virtual void loadPresetById(PresetId id) = 0;
    virtual std::string getPresetNameById(PresetId id) = 0;
    virtual std::string getBankNameById(PresetId id) = 0;
    // Instrument class 0-11 of the preset's sub-bank name.
    virtual int getCategoryById(PresetId id) = 0;

    virtual int zeroMapHook() { return 0; }
    virtual int zeroMapHook2() { return 0; }

    // The sound-map cache, relative to the file layer's root folder.
    virtual std::string getPresetCachePath() = 0;
    // The map background, relative to the root folder or (absolute) as a
    // full path; empty when no data folder can be named.
    virtual std::string getMapBackgroundPath(bool absolute) = 0;
    // The counter that mutes the audio while the builder loads presets.
    virtual ProcessLockImpl* getProcessLock() = 0;
    // The record file-layer objects are made with.
    virtual const StoragePaths* getStoragePaths() = 0;
    // The library position of the plug-in's current preset, or kNoPresetId
    // when that position addresses no preset; loading it and then setting
    // the saved record gives back the sound the user had.
    virtual PresetId getCurrentPresetId() = 0;

    // The feature walk loads one preset after another into the plug-in and
    // then gives it back `kept`, the sound it had: in between, a host that
    // asks for the plug-in's state (a session saved meanwhile) is given
    // `kept`, not a preset of the walk. walkEnds comes after the sound is back.
    virtual void walkBegins(const PresetRecord& kept) { static_cast<void>(kept); }
    virtual void walkEnds() {}

protected:
    ~ISoundMapSupport() = default;
};

} // namespace tarn
