#include "browser/CPresetBrowserWindow.h"

namespace {
// The browser's size, which the window takes.
constexpr int kContentWidth = 641;
constexpr int kContentHeight = 542;
} // namespace

CPresetBrowserWindow::CPresetBrowserWindow(tarn::ISoundMapSupport* soundMap)
    : juce::DocumentWindow(kTitle, juce::Colours::white, juce::DocumentWindow::closeButton, false)
{
    setUsingNativeTitleBar(true);
    setContentOwned(makeContent(soundMap), true);
}

CPresetBrowserWindow::~CPresetBrowserWindow() { clearContentComponent(); }

void CPresetBrowserWindow::closeButtonPressed() { setVisible(false); }

juce::Component* CPresetBrowserWindow::makeContent(tarn::ISoundMapSupport*)
{
    // An empty content of the browser's size until the browser fills the window.
    auto* content = new juce::Component();
    content->setSize(kContentWidth, kContentHeight);
    return content;
}

void CPresetBrowserWindow::selectPresetById(tarn::PresetId)
{
    // The empty content has nothing to select.
}
