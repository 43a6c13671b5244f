// The frame window's keys as the VstKeyCode a host sends: virtual keys,
// lower-case characters, the shift, alt and control bits.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "platform/vstgui/KeyCodes.h"

using VSTGUI::KeyCodes;

namespace {

// One table row: an X key symbol and modifier state go in, and the three expected VstKeyCode
// fields come out. A virt of 0 means no virtual key, a character of 0 means no character, and both
// 0 means the key yields nothing.
struct KeyCase
{
    const char* what;
    unsigned long keySym;
    bool shift, alt, control;
    unsigned char virt;
    int32_t character;
    unsigned char modifier;
};

// Rows cover each branch of the mapping. For example, XK_Q with shift gives 'q' plus
// MODIFIER_SHIFT. The keysym 0x010003b1 carries a Unicode code point in its low bits under the X11
// convention, so it gives 0x3b1. F12 is expected at VKEY_F1 + 11, so the function keys must be
// consecutive in that enumeration.
const KeyCase kCases[] = {
    {"a letter", XK_a, false, false, false, 0, 'a', 0},
    {"a shifted letter stays lower-case, with the shift bit", XK_Q, true, false, false, 0, 'q', vst::MODIFIER_SHIFT},
    {"a shifted digit types its sign", XK_exclam, true, false, false, 0, '!', vst::MODIFIER_SHIFT},
    {"control and a letter", XK_z, false, false, true, 0, 'z', vst::MODIFIER_CONTROL},
    {"alt and a letter", XK_x, false, true, false, 0, 'x', vst::MODIFIER_ALTERNATE},
    {"a Latin-1 letter", XK_eacute, false, false, false, 0, 0xe9, 0},
    {"a Unicode symbol", 0x010003b1, false, false, false, 0, 0x3b1, 0},
    {"a keypad digit", XK_KP_7, false, false, false, 0, '7', 0},
    {"space is a virtual key and a character", XK_space, false, false, false, vst::VKEY_SPACE, ' ', 0},
    {"return", XK_Return, false, false, false, vst::VKEY_RETURN, 0, 0},
    {"the keypad's enter", XK_KP_Enter, false, false, false, vst::VKEY_RETURN, 0, 0},
    {"escape", XK_Escape, false, false, false, vst::VKEY_ESCAPE, 0, 0},
    {"backspace", XK_BackSpace, false, false, false, vst::VKEY_BACK, 0, 0},
    {"delete", XK_Delete, false, false, false, vst::VKEY_DELETE, 0, 0},
    {"shift and left", XK_Left, true, false, false, vst::VKEY_LEFT, 0, vst::MODIFIER_SHIFT},
    {"home", XK_Home, false, false, false, vst::VKEY_HOME, 0, 0},
    {"end", XK_End, false, false, false, vst::VKEY_END, 0, 0},
    {"page down", XK_Next, false, false, false, vst::VKEY_PAGEDOWN, 0, 0},
    {"shift-tab", XK_ISO_Left_Tab, true, false, false, vst::VKEY_TAB, 0, vst::MODIFIER_SHIFT},
    {"F1", XK_F1, false, false, false, vst::VKEY_F1, 0, 0},
    {"F12", XK_F12, false, false, false, static_cast<unsigned char>(vst::VKEY_F1 + 11), 0, 0},
    {"a modifier alone is no key", XK_Shift_L, true, false, false, 0, 0, 0},
    {"an unknown symbol is no key", XK_Pause, false, false, false, 0, 0, 0},
};

TEST(KeyCodes, XKeySymbolsBecomeWhatAHostSends)
{
    // Every row checks all three fields, and each failure names the row by its description, so one
    // bad case does not hide the others.
    for (const KeyCase& c : kCases)
    {
        const vst::VstKeyCode code = KeyCodes::fromKeySym(c.keySym, c.shift, c.alt, c.control);
        EXPECT_EQ(code.virt, c.virt) << c.what;
        EXPECT_EQ(code.character, c.character) << c.what;
        EXPECT_EQ(code.modifier, c.modifier) << c.what;
    }
}

} // namespace
