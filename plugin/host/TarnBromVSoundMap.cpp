// TarnBromV's side of the sound-map interface and its vendor-specific call:
// parameters walked over the descriptor table, records, the preset walk by
// PresetId and the names and categories behind an id.
#include "platform/vst/AEffEditor.h"
#include "plugin/host/ITarnBromVEdit.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/library/mapsupport/SoundMapLibrary.h"
#include "plugin/vendor/VendorSpecificCalls.h"
#include "presets/prefs/jucePreferencesManagerImplementation.h"

using tarn::jucePreferencesManagerImplementation;

// ---- parameters ---------------------------------------------------------------

int TarnBromV::getNextParameter(int index) { return descriptors.nextKey(index); }

// An index without a descriptor weighs 0.
float TarnBromV::getParameterWeight(int index)
{
    tarn::ParamDescriptor row;
    return descriptors.getDescriptor(index, row) ? row.weight : 0.0f;
}

bool TarnBromV::isParameterMorphable(int index)
{
    tarn::ParamDescriptor row;
    // A parameter is morphable only if its descriptor exists and has a host name; an unknown index
    // is not.
    return descriptors.getDescriptor(index, row) && row.hostName != nullptr;
}

bool TarnBromV::isParameterStepped(int index)
{
    tarn::ParamDescriptor row;
    // A parameter is stepped only when its descriptor exists and is marked non-continuous; an
    // unknown index reports false.
    return descriptors.getDescriptor(index, row) && row.continuous == 0;
}

float TarnBromV::getParameterValue(int index, const tarn::PresetRecord& record)
{
    return descriptors.getValue(index, record);
}

void TarnBromV::setParameterValue(int index, tarn::PresetRecord* record, float value)
{
    // With a record, only that record changes; with null, the value goes to the live plug-in
    // through setParameter.
    if (record != nullptr)
        descriptors.setValue(index, value, *record);
    else
        setParameter(index, value);
}

// ---- records --------------------------------------------------------------------

tarn::PresetRecord TarnBromV::getDefaultPreset()
{
    // The record is value-initialized first, so any field that initDefaultPreset leaves unset is
    // zero.
    tarn::PresetRecord record{};
    tarn::initDefaultPreset(record);
    return record;
}

// Returns a copy, so changes to the result do not reach the program bank.
tarn::PresetRecord TarnBromV::getCurrentPreset() { return programs[curProgram]; }

void TarnBromV::setCurrentPreset(const tarn::PresetRecord& record)
{
    // The current program is overwritten before applyRecord runs, so it applies the new record
    // with the automation notice.
    programs[curProgram] = record;
    applyRecord(HostNotice::automation);
}

void TarnBromV::normalizePreset(tarn::PresetRecord& record) { tarn::normalizePresetRecord(record); }

void TarnBromV::requestPresetMenuRefresh()
{
    // Without an editor object the request is silently dropped; the same holds for the other
    // editor notifications below.
    if (editorObject != nullptr)
        editorObject->presetChanged();
}

void TarnBromV::markSoundModified()
{
    if (editorObject != nullptr)
        editorObject->soundModified();
}

void TarnBromV::walkBegins(const tarn::PresetRecord& kept)
{
    // Under walkLock, the kept record is saved and every flag is reset. walkRunning is published
    // last, with release ordering, after the flags are cleared and the thread id is stored.
    const std::lock_guard<std::mutex> walk(walkLock);
    walkKept = kept;
    walking = true;
    restoredDuringWalk = false;
    for (auto& set : walkValueSet)
        set.store(false, std::memory_order_relaxed);
    walkThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    walkRunning.store(true, std::memory_order_release);
}

void TarnBromV::walkEnds()
{
    // The walk has given the sound back: what the host set meanwhile comes
    // on top of it, the restored state first, the parameters after.
    tarn::PresetRecord restored;
    bool restore = false;
    {
        const std::lock_guard<std::mutex> walk(walkLock);
        // The flag is reset and the kept record copied while the lock is held; restoreState runs
        // only after the lock is released.
        walking = false;
        walkRunning.store(false, std::memory_order_release);
        restore = restoredDuringWalk;
        restoredDuringWalk = false;
        if (restore)
            restored = walkKept;
    }
    if (restore)
        restoreState(restored);
    // Indices are visited in ascending order, and exchange clears each flag as it is read, so
    // every flagged parameter is applied once with the value held in walkValues.
    for (std::size_t index = 0; index < walkValueSet.size(); ++index)
        if (walkValueSet[index].exchange(false, std::memory_order_acquire))
            setParameter(static_cast<vst::VstInt32>(index), walkValues[index].load(std::memory_order_relaxed));
}

