#include "plugin/JuceEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

#include "browser/CMapLookAndFeel.h"
#include "presets/PromptService.h"
#include "presets/RecordingPromptService.h"

namespace juce {
// JUCE's own step of its Linux message loop: handles one pending message, or
// returns false at once when none is pending and the argument is true.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace {

struct EnvironmentState {
  bool running = false;
  bool headless = true;
  bool windowing = false;
  std::unique_ptr<juce::TooltipWindow> tooltip;
  std::unique_ptr<CMapLookAndFeel> lookAndFeel;
  // The non-interactive prompt service installed for a headless run, and the
  // one it replaced.
  std::shared_ptr<tarn::PromptService> headlessPrompts;
};

EnvironmentState& state() {
  static EnvironmentState s;
  return s;
}

bool environmentNames(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

// JUCE draws through X11 only; without DISPLAY it would fall back to ":0".
bool JuceEnvironment::isHeadless() { return !environmentNames("DISPLAY"); }

bool JuceEnvironment::isRunning() { return state().running; }

void JuceEnvironment::start() {
  EnvironmentState& s = state();
  if (s.running) return;
  s.headless = isHeadless();

  juce::initialiseJuce_GUI();
  juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

  if (s.headless) {
    // Keep a service somebody installed (a test's recording one); otherwise
    // every prompt is recorded instead of shown.
    std::shared_ptr<tarn::PromptService> previous = tarn::PromptService::install(nullptr);
    if (previous != nullptr) {
      tarn::PromptService::install(previous);
    } else {
      s.headlessPrompts = std::make_shared<tarn::RecordingPromptService>();
      tarn::PromptService::install(s.headlessPrompts);
    }
  }
  s.running = true;
}

void JuceEnvironment::startWindowing() {
  EnvironmentState& s = state();
  if (!s.running || s.headless || s.windowing) return;
  s.windowing = true;
  s.tooltip = std::make_unique<juce::TooltipWindow>(nullptr, kTooltipDelayMs);
  juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName(
      juce::Font::getDefaultSansSerifFontName());
  s.lookAndFeel = std::make_unique<CMapLookAndFeel>();
  juce::LookAndFeel::setDefaultLookAndFeel(s.lookAndFeel.get());
}

bool JuceEnvironment::isWindowing() { return state().windowing; }

void JuceEnvironment::stop() {
  EnvironmentState& s = state();
  if (!s.running) return;
  s.running = false;

  if (s.tooltip != nullptr) {
    s.tooltip->removeFromDesktop();
    s.tooltip.reset();
  }
  // Whatever top-level windows are still open (a browser window) go too.
  for (int n = juce::TopLevelWindow::getNumTopLevelWindows(); n > 0; --n) {
    juce::TopLevelWindow* window = juce::TopLevelWindow::getTopLevelWindow(0);
    if (window == nullptr) break;
    window->removeFromDesktop();
    delete window;
  }
  if (s.windowing) {
    // Setting the default reaches JUCE's desktop: only when it was started.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    s.lookAndFeel.reset();
    s.windowing = false;
  }

  if (s.headlessPrompts != nullptr) {
    // Only take back our own service; a test may have installed another since.
    std::shared_ptr<tarn::PromptService> current = tarn::PromptService::install(nullptr);
    if (current != s.headlessPrompts) tarn::PromptService::install(current);
    s.headlessPrompts.reset();
  }
  juce::shutdownJuce_GUI();
}

int JuceEnvironment::dispatchPendingMessages() {
  auto* manager = juce::MessageManager::getInstanceWithoutCreating();
  if (manager == nullptr || !manager->isThisTheMessageThread()) return 0;
  int handled = 0;
  while (handled < kMaxMessagesPerDispatch && juce::dispatchNextMessageOnSystemQueue(true)) ++handled;
  return handled;
}
