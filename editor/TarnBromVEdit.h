// The plug-in's editor: created with the plug-in (without a window), opened,
// idled and closed by the host. Open shows a 1016 x 743 VSTGUI frame (25
// rows lower for hosts that ask for the offset) in the host's X11 window:
// the top bar (TarnBromVBar, 31 rows) above the toolkit frame (AFrame,
// 712 rows) whose root is the main panel (TarnBromVpanel). The editor owns
// the frame, its content and the two interface objects through which
// widgets and plug-in talk (TarnBromVInterface, TarnBromVGuiInterface).
//
// Threads. Open, close, idle, the keys and the wheel run on the thread the
// host drives the editor from, and each of them makes that thread JUCE's
// message thread, the UI thread (JuceEnvironment::claimUiThread): a host
// may create plug-ins on one thread and call the editor on another, as long
// as it makes editor calls from one thread at a time. The plug-in's calls come
// from any thread: setParameter on the UI thread reaches the widgets at
// once; from any other thread (automation, MIDI, program changes on the
// audio thread) it only stores the value into the editor's slot of that
// index, and keyPressed, keyReleased, presetChanged, presetRestored,
// skinChanged and closeSoundMap only raise flags, whatever the thread. The
// next idle applies them on the UI thread.
//
// The preset's modified mark: a load's values never leave it set, as the
// load's notice comes after them and sets the mark the load asks for (clean
// for a preset from the library; for a state the host restored, modified
// exactly when the sound differs from its stored preset). The mark outlives
// the window: the next open shows it again, or the one the last load asked
// for while the window was closed. None of these locks or allocates, and what they
// touch lives as long as the editor object (as long as the plug-in), so a
// call racing with close touches nothing that close frees.
#pragma once

#include <atomic>

#include "editor/handover/KeySlots.h"
#include "editor/handover/ParameterSlots.h"
#include "platform/vstgui/frame/AEffGUIEditor.h"
#include "platform/vstgui/views/CControlListener.h"
#include "plugin/host/ITarnBromVEdit.h"
#include "presets/prompts/PromptOwner.h"

class AFrame;
class TarnBromV;
class TarnBromVBar;
class TarnBromVGuiInterface;
class TarnBromVInterface;
class TarnBromVpanel;

