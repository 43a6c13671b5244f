// JUCE's X11 declarations are only visible with this switch, in this unit
// alone (they bring Xlib's macros along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/vstgui/x11/CheckedRequests.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/vstgui/x11/X11Bridge.h"

namespace VSTGUI {

namespace {

// XCB's replies and errors are freed with free().
struct FreeDeleter
{
    void operator()(void* memory) const { std::free(memory); }
};
// Owned holds an XCB reply or error and frees it when it leaves scope, so every early return below
// releases what the server sent.
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

// Xlib-xcb gives the XCB connection under JUCE's display, so these requests share its stream and
// sequence numbers; null when JUCE has no display.
xcb_connection_t* connection()
{
    ::Display* display = X11Bridge::juceDisplay();
    return display != nullptr ? XGetXCBConnection(display) : nullptr;
}

// Events read while a request waited for its answer sit in XCB's queue,
// which neither Xlib's queue nor a poll of the connection shows: they go
// over to Xlib's queue, where JUCE's dispatch takes them (X11Bridge wakes it
// for what waits there).
void handOverEventsRead()
{
    ::Display* display = X11Bridge::juceDisplay();
    if (display != nullptr)
        juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAfterReading);
}

// The answer to a request: null when the server answered with an error,
// which goes no further.
template <typename Reply, typename Cookie>
Owned<Reply> answerTo(xcb_connection_t* c, Cookie cookie,
                      Reply* (*reply)(xcb_connection_t*, Cookie, xcb_generic_error_t**))
{
    // The error, if any, is freed unseen; the caller learns of it only as a null answer, which is
    // also what a broken connection gives.
    xcb_generic_error_t* error = nullptr;
    Owned<Reply> answer(reply(c, cookie, &error));
    std::free(error);
    // This runs after the reply because waiting for it is what may have read events.
    handOverEventsRead();
    return answer;
}

// Whether a request without an answer went through.
bool wentThrough(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    // xcb_request_check waits for the checked request's outcome; a null error means the server
    // took it.
    const Owned<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    handOverEventsRead();
    return error == nullptr;
}

// X ids fit in 32 bits; the wider unsigned long only carries them.
xcb_window_t idOf(unsigned long window) { return static_cast<xcb_window_t>(window); }

// Stands in for XQueryTree in JUCE's table; the children come in memory
// that XFree takes, as Xlib gives them.
Status queryTree(::Display*, ::Window window, ::Window* root, ::Window* parent, ::Window** children,
                 unsigned int* count)
{
    *children = nullptr;
    *count = 0;
    xcb_connection_t* c = connection();
    // Window 0 is None; it fails at once with no request, leaving the outputs empty.
    if (c == nullptr || window == 0)
        return 0;
    const Owned<xcb_query_tree_reply_t> tree = answerTo(c, xcb_query_tree(c, idOf(window)), &xcb_query_tree_reply);
    if (tree == nullptr)
        return 0;
    // With no children the call still succeeds, with a null list and a count of 0.
    const int length = xcb_query_tree_children_length(tree.get());
    if (length > 0)
    {
        // The ids are copied because the reply is freed on return; each 32-bit id widens to
        // ::Window, e.g. 3 children take 3 * sizeof(::Window) bytes.
        auto* list = static_cast<::Window*>(std::malloc(sizeof(::Window) * static_cast<size_t>(length)));
        if (list == nullptr)
            return 0;
        std::copy_n(xcb_query_tree_children(tree.get()), length, list);
        *children = list;
        *count = static_cast<unsigned int>(length);
    }
    *root = tree->root;
    *parent = tree->parent;
    // A nonzero Status is Xlib's success.
    return 1;
}

} // namespace

bool CheckedRequests::parentOf(unsigned long window, unsigned long& parent, unsigned long& root)
{
    xcb_connection_t* c = connection();
    if (c == nullptr || window == 0)
        return false;
    const Owned<xcb_query_tree_reply_t> tree = answerTo(c, xcb_query_tree(c, idOf(window)), &xcb_query_tree_reply);
    if (tree == nullptr)
        return false;
    parent = tree->parent;
    root = tree->root;
    // Both outputs are written only on success; on failure the caller's values stay as they were.
    return true;
}

