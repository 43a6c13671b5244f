// The plug-in's editor object: created with the plug-in (without a window),
// registered as its editor, opened and closed by the host. The window and its
// panels come later; until then open and close do no harm without a window.
// Threads: open, close, idle, getRect on the user-interface thread;
// setParameter on the caller's thread (it only stores); keyPressed/keyReleased
// from the audio thread.
#pragma once

#include <atomic>

#include "platform/vst/AEffEditor.h"
#include "plugin/host/ITarnBromVEdit.h"

class TarnBromV;

class TarnBromVEdit : public vst::AEffEditor, public ITarnBromVEdit {
 public:
  static constexpr int kWidth = 1016;
  static constexpr int kHeight = 743;
  static constexpr int kHostOffset = 25;  // extra height for hosts that need it
  static constexpr int kLearnStateBase = 100000;
  static constexpr int kFirstKey = 41;
  static constexpr int kLastKey = 84;
  // The library poll runs once every this many idle calls plus 2.
  static constexpr int kPollInterval = 40;

  explicit TarnBromVEdit(TarnBromV* plugin);
  ~TarnBromVEdit() override = default;

  bool getRect(vst::ERect** rect) override;
  bool open(void* parentWindow) override;
  void close() override;
  void idle() override;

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
  vst::ERect rectangle{};
  std::atomic<bool> closing{false};
  std::atomic<bool> keysDown[kLastKey - kFirstKey + 1] = {};
  std::atomic<bool> presetNamesStale{false};
  int pollCountdown = kPollInterval;
};
