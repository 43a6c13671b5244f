#pragma once

namespace tarn::test {

// Under Xvfb no window manager runs, so the atoms a window manager would
// have made (WM_PROTOCOLS, WM_STATE, ...) do not exist yet. JUCE looks them
// up without creating them and, inside a plug-in, installs no X error
// handler: its first window would pass atom 0 to the server and the process
// would end. Tests that open windows call prepare() first: it makes the
// atoms on a connection that stays open for the whole process (the server
// forgets its atoms when its last client leaves). Nothing without DISPLAY.
class XDisplayAtoms
{
public:
    static void prepare();
};

} // namespace tarn::test
