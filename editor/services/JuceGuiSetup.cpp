/*
 * Sets JUCE's default typeface and look-and-feel once windowing starts. At stop, it deletes the
 * remaining top-level windows and puts JUCE's default look-and-feel back before freeing its own.
 */
#include "editor/services/JuceGuiSetup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/look/CMapLookAndFeel.h"

JuceGuiSetup::JuceGuiSetup() = default;

JuceGuiSetup::~JuceGuiSetup() = default;

void JuceGuiSetup::start(bool) {}

void JuceGuiSetup::startWindowing()
{
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName(
        juce::Font::getDefaultSansSerifFontName());
    lookAndFeel = std::make_unique<tarn::CMapLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel.get());
}

void JuceGuiSetup::stop()
{
    // Whatever top-level windows are still open (a browser window) go too.
    for (int n = juce::TopLevelWindow::getNumTopLevelWindows(); n > 0; --n)
    {
        // Index 0 is used each time because deleting a window takes it off JUCE's list, and n caps
        // the loop at the starting count.
        juce::TopLevelWindow* window = juce::TopLevelWindow::getTopLevelWindow(0);
        if (window == nullptr)
            break;
        window->removeFromDesktop();
        delete window;
    }
    if (lookAndFeel != nullptr)
    {
        // Only when windowing started: this reaches JUCE's desktop.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        lookAndFeel.reset();
    }
}
