#include "tools/testhost/ModalAnswerer.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "tools/testhost/EditorWindow.h"
#include "tools/testhost/PopupAnswer.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace testhost {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(100);
constexpr auto kSettle = std::chrono::milliseconds(150); // a new window draws and takes its place
constexpr int kSettleLooks = 20;
constexpr auto kBetweenKeys = std::chrono::milliseconds(120);
constexpr int kPatienceMs = 2000; // for a window to go after its keys
constexpr int kFallbackKeys = 6;

bool shown(Display* display, unsigned long window)
{
    const std::vector<unsigned long> windows = shownTopLevelWindows(display, false);
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

ModalWindow describe(Display* display, unsigned long id)
{
    ModalWindow window;
    window.id = id;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, id, &attributes) == 0)
        return window;
    window.popup = attributes.override_redirect == True;
    window.title = windowTitle(display, id);
    window.x = attributes.x;
    window.y = attributes.y;
    window.width = attributes.width;
    window.height = attributes.height;
    return window;
}

} // namespace

ModalAnswerer::ModalAnswerer(std::vector<std::string> ignoredTitles, Chooser chooser)
    : ignored(std::move(ignoredTitles)), choose(std::move(chooser)), watcher([this] { watch(); })
{
    // Windows shown from now on are answered.
    while (!ready.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

ModalAnswerer::~ModalAnswerer()
{
    stop = true;
    watcher.join();
}

std::vector<ModalAnswer> ModalAnswerer::answers() const
{
    const std::lock_guard<std::mutex> guard(mutex);
    return answered;
}

void ModalAnswerer::watch()
{
    Display* display = XOpenDisplay(nullptr);
    std::set<unsigned long> before;
    if (display != nullptr)
        for (unsigned long window : shownTopLevelWindows(display, false))
            before.insert(window);
    ready = true;
    if (display == nullptr)
        return;
    // Windows seen once (answered when still there at the next look), and
    // windows left alone while they stay mapped.
    std::set<unsigned long> seen;
    std::set<unsigned long> leftAlone;
    while (!stop.load())
    {
        const std::vector<unsigned long> now = shownTopLevelWindows(display, false);
        std::set<unsigned long> stillSeen;
        for (unsigned long id : now)
        {
            if (before.count(id) != 0 || leftAlone.count(id) != 0)
                continue;
            const ModalWindow window = describe(display, id);
            if (std::find(ignored.begin(), ignored.end(), window.title) != ignored.end())
                continue; // its title may come after its mapping: looked at again each time
            if (seen.count(id) == 0)
            {
                stillSeen.insert(id);
                continue;
            }
            answering = true;
            ModalAnswer answer = this->answer(display, window);
            answering = false;
            {
                const std::lock_guard<std::mutex> guard(mutex);
                answered.push_back(std::move(answer));
            }
            if (shown(display, id))
                leftAlone.insert(id); // deaf to every key: the owner's watchdog decides
            break;                    // the screen changed: look again
        }
        seen = std::move(stillSeen);
        // A window that went may come back (and its id be used again).
        for (auto it = leftAlone.begin(); it != leftAlone.end();)
            it = std::find(now.begin(), now.end(), *it) == now.end() ? leftAlone.erase(it) : std::next(it);
        std::this_thread::sleep_for(kPoll);
    }
    XCloseDisplay(display);
}

ModalAnswer ModalAnswerer::answer(Display* display, const ModalWindow& window)
{
    ModalAnswer result;
    result.window = window;
    result.keys = choose(window);
    // Drawn and settled: the same picture twice, a little apart.
    Screenshot picture = pictureOf(display, window.id);
    for (int look = 0; look < kSettleLooks; ++look)
    {
        std::this_thread::sleep_for(kSettle);
        Screenshot now = pictureOf(display, window.id);
        const bool settled = now.pixels == picture.pixels;
        picture = std::move(now);
        if (settled)
            break;
    }
    if (!result.keys.screenshotPath.empty())
        picture.writePng(result.keys.screenshotPath);
    XSetInputFocus(display, window.id, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    for (char c : result.keys.text)
        typeCharacter(display, c);
    for (unsigned long keysym : result.keys.keysyms)
    {
        if (!shown(display, window.id))
            break;
        pressKey(display, keysym);
        std::this_thread::sleep_for(kBetweenKeys);
    }
    auto gone = [&](int patienceMs) {
        for (int waited = 0; waited <= patienceMs; waited += static_cast<int>(kPoll.count()))
        {
            if (!shown(display, window.id))
                return true;
            std::this_thread::sleep_for(kPoll);
        }
        return false;
    };
    result.closedByKeys = gone(kPatienceMs);
    for (int key = 0; key < kFallbackKeys && !result.closedByKeys && !gone(0); ++key)
    {
        XSetInputFocus(display, window.id, RevertToPointerRoot, CurrentTime);
        pressKey(display, key % 2 == 0 ? XK_Escape : XK_Return);
        gone(500);
    }
    return result;
}

} // namespace testhost
