// JUCE repaints each of its windows from a timer of the window's own at the
// display's refresh rate, whose message wakes the message thread every frame
// even when nothing is to be painted. A frame's window needs none of it: the
// frame shows its image itself at each editor idle. So while frames are open,
// the refresh rate JUCE reads for its displays is once a second, and this pump
// repaints JUCE's windows at the displays' real rate while one of JUCE's other
// windows (a menu, a box, the browser) shows. An editor idle with nothing to
// do then finds no message waiting. At each of its frames the pump also hands
// JUCE's loop the events a round trip left in Xlib's queue.
// Threads: JUCE's message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VSTGUI {

class RepaintPump : private juce::Timer
{
public:
    // The refresh rate JUCE reads for the displays while frames are open.
    static constexpr double kFramesOnlyRateHz = 1.0;
    // JUCE's own rate for a display that names none.
    static constexpr int kUnknownDisplayRateHz = 100;
    // Frames the pump runs on after the last other window went, to paint
    // what its going uncovered.
    static constexpr int kTrailingFrames = 8;

    // A frame's window is about to be made; one has gone.
    static void frameOpening();
    static void frameClosed();
    // Starts the pump at an input event on a frame, which a widget may answer
    // with a window of JUCE's shown in a modal loop (no editor idle runs
    // there). The pump stops itself a few frames after no such window shows.
    static void wake();
    // Starts the pump when one of JUCE's windows other than a frame shows.
    static void keepUp();
    static bool isRunning();

    ~RepaintPump() override;
    RepaintPump(const RepaintPump&) = delete;
    RepaintPump& operator=(const RepaintPump&) = delete;

private:
    explicit RepaintPump(int rateHz);
    void start();
    void timerCallback() override;

    int rateHz;
    int framesWithoutOthers = 0;
};

} // namespace VSTGUI
