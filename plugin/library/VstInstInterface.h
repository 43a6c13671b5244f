// The middle layer of the plug-in object: the preset navigation of
// VstInstPresetInterface plus the instance's MIDI-learn ControlManager, the
// bank autoload support, and the process-wide start-up and shut-down of the
// shared services: the first live instance starts JUCE's GUI environment and
// creates the preferences store, every instance loads the control folder
// into the control-map repository (once per repository life) and reloads
// the preferences file; the last one writes what MIDI learn left unwritten
// (or keeps it for the next start, or says it is lost), destroys the preset
// tree (which rewrites the name index) and the preferences store (which
// writes unsaved changes) and stops JUCE. The remaining slots are the
// editor bridge's handle on the plug-in, implemented by the plug-in object.
//
// Threads: construction and destruction on the host's thread that creates
// and deletes instances (one at a time; the live count is guarded anyway).
// The slots' threads are those of the plug-in object's operations.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/library/LibraryAllocationScope.h"
#include "plugin/library/VstInstPresetInterface.h"
#include "plugin/library/autoload/IAutoloaderSupport.h"
#include "presets/midilearn/ControlManager.h"
#include "presets/nrpn/MidiNRPNListener.h"

struct PluginUi;

namespace tarn {

// Holds the library scope open from before the preset interface base is
// built to the end of construction, and again from the start of destruction
// until every part of the interface is gone.
class VstInstInterfaceScope
{
protected:
    VstInstInterfaceScope() { LibraryAllocationScope::enter(); }
    ~VstInstInterfaceScope() { closeScope(); }
    void closeScope()
    {
        if (!open)
            return;
        open = false;
        LibraryAllocationScope::leave();
    }
    void reopenScope()
    {
        if (open)
            return;
        open = true;
        LibraryAllocationScope::enter();
    }

private:
    bool open = true;
};

class VstInstInterface : private VstInstInterfaceScope,
                         public VstInstPresetInterface,
                         public MidiNRPNListener,
                         public IAutoloaderSupport
{
public:
    // The record every instance uses: product folder "Tarn V2", tag "TARN",
    // its registry key and the bank file extension ".tarnbank".
    static StoragePaths makeStoragePaths();
    // Number of constructed instances in the process.
    static int getLiveInstances();

    // The first live instance starts JUCE's environment with `ui`'s part.
    explicit VstInstInterface(const PluginUi& ui);
    ~VstInstInterface() override;

    // Slots 8-25 (slots 1-7 come from VstInstPresetInterface).
    virtual void setParameter(int32_t index, float value) = 0;
    virtual void setParameterAutomated(int32_t index, float value) = 0;
    virtual float getParameter(int32_t index) = 0;
    virtual void noOpHook() {}
    virtual int32_t zeroHook() { return 0; }
    virtual void playNote(int32_t note, int32_t velocity, int32_t channel) = 0;
    virtual const char* getParameterValueText(int32_t index) = 0;
    virtual const char* getParameterId(int32_t index) = 0;
    virtual void selectLearnParameter(int32_t index) = 0;
    virtual void noOpHook2() {}
    virtual bool isParameterLearnable(int32_t index) = 0;
    virtual int32_t zeroHook2() { return 0; }
    virtual bool beginEdit(int32_t index) = 0;
    virtual bool endEdit(int32_t index) = 0;
    virtual bool sizeWindow(int32_t width, int32_t height) = 0;
    virtual bool getVendorString(char* text) = 0;
    virtual bool getHostVendorString(char* text) = 0;
    virtual int32_t zeroHook3() { return 0; }

    // IAutoloaderSupport.
    bool bankExists(const char* name) override { return VstInstPresetInterface::bankExists(name); }
    bool importBankFile(CCPFileIO* file) override;
    std::string getAutoloadFolder() override;

    StoragePaths* getStoragePaths() { return &getStoragePathsRecord(); }
    // The data folder by the data-folder rule; empty when none can be named.
    std::string getDataFolder() const;
    // The data folder joined with "Tarn.prefs".
    std::string getPreferencesFile() const;

    ControlManager& getControlManager() { return controlManager; }

private:
    ControlManager controlManager;
};

} // namespace tarn
