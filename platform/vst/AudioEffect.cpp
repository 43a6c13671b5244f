/*
 * Implements the plug-in base that the host reaches through a C record. The constructor fills
 * cEffect with the static entry points and stores this in its object field. Each entry point
 * recovers the object with objectOf and forwards to a virtual member inside a catch-all, so no
 * exception reaches the host. The dispatcher turns opcodes into virtual calls, and effClose is
 * handled in dispatchEffectClass because it destroys the object. Host callbacks go out through
 * callHost.
 */
#include "platform/vst/AudioEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/vst/AEffEditor.h"
#include "platform/vst/VstString.h"

namespace vst {

namespace {

// A null record, or a magic value other than the one the constructor wrote, gives null, and every
// entry point then does nothing.
AudioEffect* objectOf(AEffect* effect)
{
    if (effect == nullptr || effect->magic != kEffectMagic)
        return nullptr;
    return static_cast<AudioEffect*>(effect->object);
}

// One render call on the object behind `effect`. No exception may cross into
// the host: one ends the block quietly.
template <typename Sample>
void renderOn(AEffect* effect, void (AudioEffect::*render)(Sample**, Sample**, VstInt32), Sample** inputs,
              Sample** outputs, VstInt32 frames)
{
    AudioEffect* object = objectOf(effect);
    if (object == nullptr)
        return;
    try
    {
        (object->*render)(inputs, outputs, frames);
    }
    catch (...)
    {}
}

} // namespace

AudioEffect::AudioEffect(HostCallback host, VstInt32 programCount, VstInt32 parameterCount)
    : numPrograms(programCount), numParams(parameterCount), audioMaster(host)
{
    // Zeroing first leaves flags, the reserved and quality fields, initialDelay, user and future
    // at 0; setFlag relies on flags starting empty.
    std::memset(&cEffect, 0, sizeof(cEffect));
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffectClass;
    cEffect.process = processClass;
    cEffect.setParameter = setParameterClass;
    cEffect.getParameter = getParameterClass;
    cEffect.numPrograms = programCount;
    cEffect.numParams = parameterCount;
    // The default processReplacing clears exactly numOutputs channels, so this count must match
    // the buffers the host passes.
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingClass;
    cEffect.processDoubleReplacing = processDoubleReplacingClass;
}

// The effect owns its editor and deletes it here, so an editor must be heap-allocated and deleted
// nowhere else.
AudioEffect::~AudioEffect()
{
    delete editor;
    editor = nullptr;
    cEffect.object = nullptr;
    cEffect.magic = 0;
}

// Touches one bit only: with flags 0, setFlag(effFlagsCanReplacing, true) gives 16, and false
// returns it to 0.
void AudioEffect::setFlag(VstInt32 flag, bool state)
{
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (audioMaster == nullptr)
        return 0;
    return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

// The has-editor flag follows the pointer, so the host sees an editor only while one is set; the
// destructor deletes whichever is set last.
void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

// Without a host, or when the host answers 0, the version is reported as 1.
VstInt32 AudioEffect::getMasterVersion()
{
    if (audioMaster == nullptr)
        return 1;
    VstIntPtr version = callHost(audioMasterVersion);
    return version == 0 ? 1 : static_cast<VstInt32>(version);
}

VstInt32 AudioEffect::getCurrentUniqueId() { return static_cast<VstInt32>(callHost(audioMasterCurrentId)); }

void AudioEffect::masterIdle() { callHost(audioMasterIdle); }

// The local value changes before the host is told, so a getParameter made while the host handles
// the notification already sees it; the value travels in opt.
void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::getParameterLabel(VstInt32, char* label) { copyVstString(label, "", kVstMaxParamStrLen); }

void AudioEffect::getParameterDisplay(VstInt32, char* text) { copyVstString(text, "", kVstMaxParamStrLen); }

void AudioEffect::getParameterName(VstInt32, char* text) { copyVstString(text, "", kVstMaxParamStrLen); }

void AudioEffect::getProgramName(char* name) { copyVstString(name, "", kVstMaxProgNameLen); }

// No chunk by default: the data pointer is set to null and the size is 0.
VstInt32 AudioEffect::getChunk(void** data, bool)
{
    if (data != nullptr)
        *data = nullptr;
    return 0;
}

VstInt32 AudioEffect::setChunk(void*, VstInt32, bool) { return 0; }

// Default rendering is silence: each output channel gets frames zero samples, and a null channel
// is skipped. With 256 frames each float channel is cleared over 1024 bytes; zero or negative
// frames clear nothing.
void AudioEffect::processReplacing(float**, float** outputs, VstInt32 frames)
{
    if (outputs == nullptr || frames <= 0)
        return;
    for (VstInt32 channel = 0; channel < cEffect.numOutputs; ++channel)
    {
        if (outputs[channel] != nullptr)
            std::memset(outputs[channel], 0, sizeof(float) * static_cast<size_t>(frames));
    }
}

// Same as the float form with 8-byte samples: 256 frames clear 2048 bytes per channel.
void AudioEffect::processDoubleReplacing(double**, double** outputs, VstInt32 frames)
{
    if (outputs == nullptr || frames <= 0)
        return;
    for (VstInt32 channel = 0; channel < cEffect.numOutputs; ++channel)
    {
        if (outputs[channel] != nullptr)
            std::memset(outputs[channel], 0, sizeof(double) * static_cast<size_t>(frames));
    }
}

// Adding nothing leaves the outputs as the host passed them.
void AudioEffect::process(float**, float**, VstInt32) {}

// Every opcode without a case answers 0.
VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
    case effOpen: open(); return 0;
    case effSetProgram:
        // A program outside 0..numPrograms-1 is ignored, so with numPrograms 0 none can be set.
        if (value >= 0 && value < numPrograms)
            setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram: return getProgram();
    case effSetProgramName:
        if (ptr != nullptr)
            setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        if (ptr != nullptr)
            getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
    {
        if (ptr == nullptr)
            return 0;
        char* text = static_cast<char*>(ptr);
        if (!isParameterIndex(index))
            copyVstString(text, "", kVstMaxParamStrLen); // an unknown index has no texts
        else if (opcode == effGetParamLabel)
            getParameterLabel(index, text);
        else if (opcode == effGetParamDisplay)
            getParameterDisplay(index, text);
        else
            getParameterName(index, text);
        return 0;
    }
    // Scales a 0..1 meter value to 0..32767: 0.5 gives 16383.5, truncated to 16383.
    case effGetVu: return static_cast<VstIntPtr>(getVu() * 32767.0f);
    case effSetSampleRate: setSampleRate(opt); return 0;
    case effSetBlockSize: setBlockSize(static_cast<VstInt32>(value)); return 0;
    case effMainsChanged:
        // 0 switches the plug-in off; any other value switches it on.
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effEditGetRect:
        if (editor == nullptr || ptr == nullptr)
            return 0;
        // 1 only when the editor supplies a rectangle.
        return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        if (editor == nullptr)
            return 0;
        return editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor != nullptr)
            editor->close();
        return 0;
    case effEditIdle:
        if (editor != nullptr)
            editor->idle();
        return 0;
    case effIdentify: return fourCharCode('N', 'v', 'E', 'f');
    case effGetChunk:
        if (ptr == nullptr)
            return 0;
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        // value is the byte size: zero, negative or above the 32-bit maximum is refused, so the
        // narrowing cast never loses bits; 0x80000000 answers 0.
        if (ptr == nullptr || value <= 0 || value > 0x7fffffff)
            return 0;
        return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default: return 0;
    }
}

