#include "editor/TarnBromVEdit.h"

#include "plugin/host/JuceEnvironment.h"
#include "plugin/host/TarnBromV.h"
#include "presets/library/PresetTree.h"

TarnBromVEdit::TarnBromVEdit(TarnBromV* owner) : AEffEditor(owner), plugin(owner) {
  const int extra = plugin != nullptr && plugin->wantsEditorOffset() ? kHostOffset : 0;
  rectangle.top = 0;
  rectangle.left = 0;
  rectangle.bottom = static_cast<vst::VstInt16>(kHeight + extra);
  rectangle.right = static_cast<vst::VstInt16>(kWidth);
}

bool TarnBromVEdit::getRect(vst::ERect** rect) {
  if (rect == nullptr) return false;
  *rect = &rectangle;
  return true;
}

bool TarnBromVEdit::open(void* parentWindow) {
  closing = false;
  AEffEditor::open(parentWindow);
  return parentWindow != nullptr;  // nothing is drawn into the host's window yet
}

void TarnBromVEdit::close() {
  closing = true;
  AEffEditor::close();
  closing = false;
}

void TarnBromVEdit::idle() {
  // The host's UI thread drives JUCE's messages (timers, alerts, the browser).
  JuceEnvironment::dispatchPendingMessages();
  if (plugin != nullptr) plugin->getControlManager().processLearnQueue();
  // Another process may have changed the library: look for its marker now
  // and then (once every 42 calls).
  if (pollCountdown >= 0) {
    --pollCountdown;
    return;
  }
  pollCountdown = kPollInterval;
  if (tarn::PresetTree* tree = tarn::PresetTree::get()) tree->pollForChanges();
}

void TarnBromVEdit::setParameter(int, float) {
  // No widgets exist yet; values reach them once the window has a GUI interface.
}

void TarnBromVEdit::keyPressed(int note) {
  if (closing.load() || note < kFirstKey || note > kLastKey) return;
  keysDown[note - kFirstKey] = true;
}

void TarnBromVEdit::keyReleased(int note) {
  if (closing.load() || note < kFirstKey || note > kLastKey) return;
  keysDown[note - kFirstKey] = false;
}

bool TarnBromVEdit::isKeyDown(int note) const {
  if (note < kFirstKey || note > kLastKey) return false;
  return keysDown[note - kFirstKey].load();
}

void TarnBromVEdit::presetChanged() {
  if (closing.load()) return;
  presetNamesStale = true;
}

void TarnBromVEdit::closeSoundMap() {}

void TarnBromVEdit::skinChanged() {}
