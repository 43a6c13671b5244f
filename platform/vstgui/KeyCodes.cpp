/*
 * Turns key presses from two sources, X11 key symbols and JUCE KeyPress objects, into VstKeyCode
 * values. Both paths look the key up in a table of virtual keys, map F1 to F12 by offset, and fill
 * in a lower-cased character only when no virtual key matched or the key is space. The shift, alt
 * and control flags are then OR-ed into the modifier. fromKeySym returns an all-zero code when it
 * finds neither a virtual key nor a character; fromJuce has no such early return.
 */
#include "platform/vstgui/KeyCodes.h"

#include <X11/keysym.h>

namespace VSTGUI {

namespace {

struct VirtualKey
{
    int juceCode;
    unsigned char virt;
};

const VirtualKey kVirtualKeys[] = {
    // clang-format off
    {juce::KeyPress::backspaceKey, vst::VKEY_BACK},    {juce::KeyPress::tabKey, vst::VKEY_TAB},
    {juce::KeyPress::returnKey, vst::VKEY_RETURN},     {juce::KeyPress::escapeKey, vst::VKEY_ESCAPE},
    {juce::KeyPress::spaceKey, vst::VKEY_SPACE},       {juce::KeyPress::endKey, vst::VKEY_END},
    {juce::KeyPress::homeKey, vst::VKEY_HOME},         {juce::KeyPress::leftKey, vst::VKEY_LEFT},
    {juce::KeyPress::upKey, vst::VKEY_UP},             {juce::KeyPress::rightKey, vst::VKEY_RIGHT},
    {juce::KeyPress::downKey, vst::VKEY_DOWN},         {juce::KeyPress::pageUpKey, vst::VKEY_PAGEUP},
    // clang-format on
    {juce::KeyPress::pageDownKey, vst::VKEY_PAGEDOWN},
    {juce::KeyPress::insertKey, vst::VKEY_INSERT},
    {juce::KeyPress::deleteKey, vst::VKEY_DELETE},
};

struct VirtualKeySym
{
    unsigned long keySym;
    unsigned char virt;
};

// Keypad variants map to the same virtual keys as the main keys, and XK_ISO_Left_Tab, which
// shift+tab gives, counts as tab.
const VirtualKeySym kVirtualKeySyms[] = {
    {XK_BackSpace, vst::VKEY_BACK},   {XK_Tab, vst::VKEY_TAB},
    {XK_ISO_Left_Tab, vst::VKEY_TAB}, {XK_Return, vst::VKEY_RETURN},
    {XK_KP_Enter, vst::VKEY_RETURN},  {XK_Escape, vst::VKEY_ESCAPE},
    {XK_space, vst::VKEY_SPACE},      {XK_End, vst::VKEY_END},
    {XK_KP_End, vst::VKEY_END},       {XK_Home, vst::VKEY_HOME},
    {XK_KP_Home, vst::VKEY_HOME},     {XK_Left, vst::VKEY_LEFT},
    {XK_KP_Left, vst::VKEY_LEFT},     {XK_Up, vst::VKEY_UP},
    {XK_KP_Up, vst::VKEY_UP},         {XK_Right, vst::VKEY_RIGHT},
    {XK_KP_Right, vst::VKEY_RIGHT},   {XK_Down, vst::VKEY_DOWN},
    {XK_KP_Down, vst::VKEY_DOWN},     {XK_Prior, vst::VKEY_PAGEUP},
    {XK_KP_Prior, vst::VKEY_PAGEUP},  {XK_Next, vst::VKEY_PAGEDOWN},
    {XK_KP_Next, vst::VKEY_PAGEDOWN}, {XK_Insert, vst::VKEY_INSERT},
    {XK_KP_Insert, vst::VKEY_INSERT}, {XK_Delete, vst::VKEY_DELETE},
    {XK_KP_Delete, vst::VKEY_DELETE},
};

// The character a key symbol types: Latin-1 symbols are their own code,
// Unicode symbols carry theirs, keypad digits and signs type what they show.
uint32_t characterOf(unsigned long keySym)
{
    // Printable ASCII and Latin-1 key symbols equal their code: XK_a, 0x61, types 'a'.
    if ((keySym >= 0x20 && keySym <= 0x7e) || (keySym >= 0xa0 && keySym <= 0xff))
        return static_cast<uint32_t>(keySym);
    // Key symbols whose top byte is 0x01 carry a Unicode code point in the low 24 bits: 0x010020AC
    // gives 0x20AC.
    if ((keySym & 0xff000000UL) == 0x01000000UL)
        return static_cast<uint32_t>(keySym & 0x00ffffffUL);
    // XK_KP_7 gives '0' + 7, that is '7'.
    if (keySym >= XK_KP_0 && keySym <= XK_KP_9)
        return static_cast<uint32_t>('0' + (keySym - XK_KP_0));
    switch (keySym)
    {
    case XK_KP_Decimal: return '.';
    case XK_KP_Add: return '+';
    case XK_KP_Subtract: return '-';
    case XK_KP_Multiply: return '*';
    case XK_KP_Divide: return '/';
    // Any other key symbol types nothing.
    default: return 0;
    }
}

} // namespace

vst::VstKeyCode KeyCodes::fromKeySym(unsigned long keySym, bool shift, bool alt, bool control)
{
    vst::VstKeyCode code{};
    for (const VirtualKeySym& v : kVirtualKeySyms)
        if (v.keySym == keySym)
            code.virt = v.virt;
    // XK_F3 gives VKEY_F1 + 2.
    if (keySym >= XK_F1 && keySym <= XK_F12)
        code.virt = static_cast<unsigned char>(vst::VKEY_F1 + (keySym - XK_F1));
    // Space keeps its virtual key and also gets the character ' '.
    if (code.virt == 0 || code.virt == vst::VKEY_SPACE)
        code.character = static_cast<vst::VstInt32>(
            juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(characterOf(keySym))));
    // A modifier key alone matches no table entry and types nothing, so it returns all zero,
    // without the modifier bits.
    if (code.virt == 0 && code.character == 0)
        return {};
    if (shift)
        code.modifier |= vst::MODIFIER_SHIFT;
    if (alt)
        code.modifier |= vst::MODIFIER_ALTERNATE;
    if (control)
        code.modifier |= vst::MODIFIER_CONTROL;
    return code;
}

