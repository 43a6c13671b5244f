/*
 * Runs openbox as a child process for a test and waits until it manages the screen. start forks,
 * sends the child's output to /dev/null and execs the program, then polls the root window every 20
 * ms for _NET_SUPPORTING_WM_CHECK until it appears, the child exits or ten seconds pass. The
 * child's pid in process is the only state: a positive value is what stop signals and reaps, and
 * the destructor calls stop. installed only searches PATH and starts nothing.
 */
#include "tests/support/ui/window/WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarn::test {

namespace {

constexpr const char* kProgram = "openbox";
// How long it may take to manage the screen (it starts in well under a
// second on an idle machine).
constexpr int kPatienceMs = 10000;

// Whether a window manager has said on the root window that it runs
// (_NET_SUPPORTING_WM_CHECK, as EWMH managers do).
bool managerRuns(Display* display)
{
    // Passing True returns None when no client has made the atom yet, so no manager can have set
    // the property.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Only a single window-typed value counts; a missing property gives zero items.
    const bool set =
        XGetWindowProperty(
            display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data)
            == Success
        && items == 1;
    if (data != nullptr)
        XFree(data);
    return set;
}

} // namespace

WindowManager::~WindowManager() { stop(); }

bool WindowManager::installed()
{
    const char* path = std::getenv("PATH");
    // Without PATH the search falls back to two common folders.
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t from = 0;
    // The <= lets the last folder, which has no colon after it, be tried; for "/a:/b" it tries /a,
    // then /b, then from becomes 6 and the loop ends.
    while (from <= folders.size())
    {
        const size_t to = std::min(folders.find(':', from), folders.size());
        const std::string program = folders.substr(from, to - from) + "/" + kProgram;
        if (access(program.c_str(), X_OK) == 0)
            return true;
        from = to + 1;
    }
    return false;
}

bool WindowManager::start(std::string& error)
{
    // A second start while one runs succeeds without a new process.
    if (process > 0)
        return true;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        error = "no X display";
        return false;
    }
    // Taken before fork so the child can tell whether its parent died before the death signal was
    // set.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0)
    {
        // It goes with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If so, getppid no longer matches and the child leaves rather than outlive the test.
        if (getppid() != parent)
            _exit(1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        // exec returns only on failure; status 127 is then reaped by the polling loop.
        execlp(kProgram, kProgram, "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0)
    {
        XCloseDisplay(display);
        error = "fork failed";
        return false;
    }
    process = child;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    bool running = false;
    while (!running && std::chrono::steady_clock::now() < end)
    {
        int status = 0;
        // A child that already exited is reaped here, and process is zeroed so stop will not
        // signal its pid.
        if (waitpid(process, &status, WNOHANG) == process)
        {
            process = 0;
            break;
        }
        running = managerRuns(display);
        if (!running)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(display);
    if (!running)
    {
        // Also ends a manager that is alive but never set the property in time.
        stop();
        error = std::string(kProgram) + " did not start (sudo apt-get install openbox)";
        return false;
    }
    return true;
}

void WindowManager::stop()
{
    if (process <= 0)
        return;
    kill(process, SIGTERM);
    int status = 0;
    waitpid(process, &status, 0);
    process = 0;
}

} // namespace tarn::test
