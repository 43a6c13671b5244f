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
//
// JUCE's windowing (its desktop, the tooltip window and the browser's
// look-and-feel as JUCE's default) starts only when an editor opens with a
// display named, since starting it opens the display connection.
//
// Threads: start/stop on the thread that creates and deletes plug-in
// instances (the caller serialises them); dispatchPendingMessages on the
// message thread only (a call from any other thread does nothing).
#pragma once

#include <memory>

namespace tarn {
class PromptService;
}

class CMapLookAndFeel;

class JuceEnvironment {
 public:
  // Delay before a JUCE tooltip shows.
  static constexpr int kTooltipDelayMs = 300;
  // Upper bound of messages handled by one dispatch call, so a message that
  // posts itself again cannot hold the UI thread.
  static constexpr int kMaxMessagesPerDispatch = 256;

  static void start();
  static void stop();
  static bool isRunning();
  // True when no X display is named for this process.
  static bool isHeadless();
  // Starts JUCE's windowing, once per environment; nothing when headless.
  static void startWindowing();
  static bool isWindowing();
  // Handles the JUCE messages that are already pending; returns how many.
  static int dispatchPendingMessages();
};
