/*
 * Drives a plug-in's window the way a user would. Each call opens its own display connection and
 * polls until a top-level window with the title is shown; if none appears, no key is sent and the
 * result is false. It then optionally saves the window's picture, gives it the input focus, types
 * the text and presses the keys with short pauses, and polls until the window is gone.
 * answerWindow is the same path with no text.
 */
#include "tools/testhost/ScreenUser.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <thread>

#include "tools/testhost/EditorWindow.h"

namespace testhost {

namespace {

// The poll interval, and the unit of every pause below: 10 ms between characters, 100 ms between
// keys, 200 ms to settle.
constexpr auto kUserStep = std::chrono::milliseconds(50);

// Checks `done` once per step. With 10000 ms it checks at 0, 50, ... 10000, 201 times in all, and
// sleeps once more after the last failure; a negative patience returns false without a check.
bool waitUntil(int patienceMs, const std::function<bool()>& done)
{
    for (int waited = 0; waited <= patienceMs; waited += static_cast<int>(kUserStep.count()))
    {
        if (done())
            return true;
        std::this_thread::sleep_for(kUserStep);
    }
    return false;
}

// What `window` shows, as a screenshot.
Screenshot grabWindow(Display* display, Window window)
{
    // Takes the window's size from its attributes and its origin in root coordinates, then grabs
    // that rectangle of the root; either query failing gives an empty picture.
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = 0;
    if (XGetWindowAttributes(display, window, &attributes) == 0
        || XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) == 0)
        return {};
    return grabRoot(display, x, y, attributes.width, attributes.height);
}

} // namespace

bool ScreenUser::answerWindow(const std::string& title, const std::vector<unsigned long>& keysyms,
                              const std::string& screenshotPath, int patienceMs)
{
    return typeAndAnswer(title, {}, keysyms, screenshotPath, patienceMs);
}

bool ScreenUser::typeAndAnswer(const std::string& title, const std::string& text,
                               const std::vector<unsigned long>& keysyms, const std::string& screenshotPath,
                               int patienceMs)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    bool answered = false;
    if (waitUntil(patienceMs, [&] { return shownWindowTitled(display, title) != 0; }))
    {
        // Let it draw and take its place before the keys come.
        std::this_thread::sleep_for(4 * kUserStep);
        if (const Window window = shownWindowTitled(display, title); window != 0)
        {
            if (!screenshotPath.empty())
                grabWindow(display, window).writePng(screenshotPath);
            XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        }
        // Makes the server handle the focus request before the first key is sent.
        XSync(display, False);
        for (char c : text)
        {
            typeCharacter(display, c);
            std::this_thread::sleep_for(kUserStep / 5);
        }
        for (unsigned long keysym : keysyms)
        {
            pressKey(display, keysym);
            std::this_thread::sleep_for(2 * kUserStep);
        }
        // Only this wait decides the result; the Escapes below just keep a stuck window from
        // outliving the call.
        answered = waitUntil(patienceMs, [&] { return shownWindowTitled(display, title) == 0; });
        for (int escape = 0; escape < 5 && shownWindowTitled(display, title) != 0; ++escape)
        {
            pressKey(display, XK_Escape);
            std::this_thread::sleep_for(4 * kUserStep);
        }
    }
    XCloseDisplay(display);
    return answered;
}

} // namespace testhost
