// JUCE's X11 declarations are only visible with this switch, in this unit
// alone (they bring Xlib's macros along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/vstgui/x11/MissingAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/vstgui/x11/X11Bridge.h"

namespace VSTGUI {

namespace {

// Xlib's own calls, which JUCE's table held.
struct PropertyCalls
{
    juce::X11Symbols::XGetWindowProperty get = nullptr;
    juce::X11Symbols::XChangeProperty change = nullptr;
    juce::X11Symbols::XDeleteProperty remove = nullptr;
};

PropertyCalls& xlib()
{
    static PropertyCalls calls;
    return calls;
}

int getUnlessMissing(::Display* display, ::Window window, Atom property, long offset, long length, Bool remove,
                     Atom type, Atom* typeOut, int* formatOut, unsigned long* itemsOut, unsigned long* afterOut,
                     unsigned char** dataOut)
{
    // A request naming None is never sent: the outputs are cleared as after a failed request, and
    // BadAtom, which is not Success, tells JUCE it failed.
    if (property != None)
        return xlib().get(
            display, window, property, offset, length, remove, type, typeOut, formatOut, itemsOut, afterOut, dataOut);
    // As Xlib answers a failed request.
    *typeOut = None;
    *formatOut = 0;
    *itemsOut = 0;
    *afterOut = 0;
    *dataOut = nullptr;
    return BadAtom;
}

void changeUnlessMissing(::Display* display, ::Window window, Atom property, Atom type, int format, int mode,
                         const unsigned char* data, int items)
{
    // A change names two atoms, so either one being None drops it; it returns nothing, and the
    // caller sees no difference.
    if (property != None && type != None)
        xlib().change(display, window, property, type, format, mode, data, items);
}

void deleteUnlessMissing(::Display* display, ::Window window, Atom property)
{
    if (property != None)
        xlib().remove(display, window, property);
}

} // namespace

void MissingAtoms::guard()
{
    if (X11Bridge::openJuceDisplay() == nullptr)
        return;
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    if (x11.xGetWindowProperty == &getUnlessMissing)
        return;
    xlib() = {x11.xGetWindowProperty, x11.xChangeProperty, x11.xDeleteProperty};
    x11.xGetWindowProperty = &getUnlessMissing;
    x11.xChangeProperty = &changeUnlessMissing;
    x11.xDeleteProperty = &deleteUnlessMissing;
}

} // namespace VSTGUI