VstIntPtr AudioEffect::dispatchEffectClass(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                           float opt)
{
    AudioEffect* object = objectOf(effect);
    if (object == nullptr)
        return 0;
    try
    {
        // close runs first, then delete, and 1 is answered. cEffect is a member, so the record
        // ends with the object and the host must not pass it again.
        if (opcode == effClose)
        {
            object->close();
            delete object;
            return 1;
        }
        return object->dispatcher(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        return 0;
    }
}

void AudioEffect::processClass(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    renderOn<float>(effect, &AudioEffect::process, inputs, outputs, frames);
}

void AudioEffect::processReplacingClass(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    renderOn<float>(effect, &AudioEffect::processReplacing, inputs, outputs, frames);
}

void AudioEffect::processDoubleReplacingClass(AEffect* effect, double** inputs, double** outputs, VstInt32 frames)
{
    renderOn<double>(effect, &AudioEffect::processDoubleReplacing, inputs, outputs, frames);
}

void AudioEffect::setParameterClass(AEffect* effect, VstInt32 index, float value)
{
    AudioEffect* object = objectOf(effect);
    if (object == nullptr || !object->isParameterIndex(index))
        return;
    // Host values are 0..1: an overshoot acts as the nearest end, and a value
    // that is not a number leaves the parameter as it was.
    if (std::isnan(value))
        return;
    // For example 1.7 becomes 1.0 and -0.2 becomes 0.0.
    value = std::clamp(value, 0.0f, 1.0f);
    try
    {
        object->setParameter(index, value);
    }
    catch (...)
    {}
}

float AudioEffect::getParameterClass(AEffect* effect, VstInt32 index)
{
    AudioEffect* object = objectOf(effect);
    // A bad record, an index outside 0..numParams-1 or a throwing getParameter all read as 0.
    if (object == nullptr || !object->isParameterIndex(index))
        return 0.0f;
    try
    {
        return object->getParameter(index);
    }
    catch (...)
    {
        return 0.0f;
    }
}

} // namespace vst
