/*
 * Casts a frame's editor to a prompt owner; null for no frame, or for an editor that is not one.
 */
#include "editor/interface/EditorPromptOwner.h"

#include "platform/vstgui/frame/CFrame.h"
#include "presets/prompts/PromptOwner.h"

tarn::PromptOwner* EditorPromptOwner::of(const VSTGUI::CFrame* frame)
{
    return frame != nullptr ? dynamic_cast<tarn::PromptOwner*>(frame->getEditor()) : nullptr;
}
