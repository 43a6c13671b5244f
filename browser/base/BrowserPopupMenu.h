// Runs the browser's pop-up menus modally at the mouse. Without a display no
// menu can show and every menu is left without a choice. Tests answer the
// menus through the hook that answers the editor's option menus
// (VSTGUI::COptionMenu::setPopupHookForTest).
// Threads: the message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarn {

class BrowserPopupMenu
{
public:
    // The chosen item's id, 0 when the menu was dismissed.
    static int show(const juce::PopupMenu& menu);
};

} // namespace tarn
