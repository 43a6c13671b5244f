#include "plugin/process/JuceEnvironment.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <sys/epoll.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "plugin/process/IJuceGuiSetup.h"
#include "plugin/process/PluginUi.h"
#include "presets/prompts/PromptService.h"
#include "presets/prompts/RecordingPromptService.h"

namespace juce {
// JUCE's own step of its Linux message loop: handles one pending message, or
// returns false at once when none is pending and the argument is true.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace {

// The connections JUCE's loop watches (its message queue's, the X server's),
// gathered in one epoll set, so that a look at all of them is one system call
// that reads the set's ready list, without JUCE's lock (a poll of each costs
// twice as much from a cold cache, which every idle has). JUCE tells, from
// whichever thread changes them, when they change.
class WatchedConnections : public juce::LinuxEventLoopInternal::Listener
{
public:
    WatchedConnections() { juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this); }
    ~WatchedConnections() override
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
        closeSet();
    }
    WatchedConnections(const WatchedConnections&) = delete;
    WatchedConnections& operator=(const WatchedConnections&) = delete;

    void fdCallbacksChanged() override { stale = true; }

    // True when one of them has data, or when that cannot be known.
    bool anyReadable()
    {
        if (stale.exchange(false))
            gather();
        if (!watched)
            return true;
        epoll_event ready{};
        return epoll_wait(set, &ready, 1, 0) != 0;
    }

private:
    void gather()
    {
        // A fresh set: one made before holds connections JUCE has let go of.
        closeSet();
        set = epoll_create1(EPOLL_CLOEXEC);
        if (set < 0)
            return;
        const std::vector<int> fds = juce::LinuxEventLoopInternal::getRegisteredFds();
        for (const int fd : fds)
        {
            epoll_event wanted{};
            wanted.events = EPOLLIN;
            wanted.data.fd = fd;
            if (epoll_ctl(set, EPOLL_CTL_ADD, fd, &wanted) != 0)
                return; // one that cannot be watched: every look says "maybe"
        }
        watched = !fds.empty();
    }

    void closeSet()
    {
        if (set >= 0)
            close(set);
        set = -1;
        watched = false;
    }

    std::atomic<bool> stale{true};
    int set = -1;
    bool watched = false; // the set holds every connection, and there are some
};

struct EnvironmentState
{
    // Read by isUiThread from any thread while the environment runs.
    std::atomic<bool> running{false};
    // JUCE's message thread as last claimed, kept beside JUCE's own record,
    // which is behind a mutex that the audio thread must not take.
    std::atomic<std::thread::id> uiThread{};
    bool headless = true;
    bool windowing = false;
    IJuceGuiSetup* startedGui = nullptr; // the part that start ran, which stop undoes
    std::unique_ptr<WatchedConnections> connections;
    // The prompts a headless run serves.
    std::unique_ptr<tarn::PromptService> headlessPrompts;
};

EnvironmentState& state()
{
    static EnvironmentState s;
    return s;
}

bool environmentNames(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

} // namespace

// JUCE draws through X11 only; without DISPLAY it would fall back to ":0".
bool JuceEnvironment::isHeadless() { return !environmentNames("DISPLAY"); }

bool JuceEnvironment::isRunning() { return state().running; }

namespace {

void makeThisTheMessageThread()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    state().uiThread = std::this_thread::get_id();
}

} // namespace

void JuceEnvironment::claimUiThread()
{
    EnvironmentState& s = state();
    if (s.running && s.uiThread.load() != std::this_thread::get_id())
        makeThisTheMessageThread();
}

bool JuceEnvironment::isUiThread()
{
    EnvironmentState& s = state();
    if (s.running.load())
        return s.uiThread.load() == std::this_thread::get_id();
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    return messages == nullptr || messages->isThisTheMessageThread();
}

void JuceEnvironment::start(const PluginUi& ui)
{
    EnvironmentState& s = state();
    if (s.running)
        return;
    s.headless = isHeadless();

    juce::initialiseJuce_GUI();
    makeThisTheMessageThread();
    s.connections = std::make_unique<WatchedConnections>();

    if (s.headless)
    {
        s.headlessPrompts = std::make_unique<tarn::RecordingPromptService>();
        tarn::PromptService::serveEnvironment(s.headlessPrompts.get());
    }
    else
    {
        tarn::PromptService::serveEnvironment(ui.prompts);
    }

    s.startedGui = ui.gui;
    if (s.startedGui != nullptr)
        s.startedGui->start(s.headless);
    s.running = true;
}

void JuceEnvironment::startWindowing()
{
    EnvironmentState& s = state();
    if (!s.running || s.headless || s.windowing || s.startedGui == nullptr)
        return;
    s.windowing = true;
    s.startedGui->startWindowing();
}

bool JuceEnvironment::isWindowing() { return state().windowing; }

void JuceEnvironment::stop()
{
    EnvironmentState& s = state();
    if (!s.running)
        return;
    // The last instance goes on this thread, which may not be the one that
    // drove its editor: JUCE shuts down on its message thread.
    makeThisTheMessageThread();
    s.running = false;

    if (s.startedGui != nullptr)
        s.startedGui->stop();
    s.startedGui = nullptr;
    s.windowing = false;

    tarn::PromptService::serveEnvironment(nullptr);
    s.headlessPrompts.reset();
    s.connections.reset();
    juce::shutdownJuce_GUI();
}

bool JuceEnvironment::hasPendingMessages()
{
    EnvironmentState& s = state();
    return s.running && (s.connections == nullptr || s.connections->anyReadable());
}

int JuceEnvironment::dispatchPendingMessages()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || !manager->isThisTheMessageThread())
        return 0;
    int handled = 0;
    while (handled < kMaxMessagesPerDispatch && juce::dispatchNextMessageOnSystemQueue(true))
        ++handled;
    return handled;
}
