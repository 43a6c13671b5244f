// JUCE's X11 declarations are only visible with this switch, in this unit
// alone (they bring Xlib's macros along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/vstgui/x11/X11Bridge.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <poll.h>

#include <algorithm>
#include <cstring>

#include "platform/vstgui/x11/CheckedRequests.h"

namespace VSTGUI {

::Display* X11Bridge::juceDisplay()
{
    juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

::Display* X11Bridge::openJuceDisplay()
{
    juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

namespace {

// Where JUCE's ARGB pixels keep red, green and blue in a 32-bit word.
constexpr unsigned long kRedMask = 0xff0000;
constexpr unsigned long kGreenMask = 0x00ff00;
constexpr unsigned long kBlueMask = 0x0000ff;
constexpr int kBitsPerPixel = 32;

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
    XImage* image = juce::X11Symbols::getInstance()->xCreateImage(display,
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

// Frees the XImage made by wrapPixels, leaving the pixels alone.
void unwrapPixels(XImage* image)
{
    image->data = nullptr;
    juce::X11Symbols::getInstance()->xDestroyImage(image);
}

} // namespace

void X11Bridge::flush()
{
    // The number the next request would carry, as it was after the last
    // flush of this connection: while it is unchanged nothing waits.
    static ::Display* flushed = nullptr;
    static unsigned long flushedUpTo = 0;
    ::Display* display = X11Bridge::juceDisplay();
    if (display == nullptr || (display == flushed && NextRequest(display) == flushedUpTo))
        return;
    juce::X11Symbols::getInstance()->xFlush(display);
    flushed = display;
    flushedUpTo = NextRequest(display);
}

bool X11Bridge::screenPosition(unsigned long window, int& x, int& y)
{
    const bool found = CheckedRequests::screenPosition(window, x, y);
    wakeForQueuedEvents(window);
    return found;
}

void X11Bridge::wakeForQueuedEvents(unsigned long window)
{
    if (window != 0 && eventsQueued())
        CheckedRequests::sendEmptyMessage(window);
}

void X11Bridge::takeExposures(unsigned long window, std::vector<CRect>& exposed)
{
    ::Display* display = X11Bridge::juceDisplay();
    if (display == nullptr || window == 0)
        return;
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    // The connection reads from the server only while it waits for it (for a
    // reply, or to send): when no request went out since the last look,
    // nothing waits in Xlib's queue and the server sent nothing, there is
    // nothing to take, and most idles end here without touching Xlib's locks.
    static ::Display* lookedAt = nullptr;
    static unsigned long lookedUpTo = 0;
    if (display == lookedAt && NextRequest(display) == lookedUpTo && x11.xEventsQueued(display, QueuedAlready) <= 0)
    {
        pollfd connection{x11.xConnectionNumber(display), POLLIN, 0};
        if (poll(&connection, 1, 0) == 0)
            return;
    }
    lookedAt = display;
    lookedUpTo = NextRequest(display);
    // One read that does not wait, which also takes what Xlib's connection
    // already holds (read during another's round trip).
    if (x11.xEventsQueued(display, QueuedAfterReading) <= 0)
        return;
    XEvent event{};
    while (x11.xCheckTypedWindowEvent(display, static_cast<::Window>(window), Expose, &event) != 0)
    {
        const XExposeEvent& e = event.xexpose;
        exposed.push_back(CRect(e.x, e.y, e.x + e.width, e.y + e.height));
    }
    // Reading took the other events off the connection too, where JUCE's
    // dispatch would not see them until more arrive: JUCE handles them now,
    // as its dispatch would have.
    if (x11.xEventsQueued(display, QueuedAlready) > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(x11.xConnectionNumber(display));
}

bool X11Bridge::pointerInside(unsigned long window, int width, int height)
{
    int x = 0;
    int y = 0;
    const bool sameScreen = CheckedRequests::pointerPosition(window, x, y);
    wakeForQueuedEvents(window);
    return sameScreen && x >= 0 && y >= 0 && x < width && y < height;
}

bool X11Bridge::eventsQueued()
{
    ::Display* display = X11Bridge::juceDisplay();
    return display != nullptr && QLength(display) > 0;
}

int X11Bridge::argbPixelDepth(unsigned long window)
{
    ::Display* display = X11Bridge::juceDisplay();
    if (display == nullptr || window == 0)
        return 0;
    XWindowAttributes attributes{};
    const bool known =
        juce::X11Symbols::getInstance()->xGetWindowAttributes(display, static_cast<::Window>(window), &attributes) != 0;
    wakeForQueuedEvents(window);
    if (!known || attributes.visual == nullptr || (attributes.depth != 24 && attributes.depth != 32))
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

void X11Bridge::putArgbPixels(unsigned long window, int depth, const uint8_t* pixels, int lineStride, int imageWidth,
                              int imageHeight, int x, int y, int width, int height)
{
    ::Display* display = X11Bridge::juceDisplay();
    if (display == nullptr || window == 0 || pixels == nullptr || depth == 0)
        return;
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int right = std::min(imageWidth, x + width);
    const int bottom = std::min(imageHeight, y + height);
    if (right <= left || bottom <= top)
        return;
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    XImage* image = wrapPixels(display, nullptr, depth, pixels, lineStride, imageWidth, imageHeight);
    if (image == nullptr)
        return;
    XGCValues values{};
    values.graphics_exposures = False;
    GC gc = x11.xCreateGC(display, static_cast<::Window>(window), GCGraphicsExposures, &values);
    x11.xPutImage(display,
                  static_cast<::Window>(window),
                  gc,
                  image,
                  left,
                  top,
                  left,
                  top,
                  static_cast<unsigned int>(right - left),
                  static_cast<unsigned int>(bottom - top));
    x11.xFreeGC(display, gc);
    unwrapPixels(image);
}

} // namespace VSTGUI
