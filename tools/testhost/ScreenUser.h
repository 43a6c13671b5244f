// A user at the screen, on an X connection of its own, for the boxes and
// choosers a plug-in shows: they show between the host's editor calls (or,
// for a plug-in that runs one in a loop of its own, inside one), and a thread
// of the user's own waits for the window to appear, gives it the keyboard (no
// window manager does here) and types, while the host goes on calling the
// editor. Needs a display.
// Threads: any; one ScreenUser per thread.
#pragma once

#include <string>
#include <vector>

namespace testhost {

class ScreenUser
{
public:
    // Waits up to `patienceMs` for a mapped top-level window titled `title`,
    // gives it the keyboard, presses and releases each key (X keysyms) and
    // waits for the window to go. True when it went; a window still shown
    // after the keys gets Escape, so a lost key fails instead of hanging.
    // With a path, what the window showed before the keys is saved there as PNG.
    static bool answerWindow(const std::string& title, const std::vector<unsigned long>& keysyms,
                             const std::string& screenshotPath = {}, int patienceMs = 10000);
    // As answerWindow, typing `text` (printable ASCII) before the keys.
    static bool typeAndAnswer(const std::string& title, const std::string& text,
                              const std::vector<unsigned long>& keysyms, const std::string& screenshotPath = {},
                              int patienceMs = 10000);
};

} // namespace testhost
