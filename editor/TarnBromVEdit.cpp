#include "editor/TarnBromVEdit.h"

#include <juce_events/juce_events.h>

#include "plugin/host/JuceEnvironment.h"
#include "plugin/host/TarnBromV.h"
#include "presets/library/PresetTree.h"
#include "widgets/BitmapCache.h"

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
    releaseBitmapCache();
}

bool TarnBromVEdit::open(void* parentWindow)
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || !messages->isThisTheMessageThread())
        return false;
    if (frame != nullptr)
        close();
    if (parentWindow == nullptr || JuceEnvironment::isHeadless())
        return false;
    JuceEnvironment::startWindowing();
    closing = false;
    AEffGUIEditor::open(parentWindow);
    int32_t x = 0;
    int32_t y = 0;
    if (plugin != nullptr)
    {
        plugin->getViewPosition(x, y);
        if (plugin->wantsEditorOffset())
            y = kHostOffset;
    }
    frame = new VSTGUI::CFrame(VSTGUI::CRect(x, y, x + kWidth, y + kHeight), parentWindow, this);
    if (!frame->isWindowed())
    {
        close();
        return false;
    }
    return true;
}

void TarnBromVEdit::close()
{
    closing = true;
    AEffGUIEditor::close();
    if (frame != nullptr)
    {
        frame->forget();
        frame = nullptr;
    }
    closing = false;
}

void TarnBromVEdit::idle()
{
    // The host's UI thread drives JUCE's messages (window events, timers,
    // alerts, the browser).
    JuceEnvironment::dispatchPendingMessages();
    if (plugin != nullptr)
        plugin->getControlManager().processLearnQueue();
    // Another process may have changed the library: look for its marker now
    // and then (once every 42 calls).
    if (pollCountdown >= 0)
    {
        --pollCountdown;
    }
    else
    {
        pollCountdown = kPollInterval;
        if (tarn::PresetTree* tree = tarn::PresetTree::get())
            tree->pollForChanges();
    }
    AEffGUIEditor::idle();
}

bool TarnBromVEdit::onKeyDown(VSTGUI::VstKeyCode& key)
{
    if (closing.load())
        return false;
    return AEffGUIEditor::onKeyDown(key);
}

void TarnBromVEdit::setParameter(int, float)
{
    // No widgets exist yet; values reach them once the window has a GUI interface.
}

void TarnBromVEdit::keyPressed(int note)
{
    if (closing.load() || note < kFirstKey || note > kLastKey)
        return;
    keysDown[note - kFirstKey] = true;
}

void TarnBromVEdit::keyReleased(int note)
{
    if (closing.load() || note < kFirstKey || note > kLastKey)
        return;
    keysDown[note - kFirstKey] = false;
}

bool TarnBromVEdit::isKeyDown(int note) const
{
    if (note < kFirstKey || note > kLastKey)
        return false;
    return keysDown[note - kFirstKey].load();
}

void TarnBromVEdit::presetChanged()
{
    if (closing.load())
        return;
    presetNamesStale = true;
}

void TarnBromVEdit::closeSoundMap() {}

void TarnBromVEdit::skinChanged() {}
