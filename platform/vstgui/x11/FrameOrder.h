// Keeps JUCE's order of its windows right for frames. JUCE places a window
// made inside another program's window by a parent position it keeps once
// for the whole process, so with two editors open it takes their frames to
// lie at the same place on the screen, and sends the pointer's moves and
// clicks over one to the frame it thinks is on top: the other editor then
// shows hover popups and tooltips for a pointer it never had. Before JUCE
// handles the pointer's arrival, moves or presses in a frame's window, that
// frame goes to the top of JUCE's order (no call to the X server).
// Threads: JUCE's message thread (the display connection is JUCE's).
#pragma once

namespace juce {
class Component;
}

namespace VSTGUI {

class FrameOrder
{
public:
    // `component` shows a frame in the X window `window`; until frameGone.
    static void frameMade(juce::Component& component, unsigned long window);
    static void frameGone(const juce::Component& component);
};

} // namespace VSTGUI
