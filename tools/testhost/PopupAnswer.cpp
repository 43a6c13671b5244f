#include "tools/testhost/PopupAnswer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace testhost {

namespace {

// The popups on the screen: mapped top-level windows that bypass the window manager.
std::vector<Window> popupWindows(Display* display) { return shownTopLevelWindows(display, true); }

// What the popups that are not one of `before` show: their windows and a
// sample of their pixels, so the test sees a key take effect (a highlight
// moves, a submenu opens, the menu closes) however slowly a loaded machine
// answers it.
std::vector<unsigned long> popupPicture(Display* display, const std::vector<Window>& before)
{
    std::vector<unsigned long> picture;
    for (Window popup : popupWindows(display))
    {
        if (std::find(before.begin(), before.end(), popup) != before.end())
            continue;
        picture.push_back(popup);
        const Screenshot shot = pictureOf(display, popup);
        for (int y = 0; y < shot.height; y += 2)
            for (int x = 0; x < shot.width; x += 2)
                picture.push_back(shot.at(x, y));
    }
    return picture;
}

constexpr auto kStep = std::chrono::milliseconds(50);
// Steps: 10 s for a popup to show or settle, 30 s for a key to show its
// effect. A loaded machine can take long over a key, and a key given up on
// too early may still act after the Escape meant to undo it, leaving the
// next try facing a different menu.
constexpr int kPatience = 200;
constexpr int kKeyPatience = 600;

} // namespace

std::vector<unsigned long> shownTopLevelWindows(Display* display, bool popupsOnly)
{
    std::vector<Window> shown;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return shown;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && (!popupsOnly || attributes.override_redirect == True))
            shown.push_back(children[i]);
    }
    if (children != nullptr)
        XFree(children);
    return shown;
}

Screenshot pictureOf(Display* display, unsigned long window)
{
    Screenshot shot;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return shot;
    XImage* image = XGetImage(display,
                              window,
                              0,
                              0,
                              static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height),
                              AllPlanes,
                              ZPixmap);
    if (image == nullptr)
        return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            shot.pixels.push_back(0xff000000u | (static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xffffffu));
    XDestroyImage(image);
    return shot;
}

std::vector<unsigned long> popupsNow()
{
    std::vector<unsigned long> popups;
    if (Display* display = XOpenDisplay(nullptr))
    {
        for (Window popup : popupWindows(display))
            popups.push_back(popup);
        XCloseDisplay(display);
    }
    return popups;
}

bool answerPopup(const std::vector<unsigned long>& before, const std::vector<unsigned long>& keysyms,
                 const std::function<void()>& shown)
{
    Display* keyboard = XOpenDisplay(nullptr);
    if (keyboard == nullptr)
        return false;
    auto waitUntil = [&](const std::function<bool()>& done, int patience = kPatience) {
        for (int wait = 0; wait < patience; ++wait)
        {
            if (done())
                return true;
            std::this_thread::sleep_for(kStep);
        }
        return false;
    };
    auto press = [keyboard](unsigned long keysym) {
        const KeyCode key = XKeysymToKeycode(keyboard, keysym);
        XTestFakeKeyEvent(keyboard, key, True, CurrentTime);
        XTestFakeKeyEvent(keyboard, key, False, CurrentTime);
        XSync(keyboard, False);
    };
    // The top-most popup that is not one of `before` (0 when none is left):
    // after a key opens a submenu, the submenu, which must have the keyboard
    // for the next key.
    auto newestPopup = [&] {
        Window newest = 0;
        for (Window popup : popupWindows(keyboard)) // bottom to top
            if (std::find(before.begin(), before.end(), popup) == before.end())
                newest = popup;
        return newest;
    };
    // Gives `popup` the keyboard unless one of the new popups has it already.
    // Once the menu has it, it stays where it is: JUCE hands a key that comes
    // to any window of its menu to the newest (modal) submenu, and a move of
    // the keyboard from one of its menu's windows to another made JUCE drop
    // the whole menu now and then on a loaded machine. False when the popup
    // went meanwhile.
    auto giveFocus = [&](Window popup) {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(keyboard, &focused, &revert);
        const std::vector<Window> popups = popupWindows(keyboard);
        const bool withTheMenu = std::find(popups.begin(), popups.end(), focused) != popups.end()
                                 && std::find(before.begin(), before.end(), focused) == before.end();
        if (!withTheMenu)
        {
            XSetInputFocus(keyboard, popup, RevertToPointerRoot, CurrentTime);
            XSync(keyboard, False);
        }
        return newestPopup() == popup;
    };
    // Drawn and settled: the same picture twice, a few steps apart.
    auto settle = [&] {
        std::vector<unsigned long> picture = popupPicture(keyboard, before);
        waitUntil([&] {
            std::this_thread::sleep_for(4 * kStep);
            std::vector<unsigned long> now = popupPicture(keyboard, before);
            const bool settled = now == picture;
            picture = std::move(now);
            return settled;
        });
    };
    bool answered = false;
    if (waitUntil([&] { return newestPopup() != 0; }))
    {
        settle();
        if (shown)
            shown();
        bool keysTookEffect = true;
        for (unsigned long keysym : keysyms)
        {
            // A popup that closed before its keys were all given (JUCE may
            // drop a menu while the keyboard moves between its windows)
            // took no answer: the caller tries again.
            const Window popup = newestPopup();
            if (popup == 0)
            {
                std::fprintf(stderr, "answerPopup: the popup closed before key %#lx\n", keysym);
                keysTookEffect = false;
                break;
            }
            if (!giveFocus(popup))
            {
                std::fprintf(
                    stderr, "answerPopup: the popup closed as the keyboard moved to it, before key %#lx\n", keysym);
                keysTookEffect = false;
                break;
            }
            const std::vector<unsigned long> beforeKey = popupPicture(keyboard, before);
            press(keysym);
            if (!waitUntil([&] { return popupPicture(keyboard, before) != beforeKey; }, kKeyPatience))
            {
                std::fprintf(stderr, "answerPopup: key %#lx took no effect\n", keysym);
                keysTookEffect = false;
                break;
            }
            settle();
        }
        answered = waitUntil([&] { return newestPopup() == 0; }) && keysTookEffect;
        for (int escape = 0; escape < 5 && newestPopup() != 0; ++escape)
        {
            press(XK_Escape);
            std::this_thread::sleep_for(4 * kStep);
        }
    }
    XCloseDisplay(keyboard);
    return answered;
}

} // namespace testhost
