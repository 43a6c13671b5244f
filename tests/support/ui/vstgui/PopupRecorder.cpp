/*
 * Answers popups for tests. While a recorder lives, the option menu's test hook routes each popup
 * to answer. answer counts the popup, replaces the recorded entries with a depth-first flattening
 * of the menu, and returns the id found at the queued title path, or 0.
 */
#include "tests/support/ui/vstgui/PopupRecorder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/vstgui/controls/COptionMenu.h"

namespace tarn::test {

namespace {

void flatten(const juce::PopupMenu& menu, int depth, std::vector<PopupRecorder::Entry>& out)
{
    // Each submenu's entries come right after its own entry, one depth deeper.
    juce::PopupMenu::MenuItemIterator it(menu, false);
    while (it.next())
    {
        const juce::PopupMenu::Item& item = it.getItem();
        PopupRecorder::Entry entry;
        entry.title = item.text.toStdString();
        entry.depth = depth;
        entry.enabled = item.isEnabled;
        entry.ticked = item.isTicked;
        entry.separator = item.isSeparator;
        entry.submenu = item.subMenu != nullptr;
        entry.breakAfter = item.shouldBreakAfter;
        out.push_back(entry);
        if (item.subMenu != nullptr)
            flatten(*item.subMenu, depth + 1, out);
    }
}

// The id of the entry at the path, or 0.
int find(const juce::PopupMenu& menu, const std::vector<std::string>& path, size_t step)
{
    // An empty path returns 0, which dismisses the popup.
    if (step >= path.size())
        return 0;
    juce::PopupMenu::MenuItemIterator it(menu, false);
    while (it.next())
    {
        const juce::PopupMenu::Item& item = it.getItem();
        // Separators and non-matching titles are skipped. For the path {"Bank", "Lead"}, the
        // search finds "Bank", descends into its submenu and returns the id of "Lead".
        if (item.isSeparator || item.text.toStdString() != path[step])
            continue;
        if (step + 1 == path.size())
            return item.subMenu == nullptr ? item.itemID : 0;
        // A middle title that names a plain item is passed over, and the search continues at this
        // level.
        if (item.subMenu != nullptr)
            return find(*item.subMenu, path, step + 1);
    }
    return 0;
}

} // namespace

PopupRecorder::PopupRecorder()
{
    VSTGUI::COptionMenu::setPopupHookForTest([this](const juce::PopupMenu& popup) { return answer(popup); });
}

// Passing an empty hook removes this recorder's hook.
PopupRecorder::~PopupRecorder() { VSTGUI::COptionMenu::setPopupHookForTest({}); }

int PopupRecorder::answer(const juce::PopupMenu& popup)
{
    ++shown;
    entries.clear();
    flatten(popup, 0, entries);
    return find(popup, path, 0);
}

} // namespace tarn::test
