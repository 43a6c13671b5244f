#include "tools/testhost/ScreenUser.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <thread>

#include "tools/testhost/EditorWindow.h"

namespace testhost {

namespace {

constexpr auto kStep = std::chrono::milliseconds(50);

bool waitUntil(int patienceMs, const std::function<bool()>& done)
{
    for (int waited = 0; waited <= patienceMs; waited += static_cast<int>(kStep.count()))
    {
        if (done())
            return true;
        std::this_thread::sleep_for(kStep);
    }
    return false;
}

void press(Display* display, unsigned long keysym, bool shift = false)
{
    const KeyCode key = XKeysymToKeycode(display, keysym);
    const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(display, shiftKey, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display, shiftKey, False, CurrentTime);
    XSync(display, False);
}

// A printable ASCII character, with shift where its key needs it.
void type(Display* display, char c)
{
    const auto keysym = static_cast<unsigned long>(static_cast<unsigned char>(c));
    const KeyCode key = XKeysymToKeycode(display, keysym);
    press(display, keysym, XkbKeycodeToKeysym(display, key, 0, 0) != keysym);
}

// What `window` shows, as a screenshot.
Screenshot grabWindow(Display* display, Window window)
{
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
        std::this_thread::sleep_for(4 * kStep);
        if (const Window window = shownWindowTitled(display, title); window != 0)
        {
            if (!screenshotPath.empty())
                grabWindow(display, window).writePng(screenshotPath);
            XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        }
        XSync(display, False);
        for (char c : text)
        {
            type(display, c);
            std::this_thread::sleep_for(kStep / 5);
        }
        for (unsigned long keysym : keysyms)
        {
            press(display, keysym);
            std::this_thread::sleep_for(2 * kStep);
        }
        answered = waitUntil(patienceMs, [&] { return shownWindowTitled(display, title) == 0; });
        for (int escape = 0; escape < 5 && shownWindowTitled(display, title) != 0; ++escape)
        {
            press(display, XK_Escape);
            std::this_thread::sleep_for(4 * kStep);
        }
    }
    XCloseDisplay(display);
    return answered;
}

} // namespace testhost
