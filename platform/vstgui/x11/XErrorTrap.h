// Keeps the X errors of a few requests about the host's windows to itself.
// The host may destroy a window of its own at any time, and a request about
// it then fails; inside a plug-in JUCE installs no error handler, so the
// host's (or Xlib's, which ends the process) would get the error. While a
// trap lives, errors are counted instead; its end waits for the server's
// answers (a round trip) and puts the previous handler back.
// Traps nest: the outermost one installs the handler and puts it back.
// Threads: JUCE's message thread (the handler is the process's, so keep a
// trap short).
#pragma once

struct _XDisplay;

namespace VSTGUI {

class XErrorTrap
{
public:
    explicit XErrorTrap(_XDisplay* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Whether a request failed so far (a round trip).
    bool failed();

private:
    _XDisplay* display;
    bool installed = false;
};

} // namespace VSTGUI
