// The plug-in's editor object: created with the plug-in (without a window),
// registered as its editor, opened and closed by the host. Open shows a
// 1016 x 743 VSTGUI frame (25 rows more for hosts that ask for the offset) in
// the host's X11 window; the panels come later.
// Threads: open, close, idle, getRect and the keys on the host's UI thread,
// which is JUCE's message thread; setParameter on the caller's thread (it
// only stores); keyPressed/keyReleased from the audio thread.
#pragma once

#include <atomic>

#include "platform/vstgui/AEffGUIEditor.h"
#include "plugin/host/ITarnBromVEdit.h"

class TarnBromV;

class TarnBromVEdit : public VSTGUI::AEffGUIEditor, public ITarnBromVEdit
{
public:
    static constexpr int kWidth = 1016;
    static constexpr int kHeight = 743;
    static constexpr int kHostOffset = 25; // extra height for hosts that need it
    static constexpr int kLearnStateBase = 100000;
    static constexpr int kFirstKey = 41;
    static constexpr int kLastKey = 84;
    // The library poll runs once every this many idle calls plus 2.
    static constexpr int kPollInterval = 40;

    explicit TarnBromVEdit(TarnBromV* plugin);
    ~TarnBromVEdit() override;

    // Shows the frame in the host's window. False, with nothing built, for a
    // null window, without a display, or off JUCE's message thread. An open
    // editor is closed first.
    bool open(void* parentWindow) override;
    void close() override;
    // JUCE's pending messages (the window's events among them), the editor's
    // periodic work, then the frame's drawing.
    void idle() override;
    bool onKeyDown(VSTGUI::VstKeyCode& key) override;

    // A parameter value (index < 100000) or a learn state (100000 + index)
    // for the widgets (the plug-in's and the VSTGUI editor's call alike).
    void setParameter(int index, float value) override;

    void keyPressed(int note) override;
    void keyReleased(int note) override;
    void presetChanged() override;
    void closeSoundMap() override;
    void skinChanged() override;

    bool isKeyDown(int note) const;
    bool isClosing() const { return closing.load(); }

private:
    TarnBromV* plugin;
    std::atomic<bool> closing{false};
    std::atomic<bool> keysDown[kLastKey - kFirstKey + 1] = {};
    std::atomic<bool> presetNamesStale{false};
    int pollCountdown = kPollInterval;
};
