// Base of an editor that shows a CFrame: keeps the editor rectangle, the
// frame (made and deleted by the subclass in open and close) and the knob
// mode the host asked for, runs the frame at each idle and passes the host's
// keys and wheel to it. Threads: the host's UI thread, which is JUCE's
// message thread.
#pragma once

#include "platform/vst/AEffEditor.h"
#include "platform/vstgui/frame/CFrame.h"
#include "platform/vstgui/frame/VSTGUIEditorInterface.h"

namespace VSTGUI {

class AEffGUIEditor : public vst::AEffEditor, public VSTGUIEditorInterface
{
public:
    explicit AEffGUIEditor(vst::AudioEffect* effect);

    bool getRect(vst::ERect** out) override;
    // Stores the host's window; the subclass makes the frame.
    bool open(void* parentWindow) override;
    void close() override;
    // Runs the frame's idle (drawing what changed).
    void idle() override;

    // The host's key as a VstKeyCode, given to the frame.
    bool onKeyDown(vst::VstInt32 character, vst::VstInt32 virtualKey, vst::VstInt32 modifiers) override;
    bool onKeyUp(vst::VstInt32 character, vst::VstInt32 virtualKey, vst::VstInt32 modifiers) override;
    virtual bool onKeyDown(VstKeyCode& key);
    virtual bool onKeyUp(VstKeyCode& key);
    // A wheel turn at the pointer's last place in the frame.
    bool onWheel(float distance) override;
    bool setKnobMode(vst::VstInt32 mode) override;

    // A parameter's new value, for the subclass to show.
    virtual void setParameter(vst::VstInt32 /*index*/, float /*value*/) {}

    CFrame* getFrame() const override { return frame; }
    int32_t getKnobMode() const override { return knobMode; }

protected:
    vst::ERect rect{};
    CFrame* frame = nullptr;

private:
    int32_t knobMode = 0;
};

} // namespace VSTGUI
