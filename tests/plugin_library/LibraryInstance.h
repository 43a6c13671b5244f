// A plug-in instance without the VST object: the preset interface base with a
// record, a descriptor table and the text preset store, counting what the
// store asks of its owner. Like the plug-in object, it makes the position
// each store operation arrives at current.
#pragma once

#include <cstring>
#include <string>

#include "plugin/library/VstInstInterface.h"
#include "plugin/params/ParamDescriptorTable.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/process/PluginUi.h"
#include "plugin/state/TextPresetStore.h"

namespace tarn::test {

// Serves as both the preset interface and the owner of its own TextPresetStore: the store gets
// this object twice, plus the table and a Sound made from record and freqEcout. Each store call
// goes through took, which passes the outcome's placement to takePlacement before returning the
// result code. The Owner callbacks only count, so a test can read how often the store reset the
// engine, applied a record or took the process lock. Parameter calls read and write record through
// table.
class LibraryInstance : public VstInstInterface, public TextPresetStore::Owner
{
public:
    LibraryInstance()
        : VstInstInterface(PluginUi{}), store(*this, table, TextPresetStore::Sound{record, freqEcout}, *this)
    {
        // Clears every byte of record, padding included, before initDefaultPreset fills in the
        // defaults.
        std::memset(&record, 0, sizeof record);
        initDefaultPreset(record);
        table.build();
        // Paired with stopFollowingLibrary in the destructor.
        followLibrary();
    }
    ~LibraryInstance() override { stopFollowingLibrary(); }

    int selectPreset(int b, int s, int p) override { return took(store.selectPreset(b, s, p)); }
    int selectPresetIndex(int p) override { return took(store.selectPresetIndex(p)); }
    int selectSubBank(int s) override { return took(store.selectSubBank(s)); }
    int writeTextPreset() override { return took(store.writeTextPreset()); }
    int selectBank(int b) { return took(store.selectBank(b)); }
    int readTextPreset() { return took(store.readTextPreset()); }
    int saveAsNewBank() { return took(store.saveAsNewBank()); }
    int saveAsNewSubBank(int b) { return took(store.saveAsNewSubBank(b)); }
    int saveAsNewPreset(int b, int s) { return took(store.saveAsNewPreset(b, s)); }
    int renameCurrent(TextPresetStore::Entry entry, const std::string& name, bool withSound = false)
    {
        return took(store.renameCurrent(entry, name, withSound));
    }

    void setParameter(int32_t index, float value) override { table.setValue(index, value, record); }
    // An automated change takes the same path as a plain one.
    void setParameterAutomated(int32_t index, float value) override { setParameter(index, value); }
    float getParameter(int32_t index) override { return table.getValue(index, record); }
    void playNote(int32_t, int32_t, int32_t) override {}
    const char* getParameterValueText(int32_t) override { return ""; }
    const char* getParameterId(int32_t) override { return ""; }
    void selectLearnParameter(int32_t) override {}
    bool isParameterLearnable(int32_t) override { return false; }
    bool beginEdit(int32_t) override { return true; }
    bool endEdit(int32_t) override { return true; }
    bool sizeWindow(int32_t, int32_t) override { return false; }
    bool getVendorString(char* text) override
    {
        std::strcpy(text, "Veltrix");
        return true;
    }
    bool getHostVendorString(char* text) override
    {
        // An empty string with false: no host vendor is known.
        text[0] = '\0';
        return false;
    }
    void nrpnReceived(int, int) override {}
    void pitchBendRangeReceived(int) override {}

    // TextPresetStore::Owner
    void resetEngine() override { ++engineResets; }
    void applyLoadedRecord() override { ++applied; }
    void raiseProcessLock() override
    {
        ++lockDepth;
        ++lockRaises;
    }
    void lowerProcessLock() override { --lockDepth; }

    PresetRecord record{};
    ParamDescriptorTable table;
    int32_t freqEcout = 0;
    int engineResets = 0;
    int applied = 0;
    // Raised in raiseProcessLock and lowered in lowerProcessLock, so it is 0 once every raise has
    // been matched; lockRaises only counts the raises.
    int lockDepth = 0;
    int lockRaises = 0;
    // Declared after record, table and freqEcout so that they are already built when the
    // constructor hands them to the store.
    TextPresetStore store;

private:
    // Sets the position the outcome names before returning its code, so a caller sees it as
    // current.
    int took(const TextPresetStore::Outcome& outcome)
    {
        takePlacement(outcome.placement);
        return outcome.result;
    }
};

} // namespace tarn::test
