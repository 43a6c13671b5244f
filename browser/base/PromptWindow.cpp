/*
 * Looks up the prompt owner for any component: the component itself when it is a PromptWindow,
 * otherwise its nearest enclosing PromptWindow, else null.
 */
#include "browser/base/PromptWindow.h"

namespace tarn {

PromptOwner* PromptWindow::promptOwnerOf(const juce::Component& component)
{
    const auto* window = dynamic_cast<const PromptWindow*>(&component);
    if (window == nullptr)
        window = component.findParentComponentOfClass<PromptWindow>();
    return window != nullptr ? window->promptOwner : nullptr;
}

} // namespace tarn
