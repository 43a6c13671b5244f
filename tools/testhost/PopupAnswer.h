// A user answering the plug-in's modal popups (menus, boxes) at the
// keyboard while the host's UI thread runs them: from another thread, over a
// connection of its own to the X server. Popups are mapped top-level windows
// that bypass the window manager, named by their X window ids.
// Threads: any; the calls without a display open and close a connection of
// their own.
#pragma once

#include <functional>
#include <vector>

#include "tools/testhost/EditorWindow.h"

struct _XDisplay;

namespace testhost {

// The mapped windows directly below the screen's root; with `popupsOnly`
// only those that bypass the window manager (menus, not message boxes).
std::vector<unsigned long> shownTopLevelWindows(_XDisplay* display, bool popupsOnly);

// What a window shows; empty when it is gone (the test host ignores X
// errors, so a window gone meanwhile fails quietly).
Screenshot pictureOf(_XDisplay* display, unsigned long window);

// The popups on the screen now.
std::vector<unsigned long> popupsNow();

// Waits for a popup that is not one of `before` and for its picture to
// settle, calls `shown`, gives it the keyboard focus unless a window of its
// menu has it already (no window manager does it here), then presses the keys
// (X keysyms) one at a time, each once the one before has changed what the
// popups show. A popup still open after its keys
// gets Escape, so a lost key fails a test instead of hanging it. True when
// every key took effect and the keys closed the popup.
bool answerPopup(const std::vector<unsigned long>& before, const std::vector<unsigned long>& keysyms,
                 const std::function<void()>& shown = {});

} // namespace testhost
