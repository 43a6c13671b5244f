/*
 * Builds the browser's window around a new CPresetBrowser content, keeps JUCE's tooltip window
 * held exactly while the window is shown, and passes the editor's current preset on to that
 * content.
 */
#include "browser/window/CPresetBrowserWindow.h"

#include "browser/window/BrowserTooltips.h"
#include "browser/window/CPresetBrowser.h"

namespace tarn {

CPresetBrowserWindow::CPresetBrowserWindow(ISoundMapSupport* soundMap)
    : PromptWindow(kTitle, juce::Colours::white, juce::DocumentWindow::closeButton, false)
{
    setUsingNativeTitleBar(true);
    setContentOwned(makeContent(soundMap), true);
}

CPresetBrowserWindow::~CPresetBrowserWindow()
{
    clearContentComponent();
    if (holdsTooltips)
        BrowserTooltips::release();
}

void CPresetBrowserWindow::closeButtonPressed() { setVisible(false); }

void CPresetBrowserWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    // holdsTooltips records whether this window holds one, so an unchanged visibility returns and
    // each hold gets exactly one release, either here or in the destructor.
    if (isVisible() == holdsTooltips)
        return;
    holdsTooltips = isVisible();
    if (holdsTooltips)
        BrowserTooltips::hold();
    else
        BrowserTooltips::release();
}

juce::Component* CPresetBrowserWindow::makeContent(ISoundMapSupport* soundMap)
{
    return new tarn::CPresetBrowser(soundMap);
}

void CPresetBrowserWindow::selectPresetById(PresetId id, bool edited)
{
    // Null content or content of any other type does nothing.
    if (auto* browser = dynamic_cast<tarn::CPresetBrowser*>(getContentComponent()))
        browser->selectPresetById(static_cast<int>(id), edited);
}

} // namespace tarn
