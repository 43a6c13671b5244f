/*
 * Drives a real X display for editor tests. EditorWindow opens its own connection, creates and
 * maps a host window for the editor, and makes every X request on the EditorThread given to
 * create, or on the caller when there is none, so the connection is used from one thread. Tests
 * read the window tree, focus and pixels, fake pointer and key input through XTest, and move the
 * host window into new top-level holders or tie it to a host main window. ScreenLook and the free
 * functions look at the screen through connections of their own.
 */
#include "tools/testhost/EditorWindow.h"

// Before Xlib, whose macros would clash with their names.
#include <juce_graphics/juce_graphics.h>

#include "platform/vst/VstApi.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace testhost {

namespace {

// X errors (a window the plug-in already destroyed, say) are a test's
// business, not a reason to end the process.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// The parent and the direct children (bottom first) of `window`; false when
// the display knows no such window.
bool queryTree(Display* display, Window window, Window& parent, std::vector<Window>& children)
{
    Window root = 0;
    Window* kids = nullptr;
    unsigned int n = 0;
    children.clear();
    if (XQueryTree(display, window, &root, &parent, &kids, &n) == 0)
        return false;
    // XQueryTree hands back a list that must be freed; it is copied first so the vector outlives
    // XFree.
    children.assign(kids, kids + n);
    if (kids != nullptr)
        XFree(kids);
    return true;
}

// Counts every descendant, not only direct children: a window with two children, one of which has
// three, gives 5.
void countBelow(Display* display, Window window, int& count)
{
    Window parent = 0;
    std::vector<Window> children;
    if (!queryTree(display, window, parent, children))
        return;
    for (Window child : children)
    {
        ++count;
        countBelow(display, child, count);
    }
}

// The VST virtual key of an X keysym; 0 for the keys that are characters.
int32_t virtualKeyOf(KeySym keysym)
{
    struct Pair
    {
        KeySym keysym;
        int32_t virtualKey;
    };
    static constexpr Pair kKeys[] = {
        {XK_BackSpace, vst::VKEY_BACK},
        {XK_Tab, vst::VKEY_TAB},
        {XK_Return, vst::VKEY_RETURN},
        {XK_Escape, vst::VKEY_ESCAPE},
        {XK_space, vst::VKEY_SPACE},
        {XK_End, vst::VKEY_END},
        {XK_Home, vst::VKEY_HOME},
        {XK_Left, vst::VKEY_LEFT},
        {XK_Up, vst::VKEY_UP},
        {XK_Right, vst::VKEY_RIGHT},
        {XK_Down, vst::VKEY_DOWN},
        {XK_Page_Up, vst::VKEY_PAGEUP},
        {XK_Page_Down, vst::VKEY_PAGEDOWN},
        {XK_Insert, vst::VKEY_INSERT},
        {XK_Delete, vst::VKEY_DELETE},
    };
    for (const Pair& pair : kKeys)
        if (pair.keysym == keysym)
            return pair.virtualKey;
    // F1 to F12 map by their offset from XK_F1 onto VKEY_F1, so F3 gives VKEY_F1 + 2.
    if (keysym >= XK_F1 && keysym <= XK_F12)
        return static_cast<int32_t>(vst::VKEY_F1 + (keysym - XK_F1));
    return 0;
}

} // namespace

Screenshot grabRoot(Display* display, int x, int y, int width, int height)
{
    Screenshot shot;
    // Reads from the root window, so the shot is whatever shows on screen in that area, including
    // any window covering it.
    XImage* image = XGetImage(display,
                              DefaultRootWindow(display),
                              x,
                              y,
                              static_cast<unsigned>(width),
                              static_cast<unsigned>(height),
                              AllPlanes,
                              ZPixmap);
    // When XGetImage gives no image, the shot stays 0 by 0 with no pixels, which writePng refuses.
    if (image == nullptr)
        return shot;
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            shot.pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + column] =
                0xff000000u | (static_cast<uint32_t>(XGetPixel(image, column, row)) & 0xffffffu);
    XDestroyImage(image);
    return shot;
}

