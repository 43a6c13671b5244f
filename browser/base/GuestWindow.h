// Puts a top-level window of ours with the editor it belongs to: transient
// for the host's window that holds that editor (HostWindowTie), named in
// UTF-8, classed, and placed by the editor instead of at a fixed spot of the
// screen, so that two instances' windows stay apart. The window then
// follows what the host does with its window (followHost): hosts rebuild
// their window trees after the editor opened, and hide the editor's window
// without closing the editor.
// Threads: the UI thread (JUCE's message thread).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace tarn {

class PromptOwner;

class GuestWindow
{
public:
    enum class Place
    {
        overEditor,     // centred over the editor (boxes, choosers)
        byEditorCorner, // its top-left corner at (kCornerLeft, kCornerTop) from the editor's
        keep,           // where it is
    };
    // The map's place from its editor's top-left corner.
    static constexpr int kCornerLeft = 20;
    static constexpr int kCornerTop = 50;

    // `window` is on the desktop and best not shown yet (tie a shown one
    // again before it shows anew: the host's window may have changed).
    // Without an owner (or an owner without a window) it is only named, and
    // keeps its place. From then on the window paints itself the moment it
    // shows (see paintBeforeReadingBack).
    static void tie(juce::Component& window, const PromptOwner* owner, const juce::String& title, Place place);
    // Puts `window` by `owner`'s editor as `place` says (nothing without an
    // owner, or for `keep`). Best before the window is on the desktop: the
    // window manager then hears of one position only.
    static void place(juce::Component& window, const PromptOwner* owner, Place place);

    // What the host did with its window that holds `owner`'s editor, for
    // the windows tied to `owner` that are still there: after the host
    // `rebuilt` its windows they are tied to the top-level window that holds
    // the editor now; while the editor is not `shown` they are hidden
    // (those that show meanwhile too: call this at every idle then), and
    // when it shows again those hidden so show again. Hidden only on the
    // screen: JUCE still counts them visible (a box stays modal, waiting).
    static void followHost(const PromptOwner& owner, bool shown, bool rebuilt);
    // Forgets the windows tied to `owner` (its editor closes).
    static void forget(const PromptOwner& owner);

private:
    // JUCE's first paint of a window asks the window system again for the
    // position JUCE last read back from it. While a window manager takes a
    // window on, that read can give a passing position (before the manager
    // applied our request, or its new frame's at the screen's corner), and a
    // first paint then would send the window there. Painted the moment it
    // shows, before JUCE reads anything back, the window asks for its own
    // place only.
    static void paintBeforeReadingBack(juce::Component& window);

    struct Tied
    {
        juce::Component::SafePointer<juce::Component> window;
        const PromptOwner* owner;
        std::string title;
        bool hiddenWithHost;
    };
    static std::vector<Tied>& tied();
};

} // namespace tarn
