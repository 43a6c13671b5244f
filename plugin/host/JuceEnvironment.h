// JUCE's GUI environment for the plug-in instances of this process: started
// by the first live instance, stopped by the last. The thread that starts it
// becomes JUCE's message thread; JUCE's messages (timers, alerts, the browser)
// are dispatched only when whatever drives the host's UI calls
// dispatchPendingMessages, which never blocks.
//
// Without a display (no X server named in DISPLAY) the environment is
// headless: no window is ever made, nothing connects to an X server, and
// unless a prompt service is already installed a recording
// (non-interactive) one is, so that no prompt ever waits for a user.
// Tooltips, the look-and-feel and windows are the UI layer's part
// (IJuceGuiSetup); its windowing (JUCE's desktop, which opens the display
// connection) starts only when an editor opens with a display named.
//
// Threads: start/stop on the thread that creates and deletes plug-in
// instances (the caller serialises them); dispatchPendingMessages on the
// message thread only (a call from any other thread does nothing);
// installGui before the first start.
#pragma once

class IJuceGuiSetup;

class JuceEnvironment
{
public:
    // Upper bound of messages handled by one dispatch call, so a message that
    // posts itself again cannot hold the UI thread.
    static constexpr int kMaxMessagesPerDispatch = 256;

    // The UI layer's part of start and stop; it must outlive the process's
    // last stop.
    static void installGui(IJuceGuiSetup* gui);
    static void start();
    static void stop();
    static bool isRunning();
    // True when no X display is named for this process.
    static bool isHeadless();
    // Starts the UI layer's windowing once per environment; nothing when
    // headless or not running. Called by an editor that opens a window.
    static void startWindowing();
    static bool isWindowing();
    // Handles the JUCE messages that are already pending; returns how many.
    static int dispatchPendingMessages();
};
