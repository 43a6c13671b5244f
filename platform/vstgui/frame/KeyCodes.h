// A JUCE key press as the VstKeyCode hosts send: letters as lower-case
// characters, other keys as virtual keys, the modifiers as bits (control 8).
// Pure.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/vst/VstApi.h"

namespace VSTGUI {

class KeyCodes
{
public:
    static vst::VstKeyCode fromJuce(const juce::KeyPress& key);
};

} // namespace VSTGUI
