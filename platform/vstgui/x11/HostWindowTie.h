// What ties a top-level window of ours to the host's window that holds the
// editor, for the window manager: WM_TRANSIENT_FOR (kept above that window,
// minimised and closed with it, left out of task lists), _NET_WM_NAME
// (UTF-8) and WM_CLASS (JUCE sets only the Latin-1 WM_NAME). On JUCE's own
// display connection; nothing without one.
// Threads: JUCE's message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace VSTGUI {

class HostWindowTie
{
public:
    // The WM_CLASS every window of ours carries (instance and class names).
    static constexpr const char* kInstanceName = "tarnv2";
    static constexpr const char* kClassName = "TarnV2";

    // The top-level window that holds `window` (an X11 id) now: walking up
    // from it, the last window a window manager manages (which carries
    // WM_STATE), else the child of the root on the way; 0 for none. A round
    // trip per window on the way: ask when a window of ours shows, since
    // hosts rebuild their window trees.
    static unsigned long topLevelOf(unsigned long window);
    // Ties `component`'s window (on the desktop; best before it shows) to
    // `parent` (when not 0) and names it `title`. Again for a shown window
    // whose parent changed: the window manager reads the new one.
    static void tie(juce::Component& component, unsigned long parent, const std::string& title);
    // Tells the window manager that `component`'s window, just hidden, is
    // withdrawn. A minimised window is unmapped already, and hiding it again
    // makes no event: without this the manager keeps it as a minimised
    // window of its own, and shows or minimises it with whatever window it
    // is transient for.
    static void withdrawn(juce::Component& component);
};

} // namespace VSTGUI
