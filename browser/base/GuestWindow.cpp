/*
 * Ties browser windows to the host's window and keeps them in step with it. tie sets the transient
 * parent and paints the window as it shows. When an owner is given, tie also records the window in
 * a shared list, replacing any earlier entry for it, and positions it over or at the corner of the
 * editor. followHost walks that owner's entries when the host window hides, shows or is rebuilt:
 * it hides and withdraws windows, or re-ties, repaints and shows them again. forget drops every
 * entry of an owner.
 */
#include "browser/base/GuestWindow.h"

#include <algorithm>

#include "platform/vstgui/x11/HostWindowTie.h"
#include "presets/prompts/PromptOwner.h"

namespace tarn {

namespace {

// Paints a window of ours the moment it shows, in the call that shows it:
// before JUCE reads back anything from the window system.
class PaintsAsItShows : public juce::ComponentListener
{
public:
    void componentVisibilityChanged(juce::Component& component) override
    {
        // Pending repaints are flushed only when the component turns visible and already has a
        // peer.
        if (component.isVisible())
            if (juce::ComponentPeer* peer = component.getPeer())
                peer->performAnyPendingRepaintsNow();
    }
};

} // namespace

std::vector<GuestWindow::Tied>& GuestWindow::tied()
{
    // One list shared by every owner, made on first use.
    static std::vector<Tied> windows;
    return windows;
}

void GuestWindow::tie(juce::Component& window, const PromptOwner* owner, const juce::String& title, Place place)
{
    // Without an owner the parent passed is 0.
    VSTGUI::HostWindowTie::tie(window, owner != nullptr ? owner->transientParent() : 0, title.toStdString());
    paintBeforeReadingBack(window);
    if (owner != nullptr)
    {
        std::vector<Tied>& windows = tied();
        // Null entries and any earlier entry for this window are dropped. A window tied twice then
        // holds one entry with the latest owner and title.
        windows.erase(std::remove_if(windows.begin(),
                                     windows.end(),
                                     [&window](const Tied& t) { return t.window == nullptr || t.window == &window; }),
                      windows.end());
        windows.push_back({&window, owner, title.toStdString(), false});
    }
    GuestWindow::place(window, owner, place);
}

void GuestWindow::place(juce::Component& window, const PromptOwner* owner, Place place)
{
    PromptOwner::Area editor;
    // The window is not moved for Place::keep, without an owner, or when the editor's screen area
    // is unknown.
    if (owner == nullptr || place == Place::keep || !owner->screenArea(editor))
        return;
    const juce::Rectangle<int> editorArea(editor.x, editor.y, editor.width, editor.height);
    juce::Rectangle<int> bounds = window.getBounds();
    if (place == Place::overEditor)
        bounds.setCentre(editorArea.getCentre());
    else
        bounds.setPosition(editorArea.getPosition().translated(kCornerLeft, kCornerTop));
    // The window is kept inside the user area of the display that holds the editor, when such a
    // display is found.
    if (const juce::Displays::Display* display =
            juce::Desktop::getInstance().getDisplays().getDisplayForRect(editorArea))
        bounds = bounds.constrainedWithin(display->userArea);
    window.setTopLeftPosition(bounds.getPosition());
}

void GuestWindow::paintBeforeReadingBack(juce::Component& window)
{
    static PaintsAsItShows painter;
    // A single static painter serves every window and lives to program end.
    window.addComponentListener(&painter); // once: JUCE adds a listener once
}

void GuestWindow::followHost(const PromptOwner& owner, bool shown, bool rebuilt)
{
    std::vector<Tied>& windows = tied();
    windows.erase(std::remove_if(windows.begin(), windows.end(), [](const Tied& t) { return t.window == nullptr; }),
                  windows.end());
    unsigned long parent = 0;
    bool parentKnown = false;
    // transientParent is asked at most once per call, and only when some window has to be re-tied.
    const auto tieAgain = [&](Tied& t) {
        if (!parentKnown)
        {
            parent = owner.transientParent();
            parentKnown = true;
        }
        VSTGUI::HostWindowTie::tie(*t.window, parent, t.title);
    };
    for (Tied& t : windows)
    {
        if (t.owner != &owner)
            continue;
        juce::ComponentPeer* peer = t.window->getPeer();
        if (!shown)
        {
            // Again at every call: code that shows a window maps it anew.
            if (peer != nullptr && t.window->isVisible())
            {
                peer->setVisible(false);
                // Withdrawn, also when the window manager minimised it with
                // the host's window: it may not stay a minimised window of
                // its own.
                if (!t.hiddenWithHost)
                    VSTGUI::HostWindowTie::withdrawn(*t.window);
                // Set also when it was already true, so the withdraw runs once per hiding, not on
                // every call.
                t.hiddenWithHost = true;
            }
            continue;
        }
        // The flag is cleared here, before the visibility check, so a window closed while hidden
        // is not treated as returning later.
        const bool showAgain = t.hiddenWithHost;
        t.hiddenWithHost = false;
        if (peer == nullptr || !t.window->isVisible())
            continue;
        // Re-tying is needed after the host rebuilt its window, or when this window was hidden
        // with the host.
        if (rebuilt || showAgain)
            tieAgain(t);
        if (showAgain)
        {
            // Mapped anew, the window is taken on anew: painted first.
            t.window->repaint();
            peer->performAnyPendingRepaintsNow();
            peer->setVisible(true);
        }
    }
}

void GuestWindow::forget(const PromptOwner& owner)
{
    std::vector<Tied>& windows = tied();
    windows.erase(std::remove_if(windows.begin(),
                                 windows.end(),
                                 [&owner](const Tied& t) { return t.window == nullptr || t.owner == &owner; }),
                  windows.end());
}

} // namespace tarn
