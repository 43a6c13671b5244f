// Hands JUCE the X events that wait in Xlib's queue for its connection.
//
// JUCE reads its X events when its socket has data. Its own round trips (a
// popup asks where the pointer is many times a second, a window syncs after
// drawing) read whatever the server has sent into Xlib's queue, where an
// event waits unseen for the next traffic on that socket. While a popup or a
// box shows, nothing else may come: a key given to it would act only at the
// next key. While a drain lives, such events are handed to JUCE every few
// milliseconds; hold one for as long as a JUCE window takes input.
//
// Threads: JUCE's message thread.
#pragma once

#include <juce_events/juce_events.h>

namespace VSTGUI {

class JuceEventDrain : private juce::Timer
{
public:
    JuceEventDrain();
    ~JuceEventDrain() override;
    JuceEventDrain(const JuceEventDrain&) = delete;
    JuceEventDrain& operator=(const JuceEventDrain&) = delete;

    // Hands JUCE whatever events Xlib has queued for it now.
    static void drainNow();

private:
    void timerCallback() override;
};

} // namespace VSTGUI
