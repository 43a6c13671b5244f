// A key press as the VstKeyCode hosts send: letters as lower-case
// characters, other keys as virtual keys, the modifiers as bits (control 8).
// From JUCE's key presses (JUCE's windows) or X11 key symbols (the frame's
// own window). Pure.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/vst/VstApi.h"

namespace VSTGUI {

class KeyCodes
{
public:
    static vst::VstKeyCode fromJuce(const juce::KeyPress& key);
    // `keySym` as Xlib looked it up for the key and its modifiers (shift
    // makes '!' of '1'); all zero for a key with neither a virtual key nor a
    // character (a modifier alone, say).
    static vst::VstKeyCode fromKeySym(unsigned long keySym, bool shift, bool alt, bool control);
};

} // namespace VSTGUI
