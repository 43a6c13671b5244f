// A menu control: a list of entries ("-" makes a separator; entries may be
// disabled, checked, or open a submenu) that pops up when asked to take the
// focus. Its value is the current entry's index counting separators (-1:
// none).
//
// A pick sets the value of the menu holding the picked entry (a submenu
// too), toggles that entry's check mark under kMultipleCheckStyle, and tells
// that menu's listener. The popup shows a check mark on every checked entry
// and, under kCheckStyle, on the current one; a column holds
// getNbItemsPerColumn() entries. Dismissing the popup changes nothing.
//
// The popup is JUCE's, run modally, placed under the menu's rectangle, when
// the menu sits in a windowed frame. A test hook may pick instead; without a
// window and without a hook the popup is dismissed at once.
//
// As a control it draws its background picture (the second picture while its
// popup is open) and, unless kNoTextStyle, the current entry's title in its
// font and colour; a left click pops it up.
//
// Threads: the UI thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/vstgui/controls/CMenuItem.h"
#include "platform/vstgui/controls/CParamDisplay.h"

namespace VSTGUI {

class COptionMenu : public CParamDisplay
{
public:
    enum Style : int32_t
    {
        kMultipleCheckStyle = 0x001, // picking an entry toggles its check mark
        kCheckStyle = 0x400,         // the current entry shows a check mark
        kNoTextStyle = 0x800,        // the control draws no text of its own
    };

    COptionMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background = nullptr,
                CBitmap* backgroundWhenClicked = nullptr, int32_t style = 0);
    ~COptionMenu() override;

    // Adds an entry at `index` (-1 or past the end: at the end); a title of
    // exactly "-" adds a separator. Null for a null title.
    CMenuItem* addEntry(const char* title, int32_t index = -1, int32_t flags = CMenuItem::kNoFlags);
    // Adds an entry opening `submenu`, which this menu references from now on.
    CMenuItem* addEntry(COptionMenu* submenu, const char* title);
    CMenuItem* addSeparator();
    bool removeEntry(int32_t index);
    void removeAllEntry();
    int32_t getNbEntries() const { return static_cast<int32_t>(items.size()); }
    CMenuItem* getEntry(int32_t index) const;
    COptionMenu* getSubMenu(int32_t index) const;
    // The index of the first entry with this title, or -1.
    int32_t getIndex(const char* title) const;

    bool checkEntry(int32_t index, bool state);
    // Checks `index` and clears every other entry's mark.
    bool checkEntryAlone(int32_t index);
    bool isCheckEntry(int32_t index) const;

    void setNbItemsPerColumn(int32_t count) { itemsPerColumn = count; }
    int32_t getNbItemsPerColumn() const { return itemsPerColumn; }
    int32_t getStyle() const { return style; }
    void setStyle(int32_t newStyle) { style = newStyle; }
    CBitmap* getBackgroundWhenClicked() const { return backgroundWhenClicked; }

    // Makes entry `index` current; without `countSeparator` the index skips
    // separators. A negative index means none; an index past the entries is
    // refused (false).
    bool setCurrent(int32_t index, bool countSeparator = true);
    // The current entry's index, counting separators or not; -1 for none.
    int32_t getCurrentIndex(bool countSeparator = false) const;
    CMenuItem* getCurrent() const;
    // The value is the current index counting separators, truncated.
    void setValue(float newValue) override;

    // The menu that held the last pick of this popup, and the entry's index.
    COptionMenu* getLastItemMenu(int32_t& indexInMenu) const;

    // Pops the menu up; true when an entry was picked.
    bool takeFocus() override;
    // True while a popup of any menu is open (popups are modal).
    static bool isAnyPopupOpen();

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;

    // Test-only: picks instead of the popup. Receives the JUCE menu that would
    // have been shown and answers the picked item's id (0: dismissed). An
    // empty hook restores the popup.
    using PopupHook = std::function<int(const juce::PopupMenu&)>;
    static void setPopupHookForTest(PopupHook hook);
    // The hook in place (empty when none); the browser's popups answer to it
    // too.
    static const PopupHook& getPopupHookForTest();

private:
    struct Pick
    {
        COptionMenu* menu;
        int32_t index;
    };
    juce::PopupMenu buildPopup(std::vector<Pick>& picks) const;
    int runPopup(juce::PopupMenu& popup);
    bool canPick(int32_t index) const;
    void pick(int32_t index);

    std::vector<std::unique_ptr<CMenuItem>> items;
    CBitmap* backgroundWhenClicked;
    int32_t style;
    int32_t itemsPerColumn = -1;
    COptionMenu* lastMenu = nullptr;
    int32_t lastIndex = -1;
    bool popupOpen = false;
};

} // namespace VSTGUI
