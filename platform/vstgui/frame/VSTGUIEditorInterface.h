// What a frame needs of the editor that owns it. Threads: the UI thread.
#pragma once

#include <cstdint>

namespace VSTGUI {

class CFrame;

class VSTGUIEditorInterface
{
public:
    virtual ~VSTGUIEditorInterface() = default;
    virtual CFrame* getFrame() const = 0;
    // The knob mode the host asked for (effSetEditKnobMode); 0 until it asks.
    virtual int32_t getKnobMode() const = 0;
};

} // namespace VSTGUI
