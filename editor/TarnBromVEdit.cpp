#include "editor/TarnBromVEdit.h"

#include <cstdio>

#include "browser/base/GuestWindow.h"
#include "editor/interface/TarnBromVGuiInterface.h"
#include "editor/interface/TarnBromVInterface.h"
#include "editor/panels/TarnBromVpanel.h"
#include "editor/topbar/TarnBromVBar.h"
#include "platform/vstgui/frame/CFrame.h"
#include "plugin/host/TarnBromV.h"
#include "plugin/library/watch/LibraryWatch.h"
#include "plugin/params/PseudoParamId.h"
#include "plugin/process/JuceEnvironment.h"
#include "presets/library/PresetTree.h"
#include "presets/midilearn/ControlManager.h"
#include "presets/prompts/PromptService.h"
#include "widgets/components/AFrame.h"
#include "widgets/services/BitmapCache.h"
#include "widgets/services/UiThread.h"

TarnBromVEdit::TarnBromVEdit(TarnBromV* owner) : AEffGUIEditor(owner), plugin(owner)
{
    retainBitmapCache();
    const int extra = plugin != nullptr && plugin->wantsEditorOffset() ? kHostOffset : 0;
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<vst::VstInt16>(kHeight + extra);
    rect.right = static_cast<vst::VstInt16>(kWidth);
}

TarnBromVEdit::~TarnBromVEdit()
{
    close();
    // What close kept for the next open (one host) goes now.
    releaseWindowAndInterfaces();
    releaseBitmapCache();
}

bool TarnBromVEdit::holdsUiObjects() const
{
    return frame != nullptr || toolkitFrame != nullptr || instrumentInterface != nullptr || guiInterface != nullptr;
}

bool TarnBromVEdit::keepsInterfacesWhenClosed() const { return plugin != nullptr && plugin->isHostDigitalPerformer(); }

bool TarnBromVEdit::screenArea(Area& area) const
{
    VSTGUI::CCoord x = 0;
    VSTGUI::CCoord y = 0;
    // Measured now: the host may have moved its window since the editor
    // opened (a window manager places it, a host embeds it in another).
    if (frame == nullptr || !frame->updatePosition() || !frame->getPosition(x, y))
        return false;
    area = {static_cast<int>(x), static_cast<int>(y), kWidth, kHeight};
    return true;
}

unsigned long TarnBromVEdit::transientParent() const { return frame != nullptr ? frame->hostTopLevel() : 0; }

bool TarnBromVEdit::open(void* parentWindow)
{
    JuceEnvironment::claimUiThread();
    const tarn::PromptOwner::Scope prompts(this);
    if (toolkitFrame != nullptr)
        close();
    if (parentWindow == nullptr || JuceEnvironment::isHeadless() || plugin == nullptr)
        return false;
    JuceEnvironment::startWindowing();
    closing = false;

    // A frame kept by the last close is not reused: the window is new.
    if (frame != nullptr)
    {
        frame->forget();
        frame = nullptr;
    }
    if (instrumentInterface == nullptr)
        instrumentInterface = new TarnBromVInterface(plugin);
    if (guiInterface == nullptr)
        guiInterface = new TarnBromVGuiInterface();
    instrumentInterface->setGuiInterface(guiInterface);
    guiInterface->setInstrumentInterface(instrumentInterface);
    // What other threads left while the window was closed is stale: the new
    // widgets read every value as they are built.
    pendingValues.clear();
    pendingLearnStates.clear();
    pendingKeys.clear();
    presetChangePending = false;
    soundModifiedPending = false;
    // A close asked by the last window's browser went with that window; it
    // must not take down one this window's toggle makes.
    soundMapClosePending = false;

    AEffGUIEditor::open(parentWindow);
    int32_t x = 0;
    int32_t y = 0;
    plugin->getViewPosition(x, y);
    if (plugin->wantsEditorOffset())
        y = kHostOffset;
    frame = new VSTGUI::CFrame(VSTGUI::CRect(x, y, x + kWidth, y + kHeight), parentWindow, this);
    if (!frame->isWindowed())
    {
        close();
        releaseWindowAndInterfaces();
        return false;
    }
    hostShows = true;
    buildContent(x, y);
    if (toolkitFrame != nullptr)
        frame->addView(toolkitFrame);
    if (topBar != nullptr)
    {
        frame->addView(topBar);
        if (markAfterLoad.load())
            topBar->presetModified();
    }
    bitmapCacheWindowOpened();
    showsPictures = true;
    return true;
}

