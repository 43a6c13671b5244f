// The UI layer's part of JUCE's environment: once windowing starts (an editor
// opens with a display), the system's sans-serif typeface for JUCE's stock
// look-and-feel and the preset browser's look-and-feel as JUCE's default
// (each of which starts JUCE's desktop, so never before); at stop, the
// closing of every top-level window still open (a browser window, which
// takes JUCE's tooltip window along).
// Threads: the thread that starts and stops JuceEnvironment.
#pragma once

#include <memory>

#include "plugin/process/IJuceGuiSetup.h"

namespace tarn {
class CMapLookAndFeel;
}

class JuceGuiSetup : public IJuceGuiSetup
{
public:
    JuceGuiSetup();
    ~JuceGuiSetup() override;

    void start(bool headless) override;
    void startWindowing() override;
    void stop() override;

private:
    std::unique_ptr<tarn::CMapLookAndFeel> lookAndFeel;
};