bool CheckedRequests::attributes(unsigned long window, bool& viewable, long& eventMask)
{
    xcb_connection_t* c = connection();
    if (c == nullptr || window == 0)
        return false;
    const Owned<xcb_get_window_attributes_reply_t> attributes =
        answerTo(c, xcb_get_window_attributes(c, idOf(window)), &xcb_get_window_attributes_reply);
    if (attributes == nullptr)
        return false;
    // Both UNMAPPED and UNVIEWABLE (mapped under an unmapped ancestor) give false.
    viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    // Xlib's event mask bits are the protocol's.
    eventMask = static_cast<long>(attributes->your_event_mask);
    return true;
}

bool CheckedRequests::hasProperty(unsigned long window, unsigned long atom)
{
    xcb_connection_t* c = connection();
    if (c == nullptr || window == 0 || atom == 0)
        return false;
    const Owned<xcb_get_property_reply_t> property =
        answerTo(c,
                 xcb_get_property(c, 0, idOf(window), static_cast<xcb_atom_t>(atom), XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
                 &xcb_get_property_reply);
    // A missing property still answers without error, with type None.
    return property != nullptr && property->type != XCB_NONE;
}

bool CheckedRequests::selectEvents(unsigned long window, long mask)
{
    xcb_connection_t* c = connection();
    if (c == nullptr || window == 0)
        return false;
    const uint32_t value = static_cast<uint32_t>(mask);
    // The checked form sends a failure back to xcb_request_check instead of to the event queue,
    // where Xlib would pass it to its error handler.
    return wentThrough(c, xcb_change_window_attributes_checked(c, idOf(window), XCB_CW_EVENT_MASK, &value));
}

bool CheckedRequests::setInputFocus(unsigned long window, int revertTo, unsigned long time)
{
    xcb_connection_t* c = connection();
    // Window 0 is let through: to the server it is None, which takes the focus away from every
    // window.
    if (c == nullptr)
        return false;
    return wentThrough(c,
                       xcb_set_input_focus_checked(
                           c, static_cast<uint8_t>(revertTo), idOf(window), static_cast<xcb_timestamp_t>(time)));
}

bool CheckedRequests::screenPosition(unsigned long window, int& x, int& y)
{
    ::Display* display = X11Bridge::juceDisplay();
    xcb_connection_t* c = connection();
    if (c == nullptr || window == 0)
        return false;
    // Translating the window's (0, 0) to the default root gives its position on the screen.
    const auto root = static_cast<xcb_window_t>(juce::X11Symbols::getInstance()->xDefaultRootWindow(display));
    const Owned<xcb_translate_coordinates_reply_t> translated =
        answerTo(c, xcb_translate_coordinates(c, idOf(window), root, 0, 0), &xcb_translate_coordinates_reply);
    if (translated == nullptr)
        return false;
    x = translated->dst_x;
    y = translated->dst_y;
    return true;
}

bool CheckedRequests::pointerPosition(unsigned long window, int& x, int& y)
{
    xcb_connection_t* c = connection();
    if (c == nullptr || window == 0)
        return false;
    const Owned<xcb_query_pointer_reply_t> pointer =
        answerTo(c, xcb_query_pointer(c, idOf(window)), &xcb_query_pointer_reply);
    // When the pointer is on another screen the window-relative position carries no meaning, so
    // that case fails too.
    if (pointer == nullptr || pointer->same_screen == 0)
        return false;
    x = pointer->win_x;
    y = pointer->win_y;
    return true;
}

void CheckedRequests::sendEmptyMessage(unsigned long window)
{
    xcb_connection_t* c = connection();
    if (c == nullptr || window == 0)
        return;
    // Zero-initialised, so the whole data part of the message is zero.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = idOf(window);
    message.type = XCB_ATOM_INTEGER;
    const xcb_void_cookie_t sent =
        xcb_send_event_checked(c, 0, idOf(window), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // Discarding the checked cookie drops any error inside XCB, so Xlib never sees it.
    xcb_discard_reply(c, sent.sequence);
    // No round trip follows, so the flush is what sends the request now.
    xcb_flush(c);
}

void CheckedRequests::guardTreeQueries()
{
    if (X11Bridge::juceDisplay() == nullptr)
        return;
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    if (x11.xQueryTree != &queryTree)
        x11.xQueryTree = &queryTree;
}

} // namespace VSTGUI
