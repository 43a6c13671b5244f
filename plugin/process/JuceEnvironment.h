// JUCE's GUI environment for the plug-in instances of this process: started
// by the first live instance, stopped by the last. JUCE's messages (timers,
// alerts, the browser, the X events of our windows) are dispatched only when
// the editor's idle calls dispatchPendingMessages, which never blocks.
//
// The UI thread. Hosts differ in their threads: most create plug-ins and
// drive the editor on one thread, while Ardour creates them on its GUI
// thread and makes every editor call from a thread of its own. So JUCE's
// message thread, which is the UI thread of every widget and window, follows
// the editor: each editor entry (open, idle, close, keys, wheel) claims it
// for the calling thread. Until an editor opens it is the thread that
// started the environment; stop claims it for the thread that deletes the
// last instance, so that JUCE shuts down on its message thread. The one rule
// a host must keep is to make its editor calls from one thread at a time;
// creating and deleting instances, parameters, chunks and audio may run on
// any other thread meanwhile.
//
// The first live instance's PluginUi gives the environment its UI layer's
// part: tooltips, the look-and-feel and windows (IJuceGuiSetup), whose
// windowing (JUCE's desktop, which opens the display connection) starts only
// when an editor opens with a display named, and the prompts it serves
// (PromptService::get) while it runs. Without a display (no X server named in
// DISPLAY) the environment is headless: no window is ever made, nothing
// connects to an X server, and it serves a recording (non-interactive) prompt
// service instead, so that no prompt ever waits for a user.
//
// Threads: start/stop on the thread that creates and deletes plug-in
// instances (the caller serialises them); claimUiThread from the editor's
// entries; isUiThread from any thread, the audio thread included (it reads
// one atomic); dispatchPendingMessages on the message thread only (a call
// from any other thread does nothing), hasPendingMessages on it too.
#pragma once

struct PluginUi;

class JuceEnvironment
{
public:
    // Upper bound of messages handled by one dispatch call, so a message that
    // posts itself again cannot hold the UI thread.
    static constexpr int kMaxMessagesPerDispatch = 256;

    // Starts the environment with `ui`'s part (kept until stop); nothing when
    // it runs already.
    static void start(const PluginUi& ui);
    static void stop();
    static bool isRunning();
    // True when no X display is named for this process.
    static bool isHeadless();
    // Starts the UI layer's windowing once per environment; nothing when
    // headless or not running. Called by an editor that opens a window.
    static void startWindowing();
    static bool isWindowing();
    // Makes the calling thread JUCE's message thread and the UI thread, when
    // the environment runs; nothing otherwise. Cheap when it already is.
    static void claimUiThread();
    // Whether the caller runs on the UI thread while the environment runs;
    // without an environment, whether it is JUCE's message thread (or any
    // thread when JUCE has no message manager: headless tools and tests).
    // Takes no lock.
    static bool isUiThread();
    // Handles the JUCE messages that are already pending; returns how many.
    static int dispatchPendingMessages();
    // Whether dispatchPendingMessages may find something: data on one of the
    // connections JUCE's loop watches (a posted message, an X event). One look
    // that does not wait; on the message thread only. Events that a round
    // trip already read into Xlib's queue do not count (see
    // CFrame::hasQueuedEvents).
    static bool hasPendingMessages();
};
