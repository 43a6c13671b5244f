// What the plug-in calls on its editor. Threads: keyPressed/keyReleased from
// the audio thread (they only mark keys for the next redraw); the others on
// the user-interface thread.
#pragma once

class ITarnBromVEdit {
 public:
  virtual ~ITarnBromVEdit() = default;
  virtual void keyPressed(int note) = 0;
  virtual void keyReleased(int note) = 0;
  virtual void presetChanged() = 0;
  virtual void closeSoundMap() = 0;
  virtual void skinChanged() = 0;
};
