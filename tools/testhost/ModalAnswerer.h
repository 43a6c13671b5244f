// A user who answers whatever window a plug-in puts on the screen for an
// answer (popup menus, which hold the host's editor call in their loop;
// message boxes, questions, text prompts and file choosers, which show
// between the host's editor calls): a thread of its own, on an X
// connection of its own, looks for new top-level windows, asks its owner
// which keys to give each one, gives it the keyboard (no window manager does
// here) and types. A window still shown after its keys gets Escape and
// Return in turn, so a lost key costs time instead of a hang. Windows shown
// before it started, and windows with one of the ignored titles (a
// plug-in's own non-modal window), are left alone. Needs a display.
// Threads: construct and destroy on one thread; answers() from any; the
// chooser runs on the answerer's own thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

namespace testhost {

// A window that appeared: its X id, title (empty for popups, which bypass
// the window manager) and place on the screen.
struct ModalWindow
{
    unsigned long id = 0;
    std::string title;
    bool popup = false;
    int x = 0, y = 0, width = 0, height = 0;
};

// What to give a window: text typed first (printable ASCII), then keys (X
// keysyms), and, when not empty, where to save its picture as PNG before.
struct ModalKeys
{
    std::string text;
    std::vector<unsigned long> keysyms;
    std::string screenshotPath;
};

struct ModalAnswer
{
    ModalWindow window;
    ModalKeys keys;
    bool closedByKeys = false; // false: it needed the fallback keys
};

class ModalAnswerer
{
public:
    using Chooser = std::function<ModalKeys(const ModalWindow&)>;

    ModalAnswerer(std::vector<std::string> ignoredTitles, Chooser chooser);
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    // Every window answered so far, in order.
    std::vector<ModalAnswer> answers() const;
    // Whether a window is being answered now.
    bool busy() const { return answering.load(); }

private:
    void watch();
    ModalAnswer answer(_XDisplay* display, const ModalWindow& window);

    const std::vector<std::string> ignored;
    const Chooser choose;
    mutable std::mutex mutex;
    std::vector<ModalAnswer> answered;
    std::atomic<bool> answering{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> ready{false};
    std::thread watcher;
};

} // namespace testhost
