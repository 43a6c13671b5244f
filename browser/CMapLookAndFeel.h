// The preset browser's JUCE look-and-feel: its colour set. The JUCE start-up
// of the first live plug-in instance makes one and installs it as JUCE's
// default; the shut-down of the last instance removes and deletes it.
// Threads: JUCE's message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CMapLookAndFeel : public juce::LookAndFeel_V4 {
 public:
  CMapLookAndFeel();
  ~CMapLookAndFeel() override = default;

 private:
  JUCE_DECLARE_NON_COPYABLE(CMapLookAndFeel)
};
