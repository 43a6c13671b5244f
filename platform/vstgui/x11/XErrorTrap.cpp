// JUCE's X11 declarations are only visible with this switch, in this unit
// alone (they bring Xlib's macros along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/vstgui/x11/XErrorTrap.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VSTGUI {

namespace {

struct TrapState
{
    int depth = 0;
    int errors = 0;
    XErrorHandler previous = nullptr;
};

TrapState& state()
{
    static TrapState s;
    return s;
}

int countError(::Display*, XErrorEvent*)
{
    ++state().errors;
    return 0;
}

} // namespace

XErrorTrap::XErrorTrap(::Display* displayToTrap) : display(displayToTrap)
{
    if (display == nullptr)
        return;
    installed = true;
    TrapState& s = state();
    if (s.depth++ == 0)
    {
        // What is still on its way belongs to the handler before.
        juce::X11Symbols::getInstance()->xSync(display, False);
        s.errors = 0;
        s.previous = juce::X11Symbols::getInstance()->xSetErrorHandler(countError);
    }
}

XErrorTrap::~XErrorTrap()
{
    if (!installed)
        return;
    TrapState& s = state();
    if (--s.depth == 0)
    {
        juce::X11Symbols::getInstance()->xSync(display, False);
        juce::X11Symbols::getInstance()->xSetErrorHandler(s.previous);
        s.previous = nullptr;
    }
}

bool XErrorTrap::failed()
{
    if (!installed)
        return false;
    juce::X11Symbols::getInstance()->xSync(display, False);
    return state().errors > 0;
}

} // namespace VSTGUI
