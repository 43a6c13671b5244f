/*
 * Translates a JUCE key press into a VstKeyCode. A table lookup and the F1 to F12 range set the
 * virtual key, and a key with no virtual key, or space, also carries its lower-cased text
 * character. JUCE's shift, alt and control flags become modifier bits.
 */
#include "platform/vstgui/frame/KeyCodes.h"

namespace VSTGUI {

namespace {

// One row of the table: a JUCE key code and the VST virtual key it becomes.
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

} // namespace

vst::VstKeyCode KeyCodes::fromJuce(const juce::KeyPress& key)
{
    vst::VstKeyCode code{};
    const int juceCode = key.getKeyCode();
    for (const VirtualKey& v : kVirtualKeys)
        if (v.juceCode == juceCode)
            code.virt = v.virt;
    // F1 to F12 run in order in both code sets, so F5, which is F1Key + 4, becomes VKEY_F1 + 4.
    for (int f = 0; f < 12; ++f)
        if (juceCode == juce::KeyPress::F1Key + f)
            code.virt = static_cast<unsigned char>(vst::VKEY_F1 + f);
    // Space keeps both its virtual key and its character, so a view that reads either one finds
    // it.
    if (code.virt == 0 || code.virt == vst::VKEY_SPACE)
    {
        juce::juce_wchar c = key.getTextCharacter();
        // With control held the text character is a control code (26 for Z).
        if (c < 32 && juceCode >= 32 && juceCode < 127)
            c = static_cast<juce::juce_wchar>(juceCode);
        // Lower-casing means shift+A arrives as 'a' with MODIFIER_SHIFT set, not as 'A'.
        code.character = static_cast<vst::VstInt32>(juce::CharacterFunctions::toLowerCase(c));
    }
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
