// A window manager on the test's X display (openbox, as a desktop runs
// one): it frames, places and stacks top-level windows, raises a window the
// user clicks (with the windows transient for it) and gives it the keyboard.
// Started for tests that check what a user sees with one; stopped (and its
// process gone) when the object goes. Needs openbox; start says why not.
// Threads: the test's.
#pragma once

#include <string>

#include <sys/types.h>

namespace tarn::test {

class WindowManager
{
public:
    WindowManager() = default;
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Whether the program is installed (on PATH).
    static bool installed();
    // Starts it on DISPLAY and waits until it manages the screen; false,
    // with the reason in `error`, when it could not.
    bool start(std::string& error);
    void stop();
    bool isRunning() const { return process > 0; }

private:
    pid_t process = 0;
};

} // namespace tarn::test
