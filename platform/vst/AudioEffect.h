// Base of a VST 2.4 plug-in object: owns the effect record handed to the
// host, routes the host's C entry points to virtual operations and holds the
// editor. No exception leaves the C entry points; a failing call answers 0.
// Threads: `dispatcher` runs on the host's UI thread (some hosts also call it
// from their audio thread); the processing entries and the parameter entries
// run on the audio thread; construction and destruction on the creating thread.
#pragma once

#include "platform/vst/VstApi.h"

namespace vst {

class AEffEditor;

class AudioEffect
{
public:
    AudioEffect(HostCallback host, VstInt32 programCount, VstInt32 parameterCount);
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &cEffect; }
    HostCallback getHostCallback() const { return audioMaster; }

    // Maps one dispatcher opcode to the virtual operations below.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    virtual void setSampleRate(float rate) { vstSampleRate = rate; }
    virtual void setBlockSize(VstInt32 size) { vstBlockSize = size; }
    virtual float getSampleRate() const { return vstSampleRate; }
    virtual VstInt32 getBlockSize() const { return vstBlockSize; }

    virtual void processReplacing(float** inputs, float** outputs, VstInt32 frames);
    virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames);
    // Accumulating form: adds into the outputs.
    virtual void process(float** inputs, float** outputs, VstInt32 frames);

    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }
    // Sets the parameter, then tells the host (audioMasterAutomate).
    virtual void setParameterAutomated(VstInt32 index, float value);
    virtual void getParameterLabel(VstInt32 index, char* label);
    virtual void getParameterDisplay(VstInt32 index, char* text);
    virtual void getParameterName(VstInt32 index, char* text);
    virtual float getVu() { return 0.0f; }

    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* name);
    virtual VstInt32 getChunk(void** data, bool isPreset = false);
    virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false);

    // Called by the editor's constructor; sets or clears the has-editor flag.
    virtual void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor; }

    // Host callbacks.
    virtual VstInt32 getMasterVersion();
    virtual VstInt32 getCurrentUniqueId();
    virtual void masterIdle();

    // Effect-record set-up.
    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 count) { cEffect.numInputs = count; }
    void setNumOutputs(VstInt32 count) { cEffect.numOutputs = count; }
    void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    void hasVu(bool state = true) { setFlag(effFlagsHasVu, state); }
    void hasClip(bool state = true) { setFlag(effFlagsHasClip, state); }
    void canMono(bool state = true) { setFlag(effFlagsCanMono, state); }

    // The C entry points placed in the effect record.
    static VstIntPtr dispatchEffectClass(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                         float opt);
    static void processClass(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);
    static void processReplacingClass(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);
    static void processDoubleReplacingClass(AEffect* effect, double** inputs, double** outputs, VstInt32 frames);
    // Takes host values: NaN is dropped, the rest clamped to 0..1.
    static void setParameterClass(AEffect* effect, VstInt32 index, float value);
    static float getParameterClass(AEffect* effect, VstInt32 index);

protected:
    void setFlag(VstInt32 flag, bool state);
    bool isParameterIndex(VstInt32 index) const { return index >= 0 && index < cEffect.numParams; }
    // Calls the host, or answers 0 without a host.
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    float vstSampleRate = 44100.0f;
    VstInt32 vstBlockSize = 1024;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
    HostCallback audioMaster;
    AEffEditor* editor = nullptr;
    AEffect cEffect;
};

} // namespace vst
