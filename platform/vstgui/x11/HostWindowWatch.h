// Follows what the host does with its windows that hold a frame's window.
// Hosts rebuild their window trees after the editor opened (they embed the
// window they gave the editor in another, or replace the top-level window
// that holds it) and hide the editor's window without closing the editor.
// The watch asks the server for the structure events of every window
// between the frame's window and the screen's root, on JUCE's connection,
// and notes when one of them is moved to another parent, mapped, unmapped or
// destroyed; the frame's owner then looks again, at its next idle.
// Threads: JUCE's message thread (the display connection is JUCE's).
#pragma once

#include <vector>

namespace VSTGUI {

class HostWindowWatch
{
public:
    // Follows the windows above `window` (an X11 id; nothing for 0).
    explicit HostWindowWatch(unsigned long window);
    // Asks no more events for the windows it followed.
    ~HostWindowWatch();
    HostWindowWatch(const HostWindowWatch&) = delete;
    HostWindowWatch& operator=(const HostWindowWatch&) = delete;

    // Whether the windows above changed since the last call; a change also
    // makes the watch follow the windows that are above now (a few round
    // trips then, none otherwise).
    bool takeChange();
    // Whether the window shows: it and every window above it are mapped (a
    // round trip).
    bool isShown() const;
    // The host's top-level window that holds the window now (see
    // HostWindowTie::topLevelOf); 0 for none.
    unsigned long topLevel() const;

private:
    // Event masks asked on the windows above, given back when they go.
    void follow();
    void unfollow();
    friend struct HostWindowWatchEvents;

    unsigned long window;
    std::vector<unsigned long> above; // parent first, up to a child of the root
    bool changed = false;
};

} // namespace VSTGUI
