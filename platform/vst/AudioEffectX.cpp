/*
 * Extends the base dispatcher with the 2.x opcodes and adds helpers that call back into the host.
 * dispatcher handles its own opcodes first and passes every other one to AudioEffect::dispatcher,
 * so the base opcodes keep their checks. Boolean answers from the virtuals become 1 or 0, while
 * counted answers pass through as numbers. Each helper goes through callHost, so with no host they
 * answer 0, false or null.
 */
#include "platform/vst/AudioEffectX.h"

#include "platform/vst/AEffEditor.h"

namespace vst {

AudioEffectX::AudioEffectX(HostCallback host, VstInt32 programCount, VstInt32 parameterCount)
    : AudioEffect(host, programCount, parameterCount)
{}

VstPlugCategory AudioEffectX::getPlugCategory()
{
    // Derived from the synth flag alone: set gives kPlugCategSynth (2), clear gives
    // kPlugCategUnknown (0); any other category needs an override.
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
    // The host answers with a pointer carried as an integer, and filter travels in value; an
    // answer of 0 becomes null.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

void AudioEffectX::wantEvents(VstInt32 filter) { callHost(audioMasterWantMidi, 0, filter); }

// Both pass the parameter index in index and are true when the host answers nonzero.
bool AudioEffectX::beginEdit(VstInt32 index) { return callHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(VstInt32 index) { return callHost(audioMasterEndEdit, index) != 0; }

bool AudioEffectX::getHostVendorString(char* text)
{
    if (text == nullptr)
        return false;
    // Emptied first, so the buffer holds an empty text when the host writes nothing.
    text[0] = '\0';
    return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text)
{
    if (text == nullptr)
        return false;
    text[0] = '\0';
    return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

VstInt32 AudioEffectX::getHostVendorVersion() { return static_cast<VstInt32>(callHost(audioMasterGetVendorVersion)); }

// Width goes in index and height in value.
bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }

bool AudioEffectX::ioChanged() { return callHost(audioMasterIOChanged) != 0; }

VstInt32 AudioEffectX::canHostDo(char* text)
{
    if (text == nullptr)
        return 0;
    return callHost(audioMasterCanDo, 0, 0, text) != 0 ? 1 : 0;
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    if (events == nullptr)
        return false;
    // Only an answer of exactly 1 counts as accepted.
    return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
    case effProcessEvents:
        if (ptr == nullptr)
            return 0;
        return processEvents(static_cast<VstEvents*>(ptr));
    // An index outside 0..numParams-1 answers 0 without asking the subclass; the same check guards
    // effString2Parameter.
    case effCanBeAutomated: return isParameterIndex(index) && canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        return isParameterIndex(index) && string2parameter(index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProgramNameIndexed:
        if (ptr == nullptr)
            return 0;
        // value carries the category and index the program, passed in that order.
        return getProgramNameIndexed(static_cast<VstInt32>(value), index, static_cast<char*>(ptr)) ? 1 : 0;
    case effCopyProgram: return copyProgram(index) ? 1 : 0;
    case effGetInputProperties:
        if (ptr == nullptr)
            return 0;
        return getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        if (ptr == nullptr)
            return 0;
        return getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory: return getPlugCategory();
    // One call sets both: value carries the block size, applied first, and opt the sample rate.
    case effSetBlockSizeAndSampleRate:
        setBlockSize(static_cast<VstInt32>(value));
        setSampleRate(opt);
        return 0;
    // Any nonzero value turns bypass on.
    case effSetBypass: return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        if (ptr == nullptr)
            return 0;
        return getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString:
        if (ptr == nullptr)
            return 0;
        return getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
        if (ptr == nullptr)
            return 0;
        return getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion: return getVendorVersion();
    case effVendorSpecific: return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        if (ptr == nullptr)
            return 0;
        return canDo(static_cast<char*>(ptr));
    case effGetTailSize: return getGetTailSize();
    case effSetViewPosition: return setViewPosition(index, static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetVstVersion: return getVstVersion();
    case effEditKeyDown:
        if (editor == nullptr)
            return 0;
        // index carries the character, value the virtual key and opt the modifier bits, the last
        // converted from float; without an editor the key is not consumed.
        return editor->onKeyDown(index, static_cast<VstInt32>(value), static_cast<VstInt32>(opt)) ? 1 : 0;
    case effEditKeyUp:
        if (editor == nullptr)
            return 0;
        return editor->onKeyUp(index, static_cast<VstInt32>(value), static_cast<VstInt32>(opt)) ? 1 : 0;
    case effSetEditKnobMode:
        if (editor == nullptr)
            return 0;
        return editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetMidiProgramName:
        if (ptr == nullptr)
            return 0;
        // The MIDI name calls answer with counts, which pass through unchanged.
        return getMidiProgramName(index, static_cast<MidiProgramName*>(ptr));
    case effGetCurrentMidiProgram: return getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr));
    case effGetMidiProgramCategory:
        if (ptr == nullptr)
            return 0;
        return getMidiProgramCategory(index, static_cast<MidiProgramCategory*>(ptr));
    case effHasMidiProgramsChanged: return hasMidiProgramsChanged(index) ? 1 : 0;
    case effGetMidiKeyName:
        if (ptr == nullptr)
            return 0;
        return getMidiKeyName(index, static_cast<MidiKeyName*>(ptr)) ? 1 : 0;
    case effBeginSetProgram: return beginSetProgram() ? 1 : 0;
    case effEndSetProgram: return endSetProgram() ? 1 : 0;
    case effStartProcess: return startProcess();
    case effStopProcess: return stopProcess();
    case effSetProcessPrecision: return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels: return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels: return getNumMidiOutputChannels();
    // Everything else, including effOpen, the program and chunk opcodes and the remaining editor
    // opcodes, goes to the base dispatcher.
    default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

} // namespace vst