void TarnBromVEdit::buildContent(int x, int y)
{
    if (toolkitFrame != nullptr)
        return;
    toolkitFrame = new AFrame(VSTGUI::CRect(x, y + kBarHeight, x + kWidth, y + kHeight),
                              this,
                              0,
                              VSTGUI::CPoint(0, 0),
                              frame,
                              instrumentInterface,
                              guiInterface);
    toolkitFrame->setCFrame(frame);
    mainPanel = new TarnBromVpanel(toolkitFrame, instrumentInterface, guiInterface);
    mainPanel->setBounds(0, 0, TarnBromVpanel::kWidth, TarnBromVpanel::kHeight);
    toolkitFrame->setRoot(mainPanel);
    topBar = new TarnBromVBar(VSTGUI::CRect(x, y, x + kWidth, y + kBarHeight),
                              frame,
                              getCachedBitmap(kBarPicture),
                              instrumentInterface,
                              guiInterface);
}

void TarnBromVEdit::close()
{
    // Only an editor that holds windows or widgets claims the UI thread: a
    // closed one may be deleted with its plug-in on the host's instance
    // thread while another instance's editor runs on the UI thread.
    const bool onUiThread = holdsUiObjects();
    if (onUiThread)
        JuceEnvironment::claimUiThread();
    closing = true;
    // Before anything a prompt's answer could reach goes. A closed editor has
    // none open: its last close closed them.
    if (onUiThread)
    {
        tarn::PromptService::closeAllOf(*this);
        tarn::GuestWindow::forget(*this);
    }
    AEffGUIEditor::close();
    if (toolkitFrame != nullptr)
    {
        // The next open shows the mark as it is now, unless a load's notice
        // not yet taken says otherwise.
        if (topBar != nullptr && !presetChangePending.load())
            markAfterLoad = topBar->isModified();
        // The learn window is a popup of the tree: it goes before the tree.
        if (instrumentInterface != nullptr)
            instrumentInterface->releaseLearnWindows();
        if (topBar != nullptr)
            topBar->closeBrowserWindow();
        toolkitFrame->detach();
        if (frame != nullptr)
        {
            if (topBar != nullptr)
                frame->removeView(topBar, true);
            frame->removeView(toolkitFrame, true);
        }
        topBar = nullptr;
        mainPanel = nullptr;
        toolkitFrame = nullptr;
        if (showsPictures)
        {
            showsPictures = false;
            bitmapCacheWindowClosed();
        }
        if (keepsInterfacesWhenClosed())
        {
            // Kept for the next open, but every widget they knew is gone.
            if (guiInterface != nullptr)
                guiInterface->forgetWidgets();
        }
        else
        {
            releaseWindowAndInterfaces();
        }
    }
    else if (frame != nullptr && !keepsInterfacesWhenClosed())
    {
        releaseWindowAndInterfaces();
    }
    closing = false;
}

void TarnBromVEdit::releaseWindowAndInterfaces()
{
    if (frame != nullptr)
    {
        frame->forget();
        frame = nullptr;
    }
    delete instrumentInterface;
    instrumentInterface = nullptr;
    delete guiInterface;
    guiInterface = nullptr;
}

void TarnBromVEdit::idle()
{
    JuceEnvironment::claimUiThread();
    const tarn::PromptOwner::Scope prompts(this);
    // The window's exposures are shown from the frame's image, before JUCE
    // would paint them itself; then JUCE's messages (the window's clicks and
    // keys, timers, alerts), so what they change is drawn in this tick. Most
    // idles find nothing waiting for either, and skip both at one poll's cost.
    if (JuceEnvironment::hasPendingMessages() || (frame != nullptr && frame->hasQueuedEvents()))
    {
        if (frame != nullptr)
            frame->takeExposures();
        JuceEnvironment::dispatchPendingMessages();
    }
    applyHandOver();
    followHostWindows();
    // A learn window that closed itself during those events goes now.
    if (instrumentInterface != nullptr)
        instrumentInterface->deleteClosedLearnWindows();
    if (toolkitFrame != nullptr)
    {
        const VSTGUI::CPoint pointer = toolkitFrame->getLastPointer();
        VSTGUI::CCoord frameX = 0;
        VSTGUI::CCoord frameY = 0;
        if (frame != nullptr && frame->getPosition(frameX, frameY))
            toolkitFrame->notifyFramePosition(static_cast<int>(frameX), static_cast<int>(frameY));
        toolkitFrame->idle(static_cast<int>(pointer.h), static_cast<int>(pointer.v));
    }
    if (topBar != nullptr)
        topBar->idle();
    pollLibrary();
    AEffGUIEditor::idle();
    // Also while closed: learning may go on without the window, and the
    // audio thread's ring of requests is small.
    if (plugin != nullptr)
        plugin->getControlManager().processLearnQueue();
}

void TarnBromVEdit::followHostWindows()
{
    if (frame == nullptr)
        return;
    const bool rebuilt = frame->takeHostWindowChange();
    if (rebuilt)
        hostShows = frame->isHostWindowShown();
    // While the host hides the editor, at every idle: a window of ours that
    // shows meanwhile hides too.
    if (rebuilt || !hostShows)
        tarn::GuestWindow::followHost(*this, hostShows, rebuilt);
}

