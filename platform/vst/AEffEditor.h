// Base of a plug-in editor: the host's editor calls (rectangle, open, close,
// idle, keys, knob mode) arrive here through the plug-in's dispatcher.
// Threads: every call runs on the host's user-interface thread.
#pragma once

#include "platform/vst/VstApi.h"

namespace vst {

class AudioEffect;

class AEffEditor
{
public:
    // Registers itself as the editor of `effect` (sets the has-editor flag).
    explicit AEffEditor(AudioEffect* effect);
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // Stores a pointer to the editor rectangle in *rect; false when there is none.
    virtual bool getRect(ERect** rect);
    // `parentWindow` is the host's native window (an X11 window id on Linux).
    virtual bool open(void* parentWindow);
    virtual void close();
    virtual bool isOpen() const { return systemWindow != nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(VstInt32 /*character*/, VstInt32 /*virtualKey*/, VstInt32 /*modifiers*/) { return false; }
    virtual bool onKeyUp(VstInt32 /*character*/, VstInt32 /*virtualKey*/, VstInt32 /*modifiers*/) { return false; }
    virtual bool onWheel(float /*distance*/) { return false; }
    virtual bool setKnobMode(VstInt32 /*mode*/) { return false; }

    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};

} // namespace vst