// Prompts. The editor owns the prompts, boxes and choosers its widgets and
// its browser open (tarn::PromptOwner): each of its calls, and each widget
// or browser event, runs with it in scope, so they stay with the host's
// window that holds it and open over it; close closes them, dropping their
// answers, before anything they could reach goes.
class TarnBromVEdit : public VSTGUI::AEffGUIEditor,
                      public VSTGUI::CControlListener,
                      public ITarnBromVEdit,
                      public tarn::PromptOwner
{
public:
    static constexpr int kWidth = 1016;
    static constexpr int kHeight = 743;
    static constexpr int kBarHeight = 31;
    static constexpr int kHostOffset = 25; // extra rows for hosts that need them
    // The library poll runs on the second idle and then every this many + 2.
    static constexpr int kPollInterval = 40;
    // The top bar's picture as the editor hands it over.
    static constexpr int kBarPicture = 1001;

    explicit TarnBromVEdit(TarnBromV* plugin);
    ~TarnBromVEdit() override;

    // Builds the frame, the top bar, the toolkit frame with the main panel
    // and (first time) the interfaces. False, with nothing built, for a null
    // window or without a display. An open editor is closed first.
    bool open(void* parentWindow) override;
    // Tears the window down. The interfaces go too, except for one host
    // (DigitalPerformer), for which they are kept, emptied of the widgets, with
    // the frame until the next open.
    void close() override;
    // JUCE's pending messages, what other threads left, the learn window its
    // close box closed, the toolkit frame, the top bar, the library poll, the
    // frame's drawing, the MIDI-learn queue.
    void idle() override;
    bool onKeyDown(vst::VstInt32 character, vst::VstInt32 virtualKey, vst::VstInt32 modifiers) override;
    bool onKeyUp(vst::VstInt32 character, vst::VstInt32 virtualKey, vst::VstInt32 modifiers) override;
    bool onKeyDown(VSTGUI::VstKeyCode& key) override;
    using VSTGUI::AEffGUIEditor::onKeyUp;
    bool onWheel(float distance) override;

    // A parameter value (index below param::kLearnStateBase) or a learn state
    // (param::learnStateIndex(key)), from any thread (see above).
    void setParameter(int index, float value) override;

    // ITarnBromVEdit: each raises a flag for the next idle.
    void keyPressed(int note) override;
    void keyReleased(int note) override;
    void presetChanged() override;
    void presetRestored(bool modified) override;
    void soundModified() override;
    void closeSoundMap() override;
    void skinChanged() override;

    // CControlListener (the toolkit frame's listener): a debug line only.
    void valueChanged(VSTGUI::CControl* control) override;
    virtual int reservedQuery() { return 0; }

    // tarn::PromptOwner: the host's top-level window that holds the editor's
    // window now (hosts rebuild their window trees after the editor opened,
    // so it is looked up each time: a few round trips), and the frame's place
    // on the screen now (a round trip).
    unsigned long transientParent() const override;
    bool screenArea(Area& area) const override;

    bool isClosing() const { return closing.load(); }
    AFrame* getToolkitFrame() const { return toolkitFrame; }
    TarnBromVInterface* getInstrumentInterface() const { return instrumentInterface; }
    TarnBromVGuiInterface* getGuiInterface() const { return guiInterface; }
    TarnBromVpanel* getMainPanel() const { return mainPanel; }
    TarnBromVBar* getTopBar() const { return topBar; }
    // What waits for the next idle (for tests).
    bool isValuePending(int index) const { return pendingValues.isPending(index); }
    // The note's last reported state (held or not).
    bool isKeyDown(int note) const { return pendingKeys.isDown(note); }
    // How many library polls the idle has run.
    int getLibraryPollCount() const { return libraryPolls; }

private:
    // Whether a window, widgets or interfaces exist (which live on the UI thread).
    bool holdsUiObjects() const;
    // Whether close keeps the frame and the interfaces for the next open.
    bool keepsInterfacesWhenClosed() const;
    void buildContent(int x, int y);
    // Deletes the frame and both interfaces.
    void releaseWindowAndInterfaces();
    // A load's notice for the next idle, with the mark it leaves.
    void loaded(bool modified);
    // Applies, on the UI thread, what other threads left.
    void applyHandOver();
    void pollLibrary();
    // Our own top-level windows follow what the host did with its windows
    // that hold the editor's (rebuilt them, hid or showed them).
    void followHostWindows();

    TarnBromV* plugin;
    AFrame* toolkitFrame = nullptr;
    TarnBromVInterface* instrumentInterface = nullptr;
    TarnBromVGuiInterface* guiInterface = nullptr;
    TarnBromVpanel* mainPanel = nullptr; // owned through the toolkit frame
    TarnBromVBar* topBar = nullptr;
    std::atomic<bool> closing{false};
    // Counted among the bitmap cache's open windows (from open to close).
    bool showsPictures = false;
    int idleCountdown = 0;
    // Whether the host's windows show the editor, as last seen.
    bool hostShows = true;
    int libraryPolls = 0;

    // Left by other threads for the next idle; they live as long as the editor.
    ParameterSlots pendingValues;
    ParameterSlots pendingLearnStates;
    KeySlots pendingKeys;
    std::atomic<bool> presetChangePending{false};
    // Whether the preset field shows the modified mark after the last load's
    // notice (and at the next open).
    std::atomic<bool> markAfterLoad{false};
    // Raised by soundModified, cleared by a later presetChanged.
    std::atomic<bool> soundModifiedPending{false};
    std::atomic<bool> skinChangePending{false};
    std::atomic<bool> soundMapClosePending{false};
};