vst::VstKeyCode KeyCodes::fromJuce(const juce::KeyPress& key)
{
    vst::VstKeyCode code{};
    const int juceCode = key.getKeyCode();
    for (const VirtualKey& v : kVirtualKeys)
        if (v.juceCode == juceCode)
            code.virt = v.virt;
    for (int f = 0; f < 12; ++f)
        if (juceCode == juce::KeyPress::F1Key + f)
            code.virt = static_cast<unsigned char>(vst::VKEY_F1 + f);
    if (code.virt == 0 || code.virt == vst::VKEY_SPACE)
    {
        juce::juce_wchar c = key.getTextCharacter();
        // With control held the text character is a control code (26 for Z).
        if (c < 32 && juceCode >= 32 && juceCode < 127)
            c = static_cast<juce::juce_wchar>(juceCode);
        code.character = static_cast<vst::VstInt32>(juce::CharacterFunctions::toLowerCase(c));
    }
    // Modifiers are added even when no virtual key or character was found.
    const juce::ModifierKeys mods = key.getModifiers();
    if (mods.isShiftDown())
        code.modifier |= vst::MODIFIER_SHIFT;
    if (mods.isAltDown())
        code.modifier |= vst::MODIFIER_ALTERNATE;
    if (mods.isCtrlDown())
        code.modifier |= vst::MODIFIER_CONTROL;
    return code;
}

} // namespace VSTGUI
