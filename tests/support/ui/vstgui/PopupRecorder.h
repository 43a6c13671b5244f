// Stands in for the user at an option menu's or the browser's popup while it
// lives: records each popup (its entries flattened depth-first) and picks the
// entry at a path of titles, or dismisses the popup.
#pragma once

#include <string>
#include <vector>

namespace juce {
class PopupMenu;
}

namespace tarn::test {

class PopupRecorder
{
public:
    struct Entry
    {
        std::string title;
        int depth = 0; // 0 for the menu itself, 1 inside a submenu, ...
        bool enabled = true;
        bool ticked = false;
        bool separator = false;
        bool submenu = false;
        bool breakAfter = false; // a new column starts after this entry
    };

    PopupRecorder();
    ~PopupRecorder();
    PopupRecorder(const PopupRecorder&) = delete;
    PopupRecorder& operator=(const PopupRecorder&) = delete;

    // The next popups pick this entry (submenu titles first); empty: dismiss.
    void pick(std::vector<std::string> titlePath) { path = std::move(titlePath); }
    void dismiss() { path.clear(); }

    int popups() const { return shown; }
    const std::vector<Entry>& lastPopup() const { return entries; }

private:
    int answer(const juce::PopupMenu& popup);

    std::vector<std::string> path;
    std::vector<Entry> entries;
    int shown = 0;
};

} // namespace tarn::test
