// JUCE's X11 declarations are only visible with this switch, in this unit
// alone (they bring Xlib's macros along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/vstgui/x11/HostWindowWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <map>

#include "platform/vstgui/x11/CheckedRequests.h"
#include "platform/vstgui/x11/EventTap.h"
#include "platform/vstgui/x11/HostWindowTie.h"
#include "platform/vstgui/x11/X11Bridge.h"

namespace VSTGUI {

namespace {

// The events JUCE's connection asked of a host's window before a watch
// asked for structure events too, how many watches follow it (two editors in
// one host window share their ancestors), and whether it is gone: a
// destroyed window needs no events given back.
struct Selection
{
    long maskBefore = 0;
    int watches = 0;
    bool destroyed = false;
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
        if (event.type == DestroyNotify)
            if (const auto found = get().selections.find(event.xdestroywindow.window); found != get().selections.end())
                found->second.destroyed = true;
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
    bool viewable = false;
    long mask = 0;
    const bool known = CheckedRequests::attributes(window, viewable, mask);
    X11Bridge::wakeForQueuedEvents(window);
    return known && viewable;
}

unsigned long HostWindowWatch::topLevel() const { return HostWindowTie::topLevelOf(window); }

void HostWindowWatch::follow()
{
    if (X11Bridge::juceDisplay() == nullptr || window == 0)
        return;
    // Any window on the way may be gone already: the walk ends there, and
    // the change that made it go brings another look.
    for (unsigned long at = window;;)
    {
        unsigned long parent = 0;
        unsigned long root = 0;
        if (!CheckedRequests::parentOf(at, parent, root) || parent == 0 || parent == root)
            break;
        at = parent;
        Selection& selection = HostWindowWatchEvents::get().selections[at];
        if (selection.watches++ == 0)
        {
            bool viewable = false;
            if (!CheckedRequests::attributes(at, viewable, selection.maskBefore))
                selection.destroyed = true;
            else if ((selection.maskBefore & StructureNotifyMask) == 0
                     && !CheckedRequests::selectEvents(at, selection.maskBefore | StructureNotifyMask))
                selection.destroyed = true;
        }
        above.push_back(at);
    }
    X11Bridge::wakeForQueuedEvents(window);
}

void HostWindowWatch::unfollow()
{
    std::map<::Window, Selection>& selections = HostWindowWatchEvents::get().selections;
    bool asked = false;
    for (const unsigned long at : above)
    {
        const auto found = selections.find(at);
        if (found == selections.end() || --found->second.watches > 0)
            continue;
        // A window destroyed after the last look answers with an error,
        // which comes back here and goes no further.
        if (!found->second.destroyed && (found->second.maskBefore & StructureNotifyMask) == 0)
        {
            CheckedRequests::selectEvents(at, found->second.maskBefore);
            asked = true;
        }
        selections.erase(found);
    }
    above.clear();
    if (asked)
        X11Bridge::wakeForQueuedEvents(window);
}

} // namespace VSTGUI
