// Puts a top-level window of ours with the editor it belongs to: transient
// for the host's window that holds that editor (HostWindowTie), named in
// UTF-8, classed, and placed by the editor instead of at a fixed spot of the
// screen, so that two instances' windows stay apart.
// Threads: the UI thread (JUCE's message thread).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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

    // `window` is on the desktop and best not shown yet. Without an owner (or
    // an owner without a window) it is only named, and keeps its place.
    static void tie(juce::Component& window, const PromptOwner* owner, const juce::String& title, Place place);
};

} // namespace tarn
