// The host's X error handler while the editor is open, as Ardour runs it:
// GDK's handler ends the process on any X error unless one of GDK's own traps
// is open, and the host's GUI thread opens and closes such traps all the
// time, each time swapping Xlib's process-wide handler. The host hides and
// shows its window under a window manager (which destroys the frame that held
// it each time), or rebuilds its window tree and destroys the window that
// held the editor's window before: windows the editor watches go away under
// it. No X error of the editor's may ever reach the host's handler, which
// must be the one in force when the editor closes. Each row runs in a child
// process, so that a handler that ends the process ends the row alone.
// Needs a display (Xvfb); skipped without.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tests/support/hosts/PluginPaths.h"
#include "tests/support/library/TempDataFolder.h"
#include "tests/support/process/ChildProcess.h"
#include "tests/support/ui/window/HostWindowTest.h"
#include "tests/support/ui/window/WindowManager.h"
#include "tools/testhost/EditorThread.h"
#include "tools/testhost/EditorWindow.h"
#include "tools/testhost/LoadedPlugin.h"

namespace host_x_error_handler_test {

using tarn::test::EditorCalls;

// What the host does with its windows, again and again.
enum class HostChange
{
    hideAndShow, // hides its window and shows it again, under a window manager
    rebuild,     // moves the editor's window into a new top-level window, destroying the one before
};

// What the host's X error handler does with an error.
enum class HostHandler
{
    counts, // counts it and goes on
    exits,  // ends the process, as GDK's does
};

struct Row
{
    EditorCalls editorCalls;
    HostChange change;
    HostHandler handler;
    bool traps; // a second thread opens and closes traps as GDK's do
};

constexpr int kCycles = 100;
constexpr int kWidth = 1016;
constexpr int kHeight = 743;
// Idles after each change of the host's windows, and their interval.
constexpr int kIdlesPerStep = 3;
constexpr int kIdleIntervalMs = 5;
// How often the trap thread opens a trap.
constexpr auto kTrapInterval = std::chrono::microseconds(300);
// The exit code of a row whose handler ended it.
constexpr int kEndedByHandler = 42;

// The host's handler and what it saw; one per child process.
struct HostErrors
{
    HostHandler handler = HostHandler::counts;
    // A trap of the trap thread is open: an error is the trap's, not fatal.
    std::atomic<bool> trapOpen{false};
    // Errors of any connection but the trap thread's that reached a handler.
    std::atomic<int> reached{0};
    Display* trapDisplay = nullptr;
    std::function<void(const std::string&)> report;
};

HostErrors& hostErrors()
{
    static HostErrors errors;
    return errors;
}

int hostHandler(Display* display, XErrorEvent* error)
{
    HostErrors& errors = hostErrors();
    if (display == errors.trapDisplay)
        return 0;
    ++errors.reached;
    char text[160];
    std::snprintf(text,
                  sizeof text,
                  "error %d request %d.%d resource 0x%lx",
                  error->error_code,
                  error->request_code,
                  error->minor_code,
                  error->resourceid);
    if (errors.handler == HostHandler::exits && !errors.trapOpen)
    {
        errors.report(std::string("ended by the host's handler: ") + text);
        _exit(kEndedByHandler);
    }
    errors.report(std::string("reached the host's handler: ") + text);
    return 0;
}

int hostIoHandler(Display*) { _exit(kEndedByHandler + 1); }

// What GDK does around its own requests, on a connection of its own: saves
// the handler and installs its own, makes one round trip, puts the saved one
// back; every few hundred microseconds.
class TrapThread
{
public:
    TrapThread()
    {
        display = XOpenDisplay(nullptr);
        hostErrors().trapDisplay = display;
        if (display != nullptr)
            thread = std::thread([this] { run(); });
    }
    ~TrapThread()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        if (display != nullptr)
            XCloseDisplay(display);
    }
    TrapThread(const TrapThread&) = delete;
    TrapThread& operator=(const TrapThread&) = delete;
    int traps() const { return opened; }

private:
    void run()
    {
        HostErrors& errors = hostErrors();
        while (!stop)
        {
            const XErrorHandler saved = XSetErrorHandler(hostHandler);
            errors.trapOpen = true;
            XSync(display, False);
            errors.trapOpen = false;
            XSetErrorHandler(saved);
            ++opened;
            std::this_thread::sleep_for(kTrapInterval);
        }
    }

    Display* display = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    std::thread thread;
};

