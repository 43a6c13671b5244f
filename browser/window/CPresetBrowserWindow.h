// The preset browser's own window, "Sound MAP": a JUCE document window with
// a white background, the system's title bar and only a close button, which
// hides the window rather than deleting it. It owns its content, the
// browser, and takes the content's size. The prompts its content opens go
// to the editor it belongs to (PromptWindow).
// Threads: the UI thread (JUCE's message thread) only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/base/PromptWindow.h"
#include "plugin/library/mapsupport/PresetId.h"

namespace tarn {

class ISoundMapSupport;

class CPresetBrowserWindow : public PromptWindow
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

private:
    // The window's content: the one place that says what the window shows.
    static juce::Component* makeContent(ISoundMapSupport* soundMap);

    bool holdsTooltips = false;
};

} // namespace tarn