void TarnBromVEdit::pollLibrary()
{
    // Another process may have changed the library: look now and then, and
    // at once when a MIDI program change waits for the lists.
    const int taken = idleCountdown--;
    if (taken >= 0 && !tarn::LibraryWatch::takeReadRequest())
        return;
    if (tarn::PresetTree* tree = tarn::PresetTree::get())
        tree->pollForChanges();
    idleCountdown = kPollInterval;
    ++libraryPolls;
}

void TarnBromVEdit::applyHandOver()
{
    // Values first, in index order, so the top bar's mirror and the
    // preset-modified rule run here, then learn states, keys and the flags.
    // A preset change and its values go together: a load posts its values
    // before its notice, so once the notice is seen a take holds all of that
    // load's values, and the clean mark the notice gives comes after them.
    bool presetChanged = presetChangePending.exchange(false);
    if (guiInterface != nullptr)
    {
        auto applyValues = [this] {
            pendingValues.take([this](int index, float value) { guiInterface->parameterChanged(index, value); });
        };
        applyValues();
        if (!presetChanged && presetChangePending.exchange(false))
        {
            presetChanged = true;
            applyValues();
        }
        pendingLearnStates.take([this](int index, float state) { guiInterface->learnStateChanged(index, state); });
    }
    else
    {
        pendingValues.clear();
        pendingLearnStates.clear();
    }
    if (mainPanel != nullptr)
    {
        pendingKeys.take([this](int note, bool down) {
            if (down)
                mainPanel->showKeyDown(note);
            else
                mainPanel->showKeyUp(note);
        });
    }
    else
    {
        pendingKeys.clear();
    }
    if (presetChanged && topBar != nullptr)
    {
        topBar->markPresetsChanged();
        if (markAfterLoad.load())
            topBar->presetModified();
    }
    // After the clean mark of the loads a blend made: the blend is what sounds.
    if (soundModifiedPending.exchange(false) && topBar != nullptr)
        topBar->presetModified();
    if (skinChangePending.exchange(false) && mainPanel != nullptr)
        mainPanel->reloadSkin();
    if (soundMapClosePending.exchange(false) && topBar != nullptr)
        topBar->deleteBrowserWindow();
}

bool TarnBromVEdit::onKeyDown(vst::VstInt32 character, vst::VstInt32 virtualKey, vst::VstInt32 modifiers)
{
    JuceEnvironment::claimUiThread();
    const tarn::PromptOwner::Scope prompts(this);
    return AEffGUIEditor::onKeyDown(character, virtualKey, modifiers);
}

bool TarnBromVEdit::onKeyUp(vst::VstInt32 character, vst::VstInt32 virtualKey, vst::VstInt32 modifiers)
{
    JuceEnvironment::claimUiThread();
    const tarn::PromptOwner::Scope prompts(this);
    return AEffGUIEditor::onKeyUp(character, virtualKey, modifiers);
}

bool TarnBromVEdit::onWheel(float distance)
{
    JuceEnvironment::claimUiThread();
    const tarn::PromptOwner::Scope prompts(this);
    return AEffGUIEditor::onWheel(distance);
}

bool TarnBromVEdit::onKeyDown(VSTGUI::VstKeyCode& key)
{
    if (closing.load())
        return false;
    return AEffGUIEditor::onKeyDown(key);
}

void TarnBromVEdit::setParameter(int index, float value)
{
    const bool learnState = index >= tarn::param::kLearnStateBase;
    const int parameter = learnState ? index - tarn::param::kLearnStateBase : index;
    ParameterSlots& slots = learnState ? pendingLearnStates : pendingValues;
    if (!isUiThread())
    {
        slots.post(parameter, value);
        return;
    }
    if (closing.load() || guiInterface == nullptr)
        return;
    // An older value from another thread must not overwrite this one.
    slots.withdraw(parameter);
    if (learnState)
        guiInterface->learnStateChanged(parameter, value);
    else
        guiInterface->parameterChanged(parameter, value);
}

void TarnBromVEdit::keyPressed(int note)
{
    if (!closing.load())
        pendingKeys.post(note, true);
}

void TarnBromVEdit::keyReleased(int note)
{
    if (!closing.load())
        pendingKeys.post(note, false);
}

void TarnBromVEdit::presetChanged() { loaded(false); }

void TarnBromVEdit::presetRestored(bool modified) { loaded(modified); }

void TarnBromVEdit::loaded(bool modified)
{
    // The mark before the notice: an idle that takes the notice reads it after.
    markAfterLoad = modified;
    if (closing.load())
        return;
    soundModifiedPending = false;
    presetChangePending = true;
}

void TarnBromVEdit::soundModified()
{
    if (!closing.load())
        soundModifiedPending = true;
}

void TarnBromVEdit::closeSoundMap() { soundMapClosePending = true; }

void TarnBromVEdit::skinChanged() { skinChangePending = true; }

void TarnBromVEdit::valueChanged(VSTGUI::CControl*)
{
    std::fputs("Tarn edit value changed\n", stdout);
    std::fflush(stdout);
}
