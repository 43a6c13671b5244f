// What the UI layer adds to JUCE's environment when it starts and stops: the
// tooltip window and the default look-and-feel once windowing starts (an
// editor opens with a display), and the closing of whatever windows are
// still open. The UI layer gives it to the plug-in in its PluginUi (see
// UiServices); without it the environment runs JUCE's messages only.
// Threads: the thread that starts and stops JuceEnvironment.
#pragma once

class IJuceGuiSetup
{
public:
    virtual ~IJuceGuiSetup() = default;
    // After JUCE is initialised and this thread made its message thread.
    virtual void start(bool headless) = 0;
    // When an editor opens a window (never headless): the parts that start
    // JUCE's desktop and with it the display connection.
    virtual void startWindowing() = 0;
    // Before JUCE shuts down.
    virtual void stop() = 0;
};
