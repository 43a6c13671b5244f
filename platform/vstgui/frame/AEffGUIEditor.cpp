/*
 * Connects host editor calls to the CFrame that a subclass creates and deletes. getRect hands out
 * the stored rectangle, and idle drives the frame's redraw. Key and wheel calls become frame
 * events. Each call that uses the frame checks it for null first, so calls made while no frame
 * exists do nothing and report unhandled.
 */
#include "platform/vstgui/frame/AEffGUIEditor.h"

namespace VSTGUI {

namespace {

VstKeyCode keyOf(vst::VstInt32 character, vst::VstInt32 virtualKey, vst::VstInt32 modifiers)
{
    VstKeyCode key{};
    key.character = character;
    // virt and modifier are stored as unsigned char, so only the low 8 bits of virtualKey and
    // modifiers survive.
    key.virt = static_cast<unsigned char>(virtualKey);
    key.modifier = static_cast<unsigned char>(modifiers);
    return key;
}

} // namespace

AEffGUIEditor::AEffGUIEditor(vst::AudioEffect* effect) : AEffEditor(effect) {}

bool AEffGUIEditor::getRect(vst::ERect** out)
{
    if (out == nullptr)
        return false;
    *out = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parentWindow)
{
    AEffEditor::open(parentWindow);
    return true;
}

void AEffGUIEditor::close() { AEffEditor::close(); }

void AEffGUIEditor::idle()
{
    if (frame != nullptr)
        frame->idle();
}

bool AEffGUIEditor::onKeyDown(vst::VstInt32 character, vst::VstInt32 virtualKey, vst::VstInt32 modifiers)
{
    VstKeyCode key = keyOf(character, virtualKey, modifiers);
    return onKeyDown(key);
}

bool AEffGUIEditor::onKeyUp(vst::VstInt32 character, vst::VstInt32 virtualKey, vst::VstInt32 modifiers)
{
    VstKeyCode key = keyOf(character, virtualKey, modifiers);
    return onKeyUp(key);
}

// A key counts as handled only when the frame returns exactly 1. An unhandled -1, or having no
// frame, gives false.
bool AEffGUIEditor::onKeyDown(VstKeyCode& key) { return frame != nullptr && frame->onKeyDown(key) == 1; }

bool AEffGUIEditor::onKeyUp(VstKeyCode& key) { return frame != nullptr && frame->onKeyUp(key) == 1; }

bool AEffGUIEditor::onWheel(float distance)
{
    if (frame == nullptr)
        return false;
    // The host gives only a distance, so the wheel goes to the pointer's last place and buttons as
    // tracked by the frame's own mouse events.
    return frame->onWheel(frame->getCurrentMouseLocation(), distance, frame->getCurrentMouseButtons());
}

bool AEffGUIEditor::setKnobMode(vst::VstInt32 mode)
{
    knobMode = mode;
    return true;
}

} // namespace VSTGUI
