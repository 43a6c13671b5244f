// What the UI layer adds to JUCE's environment when it starts and stops: the
// tooltip window, the default look-and-feel, and the closing of whatever
// windows are still open. The UI layer installs it when the plug-in libraries
// are linked (see UiServices); without it the environment runs JUCE's
// messages only.
// Threads: the thread that starts and stops JuceEnvironment.
#pragma once

class IJuceGuiSetup {
 public:
  virtual ~IJuceGuiSetup() = default;
  // After JUCE is initialised and this thread made its message thread.
  virtual void start(bool headless) = 0;
  // Before JUCE shuts down.
  virtual void stop() = 0;
};