std::string windowTitle(Display* display, unsigned long window)
{
    // WM_NAME as it is stored (toolkits store UTF-8 there too), else the
    // UTF-8 _NET_WM_NAME.
    std::string title;
    XTextProperty property{};
    if ((XGetWMName(display, window, &property) != 0
         || XGetTextProperty(display, window, &property, XInternAtom(display, "_NET_WM_NAME", False)) != 0)
        && property.value != nullptr)
    {
        // nitems bytes are copied as they are, with no conversion from the property's encoding.
        title.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
    }
    return title;
}

ManagedWindowFacts managedWindowFacts(Display* display, unsigned long window)
{
    ManagedWindowFacts facts;
    Window transientFor = 0;
    // A window without a transient-for hint keeps the default transientFor.
    if (XGetTransientForHint(display, window, &transientFor) != 0)
        facts.transientFor = transientFor;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Reads _NET_WM_NAME raw, up to 1024 32-bit units. It records separately whether the value is
    // really 8-bit UTF8_STRING text.
    if (XGetWindowProperty(display,
                           window,
                           XInternAtom(display, "_NET_WM_NAME", False),
                           0,
                           1024,
                           False,
                           AnyPropertyType,
                           &type,
                           &format,
                           &items,
                           &after,
                           &data)
            == Success
        && data != nullptr)
    {
        facts.netName.assign(reinterpret_cast<const char*>(data), items);
        facts.netNameIsUtf8 = type == XInternAtom(display, "UTF8_STRING", False) && format == 8;
    }
    if (data != nullptr)
        XFree(data);
    // WM_STATE is set by a window manager on the windows it manages. Its first 32-bit item is the
    // state; an unmanaged window keeps the default.
    if (XGetWindowProperty(display,
                           window,
                           XInternAtom(display, "WM_STATE", False),
                           0,
                           1,
                           False,
                           AnyPropertyType,
                           &type,
                           &format,
                           &items,
                           &after,
                           &data)
            == Success
        && data != nullptr && format == 32 && items == 1)
        facts.wmState = static_cast<int>(*reinterpret_cast<const long*>(data));
    if (data != nullptr)
        XFree(data);
    data = nullptr;
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) != 0)
    {
        // A missing half of the class hint is stored as an empty string.
        facts.instanceName = hint.res_name != nullptr ? hint.res_name : "";
        facts.className = hint.res_class != nullptr ? hint.res_class : "";
        if (hint.res_name != nullptr)
            XFree(hint.res_name);
        if (hint.res_class != nullptr)
            XFree(hint.res_class);
    }
    XWindowAttributes attributes{};
    Window child = 0;
    if (XGetWindowAttributes(display, window, &attributes) != 0)
    {
        // The position is in root coordinates, so a window inside a manager's frame reports where
        // it really shows. The size is the window's own, without any frame.
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &facts.x, &facts.y, &child);
        facts.width = attributes.width;
        facts.height = attributes.height;
    }
    return facts;
}

