// JUCE's X11 declarations are only visible with this switch, in this unit
// alone (they bring Xlib's macros along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/vstgui/FrameWindow.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/KeyCodes.h"

namespace VSTGUI {

namespace {

// Where JUCE's ARGB pixels keep red, green and blue in a 32-bit word.
constexpr unsigned long kRedMask = 0xff0000;
constexpr unsigned long kGreenMask = 0x00ff00;
constexpr unsigned long kBlueMask = 0x0000ff;
constexpr int kBitsPerPixel = 32;

constexpr long kEventMask =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | KeyPressMask;

// Xlib's KeyPress event type, a name JUCE's headers take away.
constexpr int kKeyPressEvent = 2;

// The X buttons of a mouse wheel, away from the user and towards.
constexpr unsigned int kWheelAway = 4;
constexpr unsigned int kWheelTowards = 5;

juce::X11Symbols& x11() { return *juce::X11Symbols::getInstance(); }

// The order of a 32-bit word's bytes in this process's memory, as X names it.
int hostByteOrder()
{
    const uint32_t word = 1;
    uint8_t first = 0;
    std::memcpy(&first, &word, 1);
    return first == 1 ? LSBFirst : MSBFirst;
}

// An XImage of `depth` over `pixels` (not copied, not owned), in this
// process's byte order; `visual` gives the colour masks, when known.
XImage* wrapPixels(::Display* display, Visual* visual, int depth, const uint8_t* pixels, int lineStride, int width,
                   int height)
{
    XImage* image = x11().xCreateImage(display,
                                       visual,
                                       static_cast<unsigned int>(depth),
                                       ZPixmap,
                                       0,
                                       reinterpret_cast<const char*>(pixels),
                                       static_cast<unsigned int>(width),
                                       static_cast<unsigned int>(height),
                                       kBitsPerPixel,
                                       lineStride);
    if (image != nullptr)
        image->byte_order = hostByteOrder();
    return image;
}

// Frees an XImage whose pixels belong to somebody else.
void unwrapPixels(XImage* image)
{
    image->data = nullptr;
    x11().xDestroyImage(image);
}

// The depth of `window` when it shows JUCE's ARGB words as they are (blue,
// green, red, then the unused byte, in memory); 0 when each pixel needs
// converting.
int argbPixelDepth(::Display* display, ::Window window)
{
    XWindowAttributes attributes{};
    if (x11().xGetWindowAttributes(display, window, &attributes) == 0 || attributes.visual == nullptr
        || (attributes.depth != 24 && attributes.depth != 32))
        return 0;
    const uint8_t probe[4] = {};
    XImage* image = wrapPixels(display, attributes.visual, attributes.depth, probe, 4, 1, 1);
    if (image == nullptr)
        return 0;
    const bool asTheyAre = image->bits_per_pixel == kBitsPerPixel && image->red_mask == kRedMask
                           && image->green_mask == kGreenMask && image->blue_mask == kBlueMask;
    unwrapPixels(image);
    return asTheyAre ? attributes.depth : 0;
}

} // namespace

// The process's own X connection for frame windows: open while a frame
// window exists, its socket watched by JUCE's event loop, its events handed
// to the window they are for.
class FrameConnection
{
public:
    static FrameConnection* acquire()
    {
        FrameConnection& c = instance();
        if (c.display == nullptr)
        {
            // JUCE's window system loads Xlib and installs the error
            // handlers that keep a bad request from ending the host.
            if (juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
                return nullptr;
            c.display = x11().xOpenDisplay(nullptr);
            if (c.display == nullptr)
                return nullptr;
            juce::LinuxEventLoop::registerFdCallback(x11().xConnectionNumber(c.display),
                                                     [](int) { instance().readEvents(); });
        }
        ++c.users;
        return &c;
    }

    static FrameConnection& instance()
    {
        static FrameConnection c;
        return c;
    }

    void release()
    {
        if (--users > 0 || display == nullptr)
            return;
        juce::LinuxEventLoop::unregisterFdCallback(x11().xConnectionNumber(display));
        x11().xCloseDisplay(display);
        display = nullptr;
    }

    void add(::Window window, FrameWindow* owner) { windows.emplace_back(window, owner); }
    void remove(::Window window)
    {
        windows.erase(std::remove_if(windows.begin(),
                                     windows.end(),
                                     [window](const auto& entry) { return entry.first == window; }),
                      windows.end());
    }

    // Reads what the server sent, without waiting, and handles it.
    void readEvents()
    {
        if (display != nullptr && x11().xPending(display) > 0)
            handleQueued();
    }

    // Handles the events already read (during a round trip, say).
    void handleQueued()
    {
        XEvent event{};
        while (display != nullptr && x11().xEventsQueued(display, QueuedAlready) > 0)
        {
            x11().xNextEvent(display, &event);
            // Looked up for each event: handling one may close a window.
            for (const auto& [window, owner] : windows)
                if (window == event.xany.window)
                {
                    owner->handle(&event);
                    break;
                }
        }
    }

    ::Display* display = nullptr;

private:
    int users = 0;
    std::vector<std::pair<::Window, FrameWindow*>> windows;
};

// A window of JUCE's own, out of sight beyond the frame window's corner,
// that holds the keyboard while a JUCE popup shows.
class JuceFocus : public juce::Component
{
public:
    explicit JuceFocus(unsigned long parent)
    {
        setWantsKeyboardFocus(true);
        setBounds(-2, -2, 1, 1);
        addToDesktop(0, reinterpret_cast<void*>(parent));
        setVisible(true);
        grabKeyboardFocus();
        // JUCE handles the new window's first events now, before a popup
        // shows: JUCE takes a move of a window a modal popup blocks for a
        // drag of its title bar, and closes the popup.
        ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
        x11().xSync(display, False);
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(x11().xConnectionNumber(display));
    }
    ~JuceFocus() override
    {
        if (isOnDesktop())
            removeFromDesktop();
    }
};

std::unique_ptr<FrameWindow> FrameWindow::attach(CFrame& frame, void* hostWindow)
{
    FrameConnection* connection = FrameConnection::acquire();
    if (connection == nullptr)
        return nullptr;
    ::Display* display = connection->display;
    const juce::Image& image = frame.getImage();
    XSetWindowAttributes attributes{};
    attributes.event_mask = kEventMask;
    attributes.background_pixmap = None; // the frame shows every pixel itself
    const ::Window window = x11().xCreateWindow(display,
                                                reinterpret_cast<::Window>(hostWindow),
                                                0,
                                                0,
                                                static_cast<unsigned int>(image.getWidth()),
                                                static_cast<unsigned int>(image.getHeight()),
                                                0,
                                                CopyFromParent,
                                                InputOutput,
                                                nullptr,
                                                CWEventMask | CWBackPixmap,
                                                &attributes);
    // A bad host window shows as an attribute query that fails.
    const int depth = window != 0 ? argbPixelDepth(display, window) : 0;
    XWindowAttributes made{};
    if (window == 0 || x11().xGetWindowAttributes(display, window, &made) == 0)
    {
        connection->release();
        return nullptr;
    }
    x11().xMapWindow(display, window);
    x11().xFlush(display);
    std::unique_ptr<FrameWindow> shown(new FrameWindow(frame, window, depth));
    connection->add(window, shown.get());
    return shown;
}

FrameWindow::FrameWindow(CFrame& owner, unsigned long id, int depth) : frame(owner), window(id), directDepth(depth) {}

FrameWindow::~FrameWindow()
{
    FrameConnection& connection = FrameConnection::instance();
    connection.remove(window);
    if (connection.display != nullptr)
    {
        // Gone from the screen when this returns: the host may look, or
        // reuse its window, at once. Events the round trip reads wait for
        // the next idle's look at what is queued.
        x11().xDestroyWindow(connection.display, window);
        x11().xSync(connection.display, False);
    }
    connection.release();
}

void FrameWindow::takeExposures() { FrameConnection::instance().handleQueued(); }

bool FrameWindow::screenPosition(int& x, int& y) const
{
    FrameConnection& connection = FrameConnection::instance();
    ::Display* display = connection.display;
    if (display == nullptr)
        return false;
    ::Window child = 0;
    const bool found =
        x11().xTranslateCoordinates(display, window, x11().xDefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
    // The round trip read whatever the server had sent: JUCE's loop sees no
    // new data for it on the socket.
    connection.handleQueued();
    return found;
}

void FrameWindow::focus()
{
    ::Display* display = FrameConnection::instance().display;
    if (display == nullptr)
        return;
    x11().xSetInputFocus(display, window, RevertToParent, CurrentTime);
    x11().xFlush(display);
}

void FrameWindow::setSize(int width, int height)
{
    ::Display* display = FrameConnection::instance().display;
    if (display == nullptr || width <= 0 || height <= 0)
        return;
    x11().xResizeWindow(display, window, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    x11().xFlush(display);
}

std::unique_ptr<juce::Component> FrameWindow::holdJuceFocus() { return std::make_unique<JuceFocus>(window); }

void FrameWindow::present(const std::vector<CRect>& drawn)
{
    toShow.insert(toShow.end(), drawn.begin(), drawn.end());
    ::Display* display = FrameConnection::instance().display;
    if (display == nullptr || toShow.empty())
        return;
    const juce::Image& image = frame.getImage();
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    XGCValues values{};
    values.graphics_exposures = False;
    GC gc = x11().xCreateGC(display, window, GCGraphicsExposures, &values);
    for (const CRect& r : toShow)
    {
        const int left = std::max(0, r.left);
        const int top = std::max(0, r.top);
        const int right = std::min(image.getWidth(), r.right);
        const int bottom = std::min(image.getHeight(), r.bottom);
        if (right <= left || bottom <= top)
            continue;
        const auto width = static_cast<unsigned int>(right - left);
        const auto height = static_cast<unsigned int>(bottom - top);
        if (directDepth != 0)
        {
            XImage* shown = wrapPixels(
                display, nullptr, directDepth, pixels.data, pixels.lineStride, image.getWidth(), image.getHeight());
            if (shown == nullptr)
                continue;
            x11().xPutImage(display, window, gc, shown, left, top, left, top, width, height);
            unwrapPixels(shown);
        }
        else
        {
            // A visual of another layout: the server converts each pixel.
            XWindowAttributes attributes{};
            if (x11().xGetWindowAttributes(display, window, &attributes) == 0)
                continue;
            XImage* shown = x11().xCreateImage(display,
                                               attributes.visual,
                                               static_cast<unsigned int>(attributes.depth),
                                               ZPixmap,
                                               0,
                                               nullptr,
                                               width,
                                               height,
                                               kBitsPerPixel,
                                               0);
            if (shown == nullptr)
                continue;
            std::vector<char> converted(static_cast<size_t>(shown->bytes_per_line) * height);
            shown->data = converted.data();
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                {
                    const juce::Colour c = pixels.getPixelColour(x, y);
                    const unsigned long rgb = (static_cast<unsigned long>(c.getRed()) << 16)
                                              | (static_cast<unsigned long>(c.getGreen()) << 8) | c.getBlue();
                    XPutPixel(shown, x - left, y - top, rgb);
                }
            x11().xPutImage(display, window, gc, shown, 0, 0, left, top, width, height);
            unwrapPixels(shown);
        }
    }
    x11().xFreeGC(display, gc);
    toShow.clear();
    x11().xFlush(display);
}

int32_t FrameWindow::buttonsOf(unsigned int state, unsigned int button)
{
    int32_t buttons = 0;
    if ((state & Button1Mask) != 0 || button == Button1)
        buttons |= kLButton;
    if ((state & Button2Mask) != 0 || button == Button2)
        buttons |= kMButton;
    if ((state & Button3Mask) != 0 || button == Button3)
        buttons |= kRButton;
    if ((state & ShiftMask) != 0)
        buttons |= kShift;
    if ((state & ControlMask) != 0)
        buttons |= kControl;
    if ((state & Mod1Mask) != 0)
        buttons |= kAlt;
    return buttons;
}

namespace {

// True while JUCE shows a modal window (a menu, a box): the frame takes no
// input then, as it took none through JUCE; a press asks the modal window to
// show itself.
bool blockedByModal(int type)
{
    juce::Component* modal = juce::Component::getCurrentlyModalComponent();
    if (modal == nullptr)
        return false;
    if (type == ButtonPress)
        modal->inputAttemptWhenModal();
    return true;
}

} // namespace

void FrameWindow::handle(const void* raw)
{
    XEvent event{};
    std::memcpy(&event, raw, sizeof(XEvent));
    switch (event.type)
    {
    case Expose:
    {
        const XExposeEvent& e = event.xexpose;
        toShow.push_back(CRect(e.x, e.y, e.x + e.width, e.y + e.height));
        break;
    }
    case ButtonPress:
    {
        if (blockedByModal(event.type))
            break;
        const XButtonEvent& e = event.xbutton;
        const CPoint where(e.x, e.y);
        if (e.button == kWheelAway || e.button == kWheelTowards)
        {
            frame.onWheel(where, e.button == kWheelAway ? 1.0f : -1.0f, buttonsOf(e.state, 0));
            break;
        }
        if (e.button > Button3)
            break;
        focus();
        frame.onMouseDown(where, buttonsOf(e.state, e.button));
        break;
    }
    case ButtonRelease:
    {
        const XButtonEvent& e = event.xbutton;
        if (e.button > Button3 || blockedByModal(event.type))
            break;
        frame.onMouseUp(CPoint(e.x, e.y), buttonsOf(e.state, e.button));
        break;
    }
    case MotionNotify:
    {
        if (blockedByModal(event.type))
            break;
        const XMotionEvent& e = event.xmotion;
        frame.onMouseMoved(CPoint(e.x, e.y), buttonsOf(e.state, 0));
        break;
    }
    case LeaveNotify:
    {
        // While a button is held the window keeps the pointer: that leave
        // comes when the button goes up outside it.
        const XCrossingEvent& e = event.xcrossing;
        const bool held = (e.state & (Button1Mask | Button2Mask | Button3Mask)) != 0;
        if ((e.mode == NotifyNormal && !held) || e.mode == NotifyUngrab)
            frame.onMouseLeft();
        break;
    }
    case kKeyPressEvent:
    {
        if (blockedByModal(event.type))
            break;
        char text[8] = {};
        KeySym keySym = 0;
        x11().xLookupString(&event.xkey, text, sizeof(text), &keySym, nullptr);
        const unsigned int state = event.xkey.state;
        VstKeyCode code = KeyCodes::fromKeySym(static_cast<unsigned long>(keySym),
                                               (state & ShiftMask) != 0,
                                               (state & Mod1Mask) != 0,
                                               (state & ControlMask) != 0);
        if (code.virt != 0 || code.character != 0)
            frame.onKeyDown(code);
        break;
    }
    default: break;
    }
}

} // namespace VSTGUI
