// A host's editor window under X11, for tests and tools: an Xlib top-level
// window of the editor's size that a plug-in opens its editor in, steady
// editor idles, input through XTest (the X server delivers it as a user's
// clicks and keys), the windows below it and screenshots of what the screen
// shows there. Needs a display (Xvfb in tests); create answers null without.
// Threads: the window and its X connection live on the host's editor
// thread when one is given (every call is carried over to it), else on the
// caller's thread, which then drives the plug-in's editor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/testhost/EditorThread.h"

struct _XDisplay;

namespace testhost {

// Pixels as 0xAARRGGBB, row by row (alpha always 255).
struct Screenshot
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
    bool writePng(const std::string& path) const;
};

struct ChildWindow
{
    unsigned long id;
    int x, y, width, height;
    bool mapped;
};

// A window directly below the screen's root (a plug-in's own top-level
// window, say), with its title.
struct ScreenWindow
{
    unsigned long id;
    std::string name;
    int x, y, width, height;
    bool mapped;
};

// The title of a window of the display (UTF-8, as toolkits store it).
std::string windowTitle(_XDisplay* display, unsigned long window);

// What a top-level window tells a window manager about itself, and where it is.
struct ManagedWindowFacts
{
    // The state a window manager keeps in WM_STATE: WithdrawnState (0, also
    // when not set), NormalState (1) or IconicState (3, minimised).
    int wmState = 0;
    unsigned long transientFor = 0; // WM_TRANSIENT_FOR, 0 when not set
    std::string netName;            // _NET_WM_NAME (UTF-8), empty when not set
    bool netNameIsUtf8 = false;     // its type is UTF8_STRING
    std::string instanceName;       // WM_CLASS
    std::string className;
    int x = 0, y = 0, width = 0, height = 0;
};
ManagedWindowFacts managedWindowFacts(_XDisplay* display, unsigned long window);
// The first viewable top-level window titled `title` (directly below the
// root, or in a window manager's frame there), or 0.
unsigned long shownWindowTitled(_XDisplay* display, const std::string& title);
// XTest input on `display`: a key, with shift when `shift`; a printable ASCII
// character, with shift where its key needs it.
void pressKey(_XDisplay* display, unsigned long keysym, bool shift = false);
void typeCharacter(_XDisplay* display, char c);
// Where the top-level window that holds `window` is in the screen's
// stacking order (0 at the bottom; a window manager's frame counts for the
// window in it); -1 for none.
int stackingIndex(_XDisplay* display, unsigned long window);

// Looks at the screen's top-level windows on an X connection of its own.
// Threads: the one that made it.
class ScreenLook
{
public:
    ScreenLook();
    ~ScreenLook();
    ScreenLook(const ScreenLook&) = delete;
    ScreenLook& operator=(const ScreenLook&) = delete;

    unsigned long windowTitled(const std::string& title) const;
    // Every viewable top-level window titled `title`, bottom first.
    std::vector<unsigned long> windowsTitled(const std::string& title) const;
    // See stackingIndex.
    int stackingIndex(unsigned long window) const;
    // Moves a top-level window's corner to (x, y) of the screen, as a user
    // drags it (a window manager moves its frame).
    void move(unsigned long window, int x, int y) const;
    ManagedWindowFacts facts(unsigned long window) const;

private:
    _XDisplay* display = nullptr;
};
// What the screen shows in a rectangle of screen coordinates.
Screenshot grabRoot(_XDisplay* display, int x, int y, int width, int height);

class EditorWindow
{
public:
    // Time between two editor idles, as a host's 50 Hz editor timer.
    static constexpr int kIdleIntervalMs = 20;

    // Opens DISPLAY and maps a width x height window at (x, y) on the screen,
    // on `thread` when given.
    static std::unique_ptr<EditorWindow> create(int width, int height, int x = 40, int y = 40,
                                                std::string* error = nullptr, EditorThread* thread = nullptr);
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // The window id effEditOpen takes.
    unsigned long window() const { return hostWindow; }
    int width() const { return windowWidth; }
    int height() const { return windowHeight; }

    // Calls `idle` `count` times, `intervalMs` apart, handling this window's
    // own events in between (all of it on the window's thread).
    void runIdles(const std::function<void()>& idle, int count, int intervalMs = kIdleIntervalMs);