// The row, in the child: reports "done <cycles> <errors> <handlers kept>"
// at its end, or "failed: <why>".
void runRow(const Row& row, const std::function<void(const std::string&)>& report)
{
    HostErrors& errors = hostErrors();
    errors.handler = row.handler;
    errors.report = report;
    std::unique_ptr<testhost::EditorThread> editorThread;
    if (row.editorCalls == EditorCalls::onAnEditorThread)
        editorThread = std::make_unique<testhost::EditorThread>();
    std::string error;
    std::unique_ptr<testhost::LoadedPlugin> plugin =
        testhost::LoadedPlugin::load(tarn::test::pluginBuilds()[0].path, testhost::HostConfig{}, &error);
    if (plugin == nullptr)
        return report("failed: " + error);
    plugin->start(44100.0f, 512);
    plugin->driveEditorFrom(editorThread.get());
    std::unique_ptr<testhost::EditorWindow> window =
        testhost::EditorWindow::create(kWidth, kHeight, 40, 40, &error, editorThread.get());
    if (window == nullptr)
        return report("failed: " + error);
    // The host's handlers from here on (the window's set-up installs one of its own).
    XSetErrorHandler(hostHandler);
    XSetIOErrorHandler(hostIoHandler);
    if (!plugin->openEditor(window->window()))
        return report("failed: the editor did not open");
    const auto idles = [&] { window->runIdles([&] { plugin->idleEditor(); }, kIdlesPerStep, kIdleIntervalMs); };
    idles();
    int cycles = 0;
    {
        std::unique_ptr<TrapThread> traps = row.traps ? std::make_unique<TrapThread>() : nullptr;
        for (; cycles < kCycles; ++cycles)
        {
            if (row.change == HostChange::hideAndShow)
            {
                window->hideTopLevel();
                idles();
                window->showTopLevel();
            }
            else
            {
                window->moveIntoNewTopLevel(true);
            }
            idles();
        }
    }
    plugin->closeEditor();
    window->runIdles([] {}, 1, 0);
    const bool errorHandlerKept = XSetErrorHandler(hostHandler) == hostHandler;
    const bool ioHandlerKept = XSetIOErrorHandler(hostIoHandler) == hostIoHandler;
    window.reset();
    plugin.reset();
    report("done " + std::to_string(cycles) + " " + std::to_string(errors.reached.load()) + " "
           + std::to_string(errorHandlerKept && ioHandlerKept ? 1 : 0));
}

class HostXErrors : public ::testing::TestWithParam<Row>
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "no display";
        if (GetParam().change == HostChange::hideAndShow)
        {
            if (!tarn::test::WindowManager::installed())
                GTEST_SKIP() << "no window manager: sudo apt-get install openbox";
            std::string error;
            ASSERT_TRUE(windowManager.start(error)) << error;
        }
    }

    tarn::test::TempDataFolder data;
    tarn::test::WindowManager windowManager;
};

TEST_P(HostXErrors, NeverReachTheHostsHandler)
{
    const Row row = GetParam();
    tarn::test::ChildProcess child(
        [&row](const std::function<void(const std::string&)>& report) { runRow(row, report); });
    const std::vector<std::string> lines = child.readAll();
    const int code = child.wait();
    std::string said;
    for (const std::string& line : lines)
        said += line + "\n";
    EXPECT_NE(code, kEndedByHandler) << "the host's handler ended the host:\n" << said;
    ASSERT_EQ(code, 0) << said;
    ASSERT_FALSE(lines.empty());
    std::istringstream done(lines.back());
    std::string word;
    int cycles = -1;
    int reached = -1;
    int kept = -1;
    done >> word >> cycles >> reached >> kept;
    ASSERT_EQ(word, "done") << said;
    EXPECT_EQ(cycles, kCycles);
    EXPECT_EQ(reached, 0) << said;
    EXPECT_EQ(kept, 1) << "the host's error and IO-error handlers are in force after the editor closed";
}

std::vector<Row> rows()
{
    std::vector<Row> all;
    for (EditorCalls calls : {EditorCalls::onTheHostsThread, EditorCalls::onAnEditorThread})
        for (HostChange change : {HostChange::hideAndShow, HostChange::rebuild})
            for (HostHandler handler : {HostHandler::counts, HostHandler::exits})
                for (bool traps : {false, true})
                    all.push_back({calls, change, handler, traps});
    return all;
}

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    const Row& row = info.param;
    return std::string(row.change == HostChange::hideAndShow ? "hideAndShow" : "rebuild")
           + (row.handler == HostHandler::exits ? "_exitingHandler" : "_countingHandler") + (row.traps ? "_traps" : "")
           + (row.editorCalls == EditorCalls::onAnEditorThread ? "_editorThread" : "");
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostXErrors, ::testing::ValuesIn(rows()), rowName);

} // namespace host_x_error_handler_test
