#include "platform/vstgui/frame/RepaintPump.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/vstgui/frame/FrameComponent.h"
#include "platform/vstgui/x11/X11Bridge.h"

namespace VSTGUI {

namespace {

struct PumpState
{
    int openFrames = 0;
    RepaintPump* pump = nullptr;
    // The displays' rates as JUCE read them, to give back when the last frame goes.
    std::vector<std::optional<double>> displayRates;
};

PumpState& state()
{
    static PumpState s;
    return s;
}

// JUCE's list of displays, owned by its desktop and read by each new window
// (and by each window again when its bounds are looked at) for its timer's rate.
juce::Array<juce::Displays::Display>& displays()
{
    return const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays()).displays;
}

bool isOtherShownWindow(juce::ComponentPeer& peer)
{
    const juce::Component& component = peer.getComponent();
    return dynamic_cast<const FrameComponent*>(&component) == nullptr && component.isVisible();
}

bool otherWindowShows()
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (juce::ComponentPeer* peer = juce::ComponentPeer::getPeer(i); peer != nullptr && isOtherShownWindow(*peer))
            return true;
    return false;
}

} // namespace

RepaintPump::RepaintPump(int rate) : rateHz(rate) {}

RepaintPump::~RepaintPump() { stopTimer(); }

void RepaintPump::frameOpening()
{
    PumpState& s = state();
    if (s.openFrames++ > 0)
        return;
    s.displayRates.clear();
    int fastest = 0;
    for (juce::Displays::Display& display : displays())
    {
        s.displayRates.push_back(display.verticalFrequencyHz);
        fastest = std::max(fastest, juce::roundToInt(display.verticalFrequencyHz.value_or(0.0)));
        display.verticalFrequencyHz = kFramesOnlyRateHz;
    }
    s.pump = new RepaintPump(fastest > 0 ? fastest : kUnknownDisplayRateHz);
}

void RepaintPump::frameClosed()
{
    PumpState& s = state();
    if (s.openFrames == 0 || --s.openFrames > 0)
        return;
    delete s.pump;
    s.pump = nullptr;
    // Unless JUCE has read its displays again since.
    juce::Array<juce::Displays::Display>& now = displays();
    if (static_cast<size_t>(now.size()) != s.displayRates.size())
        return;
    for (int i = 0; i < now.size(); ++i)
        if (now.getReference(i).verticalFrequencyHz == kFramesOnlyRateHz)
            now.getReference(i).verticalFrequencyHz = s.displayRates[static_cast<size_t>(i)];
}

void RepaintPump::wake()
{
    if (RepaintPump* pump = state().pump)
        pump->start();
}

void RepaintPump::keepUp()
{
    RepaintPump* pump = state().pump;
    if (pump != nullptr && !pump->isTimerRunning() && otherWindowShows())
        pump->start();
}

bool RepaintPump::isRunning()
{
    const RepaintPump* pump = state().pump;
    return pump != nullptr && pump->isTimerRunning();
}

void RepaintPump::start()
{
    framesWithoutOthers = 0;
    if (!isTimerRunning())
        startTimerHz(rateHz);
}

void RepaintPump::timerCallback()
{
    // What each window's own timer would do at its frame, for every window
    // (a frame's has nothing waiting, as the frame shows its image itself).
    // Not the timer's look into Xlib's queue for the server's word that a
    // paint is done: reading the connection there would leave the events it
    // reads (a key for a menu) waiting in the queue, unseen by JUCE's loop
    // until the next traffic. JUCE's dispatch of the window's events takes
    // that word anyway.
    bool others = false;
    unsigned long anyWindow = 0;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        juce::ComponentPeer* peer = juce::ComponentPeer::getPeer(i);
        if (peer == nullptr)
            continue;
        peer->performAnyPendingRepaintsNow();
        others = others || isOtherShownWindow(*peer);
        anyWindow = reinterpret_cast<unsigned long>(peer->getNativeHandle());
    }
    framesWithoutOthers = others ? 0 : framesWithoutOthers + 1;
    if (framesWithoutOthers > kTrailingFrames)
        stopTimer();
    // A round trip made in a modal loop (a popup asks where the pointer is)
    // can read a key into Xlib's queue, where JUCE's loop would leave it until
    // more input came: no idle of ours runs there to look.
    X11Bridge::wakeForQueuedEvents(anyWindow);
}

} // namespace VSTGUI
