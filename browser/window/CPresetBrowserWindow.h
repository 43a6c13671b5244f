// The preset browser's own window, "Sound MAP": a JUCE document window with
// a white background, the system's title bar and only a close button, which
// hides the window rather than deleting it. It owns its content, the
// browser, and takes the content's size.
// Threads: the UI thread (JUCE's message thread) only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin/library/PresetId.h"

namespace tarn {

class ISoundMapSupport;
class PromptOwner;

class CPresetBrowserWindow : public juce::DocumentWindow
{
public:
    static constexpr const char* kTitle = "Sound MAP";

    // Not yet on the desktop. `soundMap` may be null.
    explicit CPresetBrowserWindow(ISoundMapSupport* soundMap);
    // Deletes the content first, then the window.
    ~CPresetBrowserWindow() override;

    void closeButtonPressed() override;
    // A shown window holds JUCE's tooltip window (BrowserTooltips).
    void visibilityChanged() override;

    // The editor's current preset, for the content to select.
    void selectPresetById(PresetId id, bool edited = false);

    // The editor the window belongs to, for the prompts its content opens
    // (null: none). It outlives the window.
    void setPromptOwner(PromptOwner* owner) { promptOwner = owner; }
    // The owner of the window that holds `component` (null outside one).
    static PromptOwner* promptOwnerOf(const juce::Component& component);

private:
    // The window's content: the one place that says what the window shows.
    static juce::Component* makeContent(ISoundMapSupport* soundMap);

    bool holdsTooltips = false;
    PromptOwner* promptOwner = nullptr;
};

} // namespace tarn
