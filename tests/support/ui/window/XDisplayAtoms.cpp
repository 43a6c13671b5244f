/*
 * Creates, once per process, the X atoms a window manager would normally create, on a connection
 * that is never closed. The function-local static runs its initialiser on the first call only, so
 * a failed first attempt is not retried.
 */
#include "tests/support/ui/window/XDisplayAtoms.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace tarn::test {

void XDisplayAtoms::prepare()
{
    static const bool prepared = [] {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            return false;
        ::Display* connection = XOpenDisplay(nullptr); // kept open on purpose
        if (connection == nullptr)
            return false;
        const char* const names[] = {"WM_PROTOCOLS",
                                     "WM_TAKE_FOCUS",
                                     "WM_DELETE_WINDOW",
                                     "_NET_WM_PING",
                                     "WM_CHANGE_STATE",
                                     "WM_STATE",
                                     "_NET_WM_WINDOW_TYPE",
                                     "_NET_WM_STATE",
                                     "_NET_WM_STATE_HIDDEN"};
        for (const char* name : names)
            XInternAtom(connection, name, False);
        // Waits until the server has handled every intern request.
        XSync(connection, False);
        return true;
    }();
    (void)prepared;
}

} // namespace tarn::test
