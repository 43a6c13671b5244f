// JUCE looks a few atoms up only if they exist (WM_STATE, WM_PROTOCOLS,
// _NET_WM_STATE and others a window manager makes), keeps None for those
// that do not, and then reads and sets properties named None: each such
// request fails, and its error goes to Xlib's error handler, which is the
// host's (GDK's ends the process). Stand-ins in JUCE's table of X calls
// answer a property request that names None as failed without sending it.
// Threads: JUCE's message thread (the display connection is JUCE's).
#pragma once

namespace VSTGUI {

class MissingAtoms
{
public:
    // Puts the stand-ins into JUCE's table, making JUCE's display connection
    // when there is none yet. Call before JUCE makes a window of ours: JUCE
    // makes a new table when it starts anew, which gets them again.
    static void guard();
};

} // namespace VSTGUI
