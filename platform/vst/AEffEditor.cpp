/*
 * Default editor behaviour: the constructor registers with the owning effect, open only records
 * the parent window, close forgets it, and no rectangle is offered.
 */
#include "platform/vst/AEffEditor.h"

#include "platform/vst/AudioEffect.h"

namespace vst {

AEffEditor::AEffEditor(AudioEffect* owner) : effect(owner)
{
    if (effect != nullptr)
        effect->setEditor(this);
}

bool AEffEditor::getRect(ERect** rect)
{
    if (rect != nullptr)
        *rect = nullptr;
    return false;
}

bool AEffEditor::open(void* parentWindow)
{
    systemWindow = parentWindow;
    // isOpen turns true after this call although false is returned.
    return false;
}

void AEffEditor::close() { systemWindow = nullptr; }

} // namespace vst
