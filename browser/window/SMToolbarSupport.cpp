/*
 * Owns the browser window and a retired one that waits to be deleted. toggleBrowserWindow creates,
 * shows and hides the window. closeBrowserWindow takes it down now, and deleteBrowserWindow takes
 * it down at the next idle. syncBrowserSelection delivers the stored preset. The toolbar button
 * follows the window's visibility through this listener.
 */
#include "browser/window/SMToolbarSupport.h"

#include "browser/base/GuestWindow.h"
#include "browser/window/CPresetBrowserWindow.h"
#include "platform/vstgui/controls/COnOffButton.h"
#include "plugin/process/JuceEnvironment.h"
#include "presets/prompts/PromptOwner.h"

namespace tarn {

SMToolbarSupport::SMToolbarSupport() = default;

SMToolbarSupport::~SMToolbarSupport() { closeBrowserWindow(); }

void SMToolbarSupport::toggleBrowserWindow(ISoundMapSupport* soundMap)
{
    // Each entry point first deletes any window that deleteBrowserWindow retired.
    retired.reset();
    if (window == nullptr)
    {
        if (JuceEnvironment::isHeadless())
            return;
        window = std::make_unique<CPresetBrowserWindow>(soundMap);
        // With the editor that opened it: by its corner, above its host.
        // Placed before it is on the desktop, so that the window system
        // hears of its final place only.
        PromptOwner* const owner = PromptOwner::current();
        window->setTopLeftPosition(kWindowLeft, kWindowTop);
        GuestWindow::place(*window, owner, GuestWindow::Place::byEditorCorner);
        window->addToDesktop(window->getDesktopWindowStyleFlags(), nullptr);
        window->setPromptOwner(owner);
        // Place::keep: the position set above stays, and the tie only makes the window transient
        // for the host window and names it.
        GuestWindow::tie(*window, owner, CPresetBrowserWindow::kTitle, GuestWindow::Place::keep);
        window->addComponentListener(this);
        window->setVisible(true);
        return;
    }
    if (window->isVisible())
    {
        window->setVisible(false);
        return;
    }
    // The host may have rebuilt its windows since the window last showed.
    GuestWindow::tie(
        *window, CPresetBrowserWindow::promptOwnerOf(*window), CPresetBrowserWindow::kTitle, GuestWindow::Place::keep);
    window->setVisible(true);
}

void SMToolbarSupport::closeBrowserWindow()
{
    retired.reset();
    if (window == nullptr)
        return;
    // Unregistered first, so the window's teardown no longer reaches componentVisibilityChanged;
    // the toggle is turned off explicitly below.
    window->removeComponentListener(this);
    window->removeFromDesktop();
    // This runs only on the message thread, since that is where the dispatch loop may run.
    // Elsewhere the window is deleted without waiting. The wait is at most about 50 ms, with
    // kCloseDispatchRuns at 50 and 1 ms per run.
    if (auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        messages != nullptr && messages->isThisTheMessageThread())
        for (int run = 0; run < kCloseDispatchRuns; ++run)
            messages->runDispatchLoopUntil(1);
    window.reset();
    showToggle(false);
}

void SMToolbarSupport::deleteBrowserWindow()
{
    if (window == nullptr)
        return;
    window->removeComponentListener(this);
    window->setVisible(false);
    // Any window already retired is deleted by this assignment.
    retired = std::move(window);
    showToggle(false);
}

void SMToolbarSupport::setCurrentPresetId(PresetId id, bool edited)
{
    // Only the latest call counts, and nothing reaches the browser until syncBrowserSelection.
    pendingId = id;
    pendingEdited = edited;
    pending = true;
}

void SMToolbarSupport::syncBrowserSelection()
{
    retired.reset();
    // An absent or hidden window leaves pending set, so the preset is delivered at a later idle
    // once the window shows.
    if (window == nullptr || !window->isVisible() || !pending)
        return;
    pending = false;
    window->selectPresetById(pendingId, pendingEdited);
}

void SMToolbarSupport::componentVisibilityChanged(juce::Component& component) { showToggle(component.isVisible()); }

bool SMToolbarSupport::isBrowserWindowVisible() const { return window != nullptr && window->isVisible(); }

void SMToolbarSupport::showToggle(bool on)
{
    if (toolbarButton == nullptr)
        return;
    toolbarButton->setValue(on ? 1.0f : 0.0f);
    toolbarButton->invalid();
}

} // namespace tarn
