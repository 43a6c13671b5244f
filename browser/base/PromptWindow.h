// A document window that belongs to an editor: the prompts its content opens
// go to that editor's prompt owner. The views find it from any component
// inside the window.
// Threads: the UI thread (JUCE's message thread) only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarn {

class PromptOwner;

class PromptWindow : public juce::DocumentWindow
{
public:
    using juce::DocumentWindow::DocumentWindow;

    // The editor the window belongs to, for the prompts its content opens
    // (null: none). It outlives the window.
    void setPromptOwner(PromptOwner* owner) { promptOwner = owner; }
    // The owner of the window that holds `component` (null outside one).
    static PromptOwner* promptOwnerOf(const juce::Component& component);

private:
    PromptOwner* promptOwner = nullptr;
};

} // namespace tarn
