// JUCE's X11 declarations are only visible with this switch, in this unit
// alone (they bring Xlib's macros along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/vstgui/x11/HostWindowWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <map>

#include "platform/vstgui/x11/EventTap.h"
#include "platform/vstgui/x11/HostWindowTie.h"
#include "platform/vstgui/x11/X11Bridge.h"
#include "platform/vstgui/x11/XErrorTrap.h"

namespace VSTGUI {

namespace {

// The events JUCE's connection asked of a host's window before a watch
// asked for structure events too, and how many watches follow it (two
// editors in one host window share their ancestors).
struct Selection
{
    long maskBefore = 0;
    int watches = 0;
};

} // namespace

struct HostWindowWatchEvents
{
    std::vector<HostWindowWatch*> watches;
    std::map<::Window, Selection> selections;

    static HostWindowWatchEvents& get()
    {
        static HostWindowWatchEvents s;
        return s;
    }

    // Each event JUCE's loop takes, just before JUCE handles it.
    static void lookAt(const XEvent& event)
    {
        if (event.type != ReparentNotify && event.type != MapNotify && event.type != UnmapNotify
            && event.type != DestroyNotify)
            return;
        const ::Window about = event.xany.window;
        for (HostWindowWatch* watch : get().watches)
            if (about == watch->window
                || std::find(watch->above.begin(), watch->above.end(), about) != watch->above.end())
                watch->changed = true;
    }
};

HostWindowWatch::HostWindowWatch(unsigned long watched) : window(watched)
{
    if (window == 0 || X11Bridge::juceDisplay() == nullptr)
        return;
    EventTap::listen(&HostWindowWatchEvents::lookAt);
    HostWindowWatchEvents::get().watches.push_back(this);
    follow();
}

HostWindowWatch::~HostWindowWatch()
{
    std::vector<HostWindowWatch*>& watches = HostWindowWatchEvents::get().watches;
    watches.erase(std::remove(watches.begin(), watches.end(), this), watches.end());
    unfollow();
}

bool HostWindowWatch::takeChange()
{
    if (!changed)
        return false;
    changed = false;
    unfollow();
    follow();
    return true;
}

bool HostWindowWatch::isShown() const
{
    ::Display* display = X11Bridge::juceDisplay();
    if (display == nullptr || window == 0)
        return false;
    XErrorTrap trap(display);
    XWindowAttributes attributes{};
    return juce::X11Symbols::getInstance()->xGetWindowAttributes(display, static_cast<::Window>(window), &attributes)
               != 0
           && attributes.map_state == IsViewable;
}

unsigned long HostWindowWatch::topLevel() const { return HostWindowTie::topLevelOf(window); }

void HostWindowWatch::follow()
{
    ::Display* display = X11Bridge::juceDisplay();
    if (display == nullptr || window == 0)
        return;
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    XErrorTrap trap(display);
    for (::Window at = static_cast<::Window>(window);;)
    {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (x11.xQueryTree(display, at, &root, &parent, &children, &count) == 0)
            break;
        if (children != nullptr)
            x11.xFree(children);
        if (parent == 0 || parent == root)
            break;
        at = parent;
        Selection& selection = HostWindowWatchEvents::get().selections[at];
        if (selection.watches++ == 0)
        {
            XWindowAttributes attributes{};
            if (x11.xGetWindowAttributes(display, at, &attributes) != 0)
                selection.maskBefore = attributes.your_event_mask;
            if ((selection.maskBefore & StructureNotifyMask) == 0)
                x11.xSelectInput(display, at, selection.maskBefore | StructureNotifyMask);
        }
        above.push_back(at);
    }
}

void HostWindowWatch::unfollow()
{
    ::Display* display = X11Bridge::juceDisplay();
    std::map<::Window, Selection>& selections = HostWindowWatchEvents::get().selections;
    {
        XErrorTrap trap(display);
        for (const unsigned long at : above)
        {
            const auto found = selections.find(at);
            if (found == selections.end() || --found->second.watches > 0)
                continue;
            // A window destroyed meanwhile makes an error the trap keeps.
            if (display != nullptr && (found->second.maskBefore & StructureNotifyMask) == 0)
                juce::X11Symbols::getInstance()->xSelectInput(display, at, found->second.maskBefore);
            selections.erase(found);
        }
    }
    above.clear();
}

} // namespace VSTGUI