    // The direct children of the window, and the number of all windows below it.
    std::vector<ChildWindow> children() const;
    int countWindowsBelow() const;
    // True when the keyboard goes to the host window or a window inside it
    // (the editor's): a round trip to the display.
    bool keyboardFocusInside() const;
    // The host gives its own window the keyboard, as a window manager does
    // when the user clicks the host.
    void takeKeyboard();
    // The window that has the keyboard now (an X window id; 0 for none, 1
    // for whichever window the pointer is in).
    unsigned long keyboardFocus() const;
    // Key presses the host's window gets go to `keyDown` as a VST key
    // (character, virtual key, modifiers), as a host passes them to the
    // editor with effEditKeyDown, at the next runIdles. Those it answers
    // false for (or all of them, without one) stay the host's: hostKeys
    // lists their X keysyms.
    void passKeysTo(std::function<bool(int32_t character, int32_t virtualKey, int32_t modifiers)> keyDown);
    std::vector<unsigned long> hostKeys() const;
    // The windows directly below the root of the screen, bottom first.
    std::vector<ScreenWindow> screenWindows() const;

    // Input at a point of this window (window coordinates). Buttons are X's:
    // 1 left, 2 middle, 3 right; a wheel notch away from the user is button 4.
    void movePointer(int x, int y);
    void pressButton(int button);
    void releaseButton(int button);
    void click(int x, int y, int button = 1);
    void wheel(int x, int y, int notches);
    // The pointer at a point of the screen (over a window of the plug-in's
    // own, say); the buttons above then act there.
    void movePointerOnScreen(int x, int y);
    void clickOnScreen(int x, int y, int button = 1);
    // The host holds the pointer (an active grab on its window, as toolkits
    // take one for a drag or a menu of theirs) until releasePointer: the
    // windows inside it hear nothing of the pointer's moves meanwhile.
    void holdPointer();
    void releasePointer();
    // Presses and releases the key of an X keysym (with control or shift
    // held when asked).
    void typeKey(unsigned long keysym, bool control = false, bool shift = false);
    // Types printable ASCII text key by key, with shift where a character
    // needs it (capitals, "_").
    void typeText(const std::string& text);

    // What the screen shows inside the window.
    Screenshot grab() const;
    // What the screen shows in a rectangle of screen coordinates.
    Screenshot grabScreen(int x, int y, int width, int height) const;
    // As grab, through an X connection of its own, so that any thread may
    // ask while the editor thread is busy (running a modal box, say).
    Screenshot grabFromAnotherConnection() const;

    // The host throws its window away (as some do before effEditClose).
    void destroyWindow();

    // The host rebuilds its window tree after the editor opened, as hosts
    // do: the window the editor was opened in goes into a new top-level
    // window of the same size (a toolkit embedding it in its own, as Ardour
    // does), and the top-level window that held it before is destroyed when
    // `destroyPrevious` (one replaced by another, as Qtractor's).
    void moveIntoNewTopLevel(bool destroyPrevious);
    // The top-level window that holds the editor's window now (the window
    // itself until moveIntoNewTopLevel).
    unsigned long topLevel() const;
    // The host hides that top-level window without closing the editor (as
    // Ardour does when the user closes a plug-in window: withdrawn, as
    // toolkits hide a window, even a minimised one), and shows it again.
    void hideTopLevel();
    void showTopLevel();
    // The user minimises that top-level window (its title bar's button:
    // the window manager iconifies it).
    void minimiseTopLevel();
    // The user brings the host's main window back from minimised (as a task
    // bar does: the host maps it anew).
    void restoreMainWindow();
    // A main window of the host's at (x, y) of the screen, for the editor's
    // top-level window to be transient for (as hosts keep plug-in windows
    // above their main window); made once, lives as long as this.
    unsigned long makeMainWindow(int x, int y, int width, int height);
    unsigned long mainWindow() const { return hostMainWindow; }

private:
    EditorWindow() = default;
    static std::unique_ptr<EditorWindow> createHere(int width, int height, int x, int y, std::string* error);
    void sync() const;
    void screenPosition(int x, int y, int& screenX, int& screenY) const;
    // A key press in the host's window: to passKey, else kept.
    void hostKeyPressed(unsigned long keysym, unsigned int state);

    EditorThread* thread = nullptr; // not owned
    std::function<bool(int32_t, int32_t, int32_t)> passKey;
    std::vector<unsigned long> keptKeys;
    // Waits until `window` is mapped (or unmapped), up to a few seconds: a
    // window manager maps a top-level window when it has framed it.
    void waitForMapState(unsigned long window, bool mapped) const;
    // Waits until `window` is a child of `parent`, up to a few seconds.
    void waitForParent(unsigned long window, unsigned long parent) const;
    // The editor's top-level window becomes transient for the main window.
    void tieToMainWindow();

    ::_XDisplay* display = nullptr;
    unsigned long hostWindow = 0;
    unsigned long holder = 0; // the top-level window holding hostWindow, when not itself
    unsigned long hostMainWindow = 0;
    int windowWidth = 0;
    int windowHeight = 0;
};

} // namespace testhost