namespace {

// The windows a user sees as top-level windows, bottom first: the children
// of the root and, under a window manager, the windows in its frames (the
// children of the root's children).
std::vector<Window> topLevelWindows(Display* display)
{
    std::vector<Window> found;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return found;
    for (unsigned int i = 0; i < count; ++i)
    {
        found.push_back(children[i]);
        Window* inner = nullptr;
        unsigned int innerCount = 0;
        // A frame's inner windows follow the frame in the list, so each client window comes right
        // after the frame that holds it.
        if (XQueryTree(display, children[i], &root, &parent, &inner, &innerCount) != 0)
        {
            found.insert(found.end(), inner, inner + innerCount);
            if (inner != nullptr)
                XFree(inner);
        }
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// IsViewable needs the window and all its ancestors mapped. A window that cannot be queried counts
// as not viewable.
bool viewable(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

} // namespace

// When asked for, shift is held around the key's press and release. XSync makes the server handle
// the fake events before this returns.
void pressKey(Display* display, unsigned long keysym, bool shift)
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

void typeCharacter(Display* display, char c)
{
    const auto keysym = static_cast<unsigned long>(static_cast<unsigned char>(c));
    const KeyCode key = XKeysymToKeycode(display, keysym);
    // Shift is pressed only when the key's unshifted keysym differs from the character; 'A' sits
    // on the key whose unshifted keysym is 'a'.
    pressKey(display, keysym, XkbKeycodeToKeysym(display, key, 0, 0) != keysym);
}

unsigned long shownWindowTitled(Display* display, const std::string& title)
{
    // Walks bottom first and returns the first viewable match, so of several windows with the
    // title the bottom-most wins; 0 when none matches.
    for (Window window : topLevelWindows(display))
        if (viewable(display, window) && windowTitle(display, window) == title)
            return window;
    return 0;
}

int stackingIndex(Display* display, unsigned long window)
{
    // The child of the root that holds the window, and its place among them.
    Window at = window;
    // Climbs parents to the ancestor whose parent is the root: the window itself, or the frame
    // that stacks among the root's children. Any failed query gives -1.
    for (;;)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, at, &root, &parent, &children, &count) == 0)
            return -1;
        if (children != nullptr)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        at = parent;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    int index = -1;
    // XQueryTree lists children bottom first, so the index counts from the bottom and 0 is the
    // lowest.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0)
        for (unsigned int i = 0; i < count; ++i)
            if (children[i] == at)
                index = static_cast<int>(i);
    if (children != nullptr)
        XFree(children);
    return index;
}

namespace {

// The direct children of `parent`, bottom first, with their titles.
std::vector<ScreenWindow> windowsBelow(Display* display, Window parent)
{
    std::vector<ScreenWindow> result;
    Window grandParent = 0;
    std::vector<Window> kids;
    if (!queryTree(display, parent, grandParent, kids))
        return result;
    for (size_t i = 0; i < kids.size(); ++i)
    {
        XWindowAttributes attributes;
        // A child whose attributes cannot be read is left out.
        if (XGetWindowAttributes(display, kids[i], &attributes) == 0)
            continue;
        // x and y are relative to parent. mapped means viewable, so an unmapped ancestor makes it
        // false.
        result.push_back({kids[i],
                          windowTitle(display, kids[i]),
                          attributes.x,
                          attributes.y,
                          attributes.width,
                          attributes.height,
                          attributes.map_state == IsViewable});
    }
    return result;
}

} // namespace

bool Screenshot::writePng(const std::string& path) const
{
    if (width <= 0 || height <= 0)
        return false;
    juce::Image image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    {
        // The BitmapData lives in its own scope, so it is closed before the image is encoded.
        const juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                data.setPixelColour(x, y, juce::Colour(at(x, y)));
    }
    const juce::File file(path);
    // The parent directory is made and any old file deleted first, because FileOutputStream
    // appends to an existing file rather than replacing it.
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream(image, out);
}

namespace {

// Maps a top-level window and waits until it shows. A window manager that is
// still starting can drop the map request, so it is asked again now and then.
bool mapAndWait(Display* display, ::Window window)
{
    // The window is asked again every 500 ms and polled every 5 ms; after 15 s, about 30 requests,
    // mapAndWait gives up.
    constexpr auto kAskAgain = std::chrono::milliseconds(500);
    constexpr auto kPatience = std::chrono::seconds(15);
    const auto start = std::chrono::steady_clock::now();
    auto asked = start;
    XMapWindow(display, window);
    XFlush(display);
    for (;;)
    {
        XEvent event;
        // Needs StructureNotifyMask selected on the window, as createHere does beforehand. Other
        // structure events for the window are taken and dropped.
        while (XCheckWindowEvent(display, window, StructureNotifyMask, &event))
            if (event.type == MapNotify)
                return true;
        const auto now = std::chrono::steady_clock::now();
        if (now - start > kPatience)
            return false;
        if (now - asked > kAskAgain)
        {
            XMapWindow(display, window);
            XFlush(display);
            asked = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

std::unique_ptr<EditorWindow> EditorWindow::create(int width, int height, int x, int y, std::string* error,
                                                   EditorThread* thread)
{
    std::unique_ptr<EditorWindow> w;
    // createHere runs on the editor thread, so the connection is opened there. thread is set
    // afterwards on the caller's side, before anyone else holds w.
    EditorThread::on(thread, [&] { w = createHere(width, height, x, y, error); });
    if (w != nullptr)
        w->thread = thread;
    return w;
}

std::unique_ptr<EditorWindow> EditorWindow::createHere(int width, int height, int x, int y, std::string* error)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        if (error != nullptr)
            *error = "no X display";
        return nullptr;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay(display);
        if (error != nullptr)
            *error = "the X server lacks XTest";
        return nullptr;
    }
    // Process-wide: from here on every X error, on any connection, is ignored.
    XSetErrorHandler(ignoreErrors);
    std::unique_ptr<EditorWindow> w(new EditorWindow());
    w->display = display;
    w->windowWidth = width;
    w->windowHeight = height;
    const int screen = DefaultScreen(display);
    w->hostWindow = XCreateSimpleWindow(display,
                                        RootWindow(display, screen),
                                        x,
                                        y,
                                        static_cast<unsigned>(width),
                                        static_cast<unsigned>(height),
                                        0,
                                        BlackPixel(display, screen),
                                        BlackPixel(display, screen));
    XStoreName(display, w->hostWindow, "Tarn test host");
    // KeyPressMask lets runIdles see keys typed into the host window; StructureNotifyMask gives
    // the MapNotify that mapAndWait waits for.
    XSelectInput(display, w->hostWindow, StructureNotifyMask | KeyPressMask);
    if (!mapAndWait(display, w->hostWindow))
    {
        if (error != nullptr)
            *error = "the host window was not mapped";
        // w still owns the display and the window here, and its destructor destroys the window and
        // closes the connection.
        return nullptr;
    }
    return w;
}

EditorWindow::~EditorWindow()
{
    // Runs on the editor thread, like every other use of the display. Each window that exists is
    // destroyed, and then the connection is closed.
    EditorThread::on(thread, [this] {
        if (hostWindow != 0)
            XDestroyWindow(display, hostWindow);
        if (holder != 0)
            XDestroyWindow(display, holder);
        if (hostMainWindow != 0)
            XDestroyWindow(display, hostMainWindow);
        XCloseDisplay(display);
    });
}

// Waits until the server has handled every request sent on this connection.
void EditorWindow::sync() const { XSync(display, False); }

void EditorWindow::runIdles(const std::function<void()>& idle, int count, int intervalMs)
{
    // Each round drains pending X events, then runs idle and sleeps intervalMs; count 10 at 20 ms
    // takes at least 200 ms. A final sync flushes what the idles sent.
    return EditorThread::answer(thread, [&] {
        for (int i = 0; i < count; ++i)
        {
            while (XPending(display) > 0)
            {
                XEvent event;
                XNextEvent(display, &event);
                // Only key presses aimed at the host window itself are handled; every other event
                // is dropped.
                if (event.type == KeyPress && event.xkey.window == hostWindow)
                    hostKeyPressed(XLookupKeysym(&event.xkey, 0), event.xkey.state);
            }
            idle();
            if (intervalMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
        }
        sync();
    });
}

std::vector<ChildWindow> EditorWindow::children() const
{
    // Direct children only, bottom first, with positions relative to the host window; empty once
    // the window is destroyed.
    return EditorThread::answer(thread, [&]() -> std::vector<ChildWindow> {
        std::vector<ChildWindow> result;
        if (hostWindow == 0)
            return result;
        for (const ScreenWindow& below : windowsBelow(display, hostWindow))
            result.push_back({below.id, below.x, below.y, below.width, below.height, below.mapped});
        return result;
    });
}

int EditorWindow::countWindowsBelow() const
{
    return EditorThread::answer(thread, [&] {
        int count = 0;
        if (hostWindow != 0)
            countBelow(display, hostWindow, count);
        return count;
    });
}

void EditorWindow::takeKeyboard()
{
    return EditorThread::answer(thread, [&] {
        // With RevertToParent, focus falls to the parent if the host window becomes unviewable.
        XSetInputFocus(display, hostWindow, RevertToParent, CurrentTime);
        sync();
    });
}

unsigned long EditorWindow::keyboardFocus() const
{
    return EditorThread::answer(thread, [&] {
        Window focus = 0;
        int revertTo = 0;
        XGetInputFocus(display, &focus, &revertTo);
        return static_cast<unsigned long>(focus);
    });
}

void EditorWindow::passKeysTo(std::function<bool(int32_t, int32_t, int32_t)> keyDown)
{
    // Replaced on the editor thread, where runIdles calls it through hostKeyPressed.
    EditorThread::answer(thread, [&] { passKey = std::move(keyDown); });
}

std::vector<unsigned long> EditorWindow::hostKeys() const
{
    // Copied on the editor thread, the only thread that appends to keptKeys.
    return EditorThread::answer(thread, [&] { return keptKeys; });
}

void EditorWindow::hostKeyPressed(unsigned long keysym, unsigned int state)
{
    int32_t character = 0;
    int32_t virtualKey = 0;
    // Named keys get a virtual key and printable ASCII gets its unshifted character. Anything
    // else, such as a modifier pressed alone, is ignored.
    if (const int32_t key = virtualKeyOf(keysym); key != 0)
        virtualKey = key;
    else if (keysym >= 0x20 && keysym < 0x7f)
        character = static_cast<int32_t>(keysym); // the unshifted key, as hosts give it
    else
        return; // a modifier alone
    // Space is in the virtual-key table and also goes out as a ' ' character.
    if (keysym == XK_space)
        character = ' ';
    int32_t modifiers = 0;
    if ((state & ShiftMask) != 0)
        modifiers |= vst::MODIFIER_SHIFT;
    if ((state & ControlMask) != 0)
        modifiers |= vst::MODIFIER_CONTROL;
    // Mod1 is taken as Alt.
    if ((state & Mod1Mask) != 0)
        modifiers |= vst::MODIFIER_ALTERNATE;
    // A key that passKey refuses, or any key when there is no passKey, is kept in order for
    // hostKeys; Escape refused by the editor ends up there as XK_Escape.
    if (!passKey || !passKey(character, virtualKey, modifiers))
        keptKeys.push_back(keysym);
}

bool EditorWindow::keyboardFocusInside() const
{
    return EditorThread::answer(thread, [&] {
        Window focus = 0;
        int revertTo = 0;
        XGetInputFocus(display, &focus, &revertTo);
        const Window root = DefaultRootWindow(display);
        // Climbs from the focused window towards the root, so focus in any window reparented under
        // the host window counts. PointerRoot and None (0) both count as outside.
        while (focus != 0 && focus != PointerRoot && focus != root)
        {
            if (focus == hostWindow)
                return true;
            Window parent = 0;
            std::vector<Window> children;
            if (!queryTree(display, focus, parent, children))
                return false;
            focus = parent;
        }
        return false;
    });
}

std::vector<ScreenWindow> EditorWindow::screenWindows() const
{
    return EditorThread::answer(thread, [&] { return windowsBelow(display, DefaultRootWindow(display)); });
}

// Converts host-window coordinates to root coordinates. It does not go through the editor thread
// itself; it is called from inside the routed calls of movePointer and grab.
void EditorWindow::screenPosition(int x, int y, int& screenX, int& screenY) const
{
    Window child = 0;
    XTranslateCoordinates(display, hostWindow, DefaultRootWindow(display), x, y, &screenX, &screenY, &child);
}

void EditorWindow::movePointer(int x, int y)
{
    return EditorThread::answer(thread, [&] {
        int sx = 0;
        int sy = 0;
        screenPosition(x, y, sx, sy);
        // XTest moves the real pointer, so the resulting events reach whichever window lies under
        // the point, including plug-in windows.
        XTestFakeMotionEvent(display, DefaultScreen(display), sx, sy, CurrentTime);
        sync();
    });
}

void EditorWindow::movePointerOnScreen(int x, int y)
{
    return EditorThread::answer(thread, [&] {
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
        sync();
    });
}

void EditorWindow::clickOnScreen(int x, int y, int button)
{
    return EditorThread::answer(thread, [&] {
        // The nested calls run at once, because isCurrent holds on the editor thread.
        movePointerOnScreen(x, y);
        pressButton(button);
        releaseButton(button);
    });
}

void EditorWindow::pressButton(int button)
{
    return EditorThread::answer(thread, [&] {
        XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, CurrentTime);
        sync();
    });
}

void EditorWindow::releaseButton(int button)
{
    return EditorThread::answer(thread, [&] {
        XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
        sync();
    });
}

void EditorWindow::click(int x, int y, int button)
{
    return EditorThread::answer(thread, [&] {
        movePointer(x, y);
        pressButton(button);
        releaseButton(button);
    });
}

void EditorWindow::wheel(int x, int y, int notches)
{
    return EditorThread::answer(thread, [&] {
        movePointer(x, y);
        // X button 4 scrolls up and 5 down: notches 3 gives three press-release pairs of button 4,
        // -2 gives two of button 5, and 0 gives none.
        const int button = notches > 0 ? 4 : 5;
        for (int i = 0; i < (notches > 0 ? notches : -notches); ++i)
        {
            pressButton(button);
            releaseButton(button);
        }
    });
}

void EditorWindow::holdPointer()
{
    return EditorThread::answer(thread, [&] {
        // While the grab holds, pointer motion and button events go to the host window on this
        // connection and not to other clients' windows.
        XGrabPointer(display,
                     hostWindow,
                     False,
                     PointerMotionMask | ButtonPressMask | ButtonReleaseMask,
                     GrabModeAsync,
                     GrabModeAsync,
                     None,
                     None,
                     CurrentTime);
        sync();
    });
}

void EditorWindow::releasePointer()
{
    return EditorThread::answer(thread, [&] {
        XUngrabPointer(display, CurrentTime);
        sync();
    });
}

void EditorWindow::typeKey(unsigned long keysym, bool control, bool shift)
{
    return EditorThread::answer(thread, [&] {
        const KeyCode key = XKeysymToKeycode(display, keysym);
        // A zero keycode marks a modifier that is not wanted. Control and then shift go down
        // before the key, and they come up after it in the same order.
        const KeyCode modifiers[] = {control ? XKeysymToKeycode(display, XK_Control_L) : KeyCode(0),
                                     shift ? XKeysymToKeycode(display, XK_Shift_L) : KeyCode(0)};
        for (KeyCode modifier : modifiers)
            if (modifier != 0)
                XTestFakeKeyEvent(display, modifier, True, CurrentTime);
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        for (KeyCode modifier : modifiers)
            if (modifier != 0)
                XTestFakeKeyEvent(display, modifier, False, CurrentTime);
        sync();
    });
}

void EditorWindow::typeText(const std::string& text)
{
    return EditorThread::answer(thread, [&] {
        for (const char c : text)
        {
            // The keysyms of printable ASCII are its codes; a character that
            // is not the key's unshifted one needs shift.
            const auto keysym = static_cast<unsigned long>(static_cast<unsigned char>(c));
            const KeyCode key = XKeysymToKeycode(display, keysym);
            typeKey(keysym, false, XkbKeycodeToKeysym(display, key, 0, 0) != keysym);
        }
    });
}

Screenshot EditorWindow::grab() const
{
    return EditorThread::answer(thread, [&]() -> Screenshot {
        // Empty shot after destroyWindow.
        if (hostWindow == 0)
            return {};
        sync();
        int sx = 0;
        int sy = 0;
        // The host window's origin in root coordinates, which becomes the corner of the grabbed
        // area.
        screenPosition(0, 0, sx, sy);
        // The root's pixels there: the window with every window inside it.
        return grabScreen(sx, sy, windowWidth, windowHeight);
    });
}

Screenshot EditorWindow::grabScreen(int x, int y, int width, int height) const
{
    return EditorThread::answer(thread, [&] {
        // The sync lets requests already sent on this connection land before the pixels are read.
        sync();
        return grabRoot(display, x, y, width, height);
    });
}

// Does not use the editor thread: it opens a connection just for this grab. Window ids are
// server-wide, so the host window id is valid on the new connection too.
Screenshot EditorWindow::grabFromAnotherConnection() const
{
    Screenshot shot;
    Display* other = XOpenDisplay(nullptr);
    if (other == nullptr || hostWindow == 0)
        return shot;
    int sx = 0;
    int sy = 0;
    Window child = 0;
    if (XTranslateCoordinates(other, hostWindow, DefaultRootWindow(other), 0, 0, &sx, &sy, &child) != 0)
        shot = grabRoot(other, sx, sy, windowWidth, windowHeight);
    XCloseDisplay(other);
    return shot;
}

void EditorWindow::destroyWindow()
{
    return EditorThread::answer(thread, [&] {
        if (hostWindow == 0)
            return;
        XDestroyWindow(display, hostWindow);
        // Zero marks the window as gone, and the calls that check it then do nothing.
        hostWindow = 0;
        sync();
    });
}

unsigned long EditorWindow::topLevel() const
{
    // The holder once moveIntoNewTopLevel has made one, else the host window.
    return EditorThread::answer(thread, [&] { return holder != 0 ? holder : hostWindow; });
}

void EditorWindow::waitForMapState(unsigned long window, bool mapped) const
{
    // Polls up to 300 times at 10 ms, about 3 s. It returns quietly on timeout or when the window
    // cannot be queried. IsUnviewable counts as mapped.
    for (int tries = 0; tries < 300; ++tries)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) == 0)
            return;
        if ((attributes.map_state != IsUnmapped) == mapped)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void EditorWindow::waitForParent(unsigned long window, unsigned long parent) const
{
    // Returns when the parent matches, when the window can no longer be queried, or after about 3
    // s.
    for (int tries = 0; tries < 300; ++tries)
    {
        Window at = 0;
        std::vector<Window> children;
        if (!queryTree(display, window, at, children) || at == parent)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void EditorWindow::tieToMainWindow()
{
    // Does not go through the editor thread; it is called from inside moveIntoNewTopLevel and
    // makeMainWindow. It marks the current top level as transient for the main window.
    if (hostMainWindow != 0)
        XSetTransientForHint(display, holder != 0 ? holder : hostWindow, hostMainWindow);
}

void EditorWindow::moveIntoNewTopLevel(bool destroyPrevious)
{
    return EditorThread::answer(thread, [&] {
        if (hostWindow == 0)
            return;
        const int screen = DefaultScreen(display);
        const Window root = RootWindow(display, screen);
        Window child = 0;
        int x = 0;
        int y = 0;
        // The host window's current place on screen, where the new holder is put.
        XTranslateCoordinates(display, hostWindow, root, 0, 0, &x, &y, &child);
        // On the first move the host window is itself top-level. Later it already sits inside the
        // previous holder.
        if (holder == 0)
        {
            // A top-level window leaves the window manager first (which then
            // gives it back to the root).
            XWithdrawWindow(display, hostWindow, screen);
            sync();
            waitForMapState(hostWindow, false);
            // The waits give the window manager time to unmap the window and hand it back to the
            // root before it is reparented.
            waitForParent(hostWindow, root);
        }
        const Window made = XCreateSimpleWindow(display,
                                                root,
                                                x,
                                                y,
                                                static_cast<unsigned>(windowWidth),
                                                static_cast<unsigned>(windowHeight),
                                                0,
                                                BlackPixel(display, screen),
                                                BlackPixel(display, screen));
        XStoreName(display, made, "Tarn test host");
        // Where the user asked for it: a window manager keeps the place.
        XSizeHints hints{};
        hints.flags = USPosition;
        hints.x = x;
        hints.y = y;
        XSetWMNormalHints(display, made, &hints);
        XSelectInput(display, made, KeyPressMask);
        const Window previous = holder;
        holder = made;
        // holder is set before tieToMainWindow, which ties whichever window is the top level at
        // that moment.
        tieToMainWindow();
        XMapWindow(display, made);
        sync();
        waitForMapState(made, true);
        XReparentWindow(display, hostWindow, made, 0, 0);
        // On the first move the host window was withdrawn, so it is mapped again here. Later it is
        // already mapped inside the previous holder.
        XMapWindow(display, hostWindow);
        sync();
        waitForMapState(hostWindow, true);
        // The old holder, now empty, is destroyed or only unmapped, as the caller asks.
        if (previous != 0)
        {
            if (destroyPrevious)
                XDestroyWindow(display, previous);
            else
                XUnmapWindow(display, previous);
        }
        sync();
    });
}

void EditorWindow::hideTopLevel()
{
    return EditorThread::answer(thread, [&] {
        const Window top = holder != 0 ? holder : hostWindow;
        // XWithdrawWindow unmaps the window and tells the window manager, which then stops
        // managing it.
        XWithdrawWindow(display, top, DefaultScreen(display));
        sync();
        waitForMapState(top, false);
    });
}

void EditorWindow::minimiseTopLevel()
{
    return EditorThread::answer(thread, [&] {
        const Window top = holder != 0 ? holder : hostWindow;
        // XIconifyWindow asks the window manager to iconify the window. waitForMapState then sees
        // the top level unmapped, or gives up after about 3 s.
        XIconifyWindow(display, top, DefaultScreen(display));
        sync();
        waitForMapState(top, false);
    });
}

void EditorWindow::restoreMainWindow()
{
    return EditorThread::answer(thread, [&] {
        if (hostMainWindow == 0)
            return;
        // Maps the main window and raises it to the top of the stack.
        XMapRaised(display, hostMainWindow);
        sync();
        waitForMapState(hostMainWindow, true);
    });
}

void EditorWindow::showTopLevel()
{
    return EditorThread::answer(thread, [&] {
        const Window top = holder != 0 ? holder : hostWindow;
        XMapWindow(display, top);
        sync();
        waitForMapState(top, true);
    });
}

unsigned long EditorWindow::makeMainWindow(int x, int y, int width, int height)
{
    return EditorThread::answer(thread, [&] {
        // Made once; later calls return the same window whatever their arguments.
        if (hostMainWindow != 0)
            return hostMainWindow;
        const int screen = DefaultScreen(display);
        // A light grey, unlike anything of the plug-in's windows.
        hostMainWindow = XCreateSimpleWindow(display,
                                             RootWindow(display, screen),
                                             x,
                                             y,
                                             static_cast<unsigned>(width),
                                             static_cast<unsigned>(height),
                                             0,
                                             BlackPixel(display, screen),
                                             0xc8c8c8);
        XStoreName(display, hostMainWindow, "Tarn test host main");
        XSizeHints hints{};
        hints.flags = USPosition;
        hints.x = x;
        hints.y = y;
        XSetWMNormalHints(display, hostMainWindow, &hints);
        XMapWindow(display, hostMainWindow);
        sync();
        waitForMapState(hostMainWindow, true);
        // Once the main window is mapped, the editor's top level is marked transient for it.
        tieToMainWindow();
        // The editor's window above it (a window manager keeps it there).
        XRaiseWindow(display, holder != 0 ? holder : hostWindow);
        sync();
        return hostMainWindow;
    });
}

// Opens a connection of its own. When none opens, the queries answer empty, 0 or -1 and move does
// nothing.
ScreenLook::ScreenLook() : display(XOpenDisplay(nullptr)) {}

ScreenLook::~ScreenLook()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

unsigned long ScreenLook::windowTitled(const std::string& title) const
{
    return display != nullptr ? shownWindowTitled(display, title) : 0;
}

std::vector<unsigned long> ScreenLook::windowsTitled(const std::string& title) const
{
    std::vector<unsigned long> found;
    if (display == nullptr)
        return found;
    // Every viewable top-level window with that title, bottom first.
    for (Window window : topLevelWindows(display))
        if (viewable(display, window) && windowTitle(display, window) == title)
            found.push_back(window);
    return found;
}

void ScreenLook::move(unsigned long window, int x, int y) const
{
    if (display == nullptr || window == 0)
        return;
    // Moves the named window through this connection and waits for the server to handle it.
    XMoveWindow(display, window, x, y);
    XSync(display, False);
}

int ScreenLook::stackingIndex(unsigned long window) const
{
    return display != nullptr && window != 0 ? testhost::stackingIndex(display, window) : -1;
}

ManagedWindowFacts ScreenLook::facts(unsigned long window) const
{
    return display != nullptr && window != 0 ? managedWindowFacts(display, window) : ManagedWindowFacts{};
}

} // namespace testhost
