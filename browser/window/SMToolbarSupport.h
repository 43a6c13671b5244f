// The top bar's link to the preset browser window: the Sound Map toggle
// creates the window on its first use and then shows or hides it; the
// toggle follows the window's visibility (its close button too); the bar's
// current preset reaches a visible browser at the bar's idle; the editor's
// close takes the window down.
//
// A deletion the browser asks for itself (from inside its own code) hides
// the window at once and deletes it at the next idle
// (syncBrowserSelection), so none of the browser's code runs on a deleted
// object.
//
// Threads: the UI thread (JUCE's message thread) only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "plugin/library/mapsupport/PresetId.h"

namespace VSTGUI {
class COnOffButton;
}

namespace tarn {

class CPresetBrowserWindow;
class ISoundMapSupport;

class SMToolbarSupport : public juce::ComponentListener
{
public:
    // Where the window's top-left corner goes on the screen when no editor
    // is in scope (PromptOwner); else it goes as far from the editor's
    // corner, and stays with the host's window that holds the editor.
    static constexpr int kWindowLeft = 20;
    static constexpr int kWindowTop = 50;
    // closeBrowserWindow lets JUCE's queued messages for the window run
    // this many times, up to 1 ms each, before deleting it.
    static constexpr int kCloseDispatchRuns = 50;

    SMToolbarSupport();
    ~SMToolbarSupport() override;

    // The first call creates the window by its editor and shows it; later
    // calls show a hidden window or hide a visible one. Nothing without a
    // display.
    void toggleBrowserWindow(ISoundMapSupport* soundMap);
    // Takes the window off the screen, lets JUCE's queued messages for it
    // run, deletes it and turns the toggle off.
    void closeBrowserWindow();
    // Stores the preset for the browser to select at the next idle;
    // `edited` when the sound is no longer that preset as stored.
    void setCurrentPresetId(PresetId id, bool edited = false);
    // At the bar's idle: deletes a window whose deletion was asked, then
    // hands a pending preset to a visible browser.
    void syncBrowserSelection();

    void componentVisibilityChanged(juce::Component& component) override;
    virtual void browserWindowHook() = 0;
    // Hides the window now and deletes it at the next idle; turns the toggle
    // off.
    virtual void deleteBrowserWindow();

    CPresetBrowserWindow* getBrowserWindow() const { return window.get(); }
    bool isBrowserWindowVisible() const;
    // The bar's Sound Map toggle (null once the bar released it).
    void setToolbarButton(VSTGUI::COnOffButton* button) { toolbarButton = button; }
    VSTGUI::COnOffButton* getToolbarButton() const { return toolbarButton; }

private:
    void showToggle(bool on);

    std::unique_ptr<CPresetBrowserWindow> window;
    std::unique_ptr<CPresetBrowserWindow> retired; // hidden, deleted at the next idle
    VSTGUI::COnOffButton* toolbarButton = nullptr;
    bool pending = false;
    PresetId pendingId = tarn::kNoPresetId;
    bool pendingEdited = false;
};

} // namespace tarn