void TarnBromV::closeSoundMapWindow()
{
    if (editorObject != nullptr)
        editorObject->closeSoundMap();
}

// ---- presets by id --------------------------------------------------------------

tarn::PresetId TarnBromV::getNextPresetId(tarn::PresetId id)
{
    return tarn::SoundMapLibrary::nextPresetId(getTree(), id);
}

void TarnBromV::loadPresetById(tarn::PresetId id)
{
    const tarn::PresetAddress at = tarn::splitPresetId(id);
    // A negative bank from splitting marks an id that names no preset, and nothing is loaded.
    if (at.bank < 0)
        return;
    selectPreset(at.bank, at.subBank, at.preset);
}

std::string TarnBromV::getPresetNameById(tarn::PresetId id)
{
    const tarn::PresetAddress at = tarn::splitPresetId(id);
    // Unlike loadPresetById, this does not check the bank before asking for the name.
    return presetNameOf(at.bank, at.subBank, at.preset);
}

std::string TarnBromV::getBankNameById(tarn::PresetId id) { return bankNameOf(tarn::splitPresetId(id).bank); }

int TarnBromV::getCategoryById(tarn::PresetId id)
{
    const tarn::PresetAddress at = tarn::splitPresetId(id);
    // The category is derived from the sub-bank's name, not from the preset itself.
    return categoryOf(subBankNameOf(at.bank, at.subBank));
}

tarn::PresetId TarnBromV::getCurrentPresetId()
{
    const tarn::PresetPosition& at = getPosition();
    // A preset index outside 0 to countPresets - 1 for the current bank and sub-bank yields
    // kNoPresetId.
    if (at.preset < 0 || at.preset >= countPresets(at.bank, at.subBank))
        return tarn::kNoPresetId;
    return tarn::makePresetId(at.bank, at.subBank, at.preset);
}

tarn::PresetId TarnBromV::getCurrentMapPresetId()
{
    const tarn::PresetPosition& at = getPosition();
    return tarn::SoundMapLibrary::placeOf(getTree(), at.bank, at.subBank, at.preset);
}

// ---- vendor-specific call -------------------------------------------------------

vst::VstIntPtr TarnBromV::vendorSpecific(vst::VstInt32 selector, vst::VstIntPtr value, void* ptr, float opt)
{
    // A fresh VendorTarget wraps this plug-in on each call, and the handler reaches the plug-in
    // only through that target.
    VendorTarget target(*this);
    return tarn::VendorSpecificCalls::handle(target, selector, value, ptr, opt);
}

bool TarnBromV::VendorTarget::hasEditorObject() { return owner.getEditor() != nullptr; }

bool TarnBromV::VendorTarget::forwardWheel(float distance)
{
    vst::AEffEditor* editor = owner.getEditor();
    // Returns false when no editor exists; otherwise returns whatever the editor's wheel handler
    // answers.
    return editor != nullptr && editor->onWheel(distance);
}

bool TarnBromV::VendorTarget::storeSkinPreference(const std::string& text)
{
    // Stores the text under the skin key and always reports success.
    jucePreferencesManagerImplementation::getInstance().setValue(jucePreferencesManagerImplementation::kSkinKey,
                                                                 juce::String(text));
    return true;
}

void TarnBromV::VendorTarget::notifySkinChanged()
{
    if (owner.editorObject != nullptr)
        owner.editorObject->skinChanged();
}

std::string TarnBromV::VendorTarget::parameterDisplayName(int key)
{
    tarn::ParamDescriptor row;
    // Returns an empty string both for an unknown key and for a descriptor without a display name.
    if (!owner.descriptors.getDescriptor(key, row) || row.displayName == nullptr)
        return {};
    return row.displayName;
}

intptr_t TarnBromV::VendorTarget::dispatchTestCommand(intptr_t value, void* ptr, float code)
{
    return owner.dispatchTestCommand(value, ptr, code);
}
