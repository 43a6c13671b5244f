/*
 * Keeps a menu control's entries and runs its popup. takeFocus builds a JUCE popup from the
 * entries, with submenus nested, and runs it modally or hands it to the test hook. It then maps
 * the chosen id back to a menu and entry, and pick sets that menu's value and tells its listener.
 * Entries are owned through unique_ptr, while submenus and the clicked picture are reference
 * counted: taken when added and given back on removal or destruction. A file-wide count of open
 * popups backs isAnyPopupOpen.
 */
#include "platform/vstgui/controls/COptionMenu.h"

#include <cmath>
#include <cstring>

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "platform/vstgui/fonts/TextEncoding.h"
#include "platform/vstgui/frame/CFrame.h"
#include "platform/vstgui/frame/RepaintPump.h"

namespace VSTGUI {

namespace {

// A function-local static, so the hook exists on first use and is shared by every menu.
COptionMenu::PopupHook& popupHook()
{
    static COptionMenu::PopupHook hook;
    return hook;
}

int openPopups = 0; // UI thread only

} // namespace

COptionMenu::COptionMenu(const CRect& rect, CControlListener* menuListener, int32_t menuTag, CBitmap* background,
                         CBitmap* clickedBackground, int32_t menuStyle)
    : CParamDisplay(rect, menuListener, menuTag, background), backgroundWhenClicked(clickedBackground), style(menuStyle)
{
    if (backgroundWhenClicked != nullptr)
        backgroundWhenClicked->remember();
    // Starts with no current entry.
    setValue(-1.0f);
}

COptionMenu::~COptionMenu()
{
    removeAllEntry();
    if (backgroundWhenClicked != nullptr)
        backgroundWhenClicked->forget();
}

CMenuItem* COptionMenu::addEntry(const char* title, int32_t index, int32_t flags)
{
    if (title == nullptr)
        return nullptr;
    // Only a title of exactly "-" becomes a separator, whatever flags were passed.
    if (std::strcmp(title, "-") == 0)
        flags |= CMenuItem::kSeparator;
    auto item = std::make_unique<CMenuItem>(title, flags);
    CMenuItem* added = item.get();
    // An index equal to the count appends too. With 3 entries, index 1 inserts before the second
    // entry and shifts the rest down.
    if (index < 0 || index >= getNbEntries())
        items.push_back(std::move(item));
    else
        items.insert(items.begin() + index, std::move(item));
    return added;
}

CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const char* title)
{
    if (submenu == nullptr || title == nullptr)
        return nullptr;
    // This reference is held until removeEntry or the destructor forgets it.
    submenu->remember();
    items.push_back(std::make_unique<CMenuItem>(title, CMenuItem::kNoFlags, submenu));
    return items.back().get();
}

CMenuItem* COptionMenu::addSeparator() { return addEntry("-"); }

bool COptionMenu::removeEntry(int32_t index)
{
    CMenuItem* item = getEntry(index);
    if (item == nullptr)
        return false;
    // Gives back the reference taken when the submenu was added.
    if (COptionMenu* submenu = item->getSubmenu())
        submenu->forget();
    items.erase(items.begin() + index);
    return true;
}

void COptionMenu::removeAllEntry()
{
    // Removing from the end means no entries shift while the list empties.
    while (!items.empty())
        removeEntry(getNbEntries() - 1);
}

CMenuItem* COptionMenu::getEntry(int32_t index) const
{
    return index >= 0 && index < getNbEntries() ? items[static_cast<size_t>(index)].get() : nullptr;
}

COptionMenu* COptionMenu::getSubMenu(int32_t index) const
{
    CMenuItem* item = getEntry(index);
    return item != nullptr ? item->getSubmenu() : nullptr;
}

int32_t COptionMenu::getIndex(const char* title) const
{
    if (title == nullptr)
        return -1;
    for (int32_t i = 0; i < getNbEntries(); ++i)
        if (items[static_cast<size_t>(i)]->getTitle() == title)
            return i;
    return -1;
}

bool COptionMenu::checkEntry(int32_t index, bool state)
{
    CMenuItem* item = getEntry(index);
    if (item == nullptr || item->isSeparator())
        return false;
    item->setChecked(state);
    return true;
}

bool COptionMenu::checkEntryAlone(int32_t index)
{
    if (getEntry(index) == nullptr)
        return false;
    for (int32_t i = 0; i < getNbEntries(); ++i)
        items[static_cast<size_t>(i)]->setChecked(i == index);
    return true;
}

bool COptionMenu::isCheckEntry(int32_t index) const
{
    CMenuItem* item = getEntry(index);
    return item != nullptr && item->isChecked();
}

bool COptionMenu::setCurrent(int32_t index, bool countSeparator)
{
    if (index < 0)
    {
        CControl::setValue(-1.0f);
        return true;
    }
    int32_t absolute = index;
    // Without countSeparator the index counts only non-separators: for entries A, -, B, index 1
    // maps to absolute 2.
    if (!countSeparator)
    {
        absolute = -1;
        for (int32_t i = 0, seen = 0; i < getNbEntries(); ++i)
        {
            if (items[static_cast<size_t>(i)]->isSeparator())
                continue;
            if (seen++ == index)
            {
                absolute = i;
                break;
            }
        }
    }
    // An index past the entries leaves the value unchanged and is refused.
    if (absolute < 0 || absolute >= getNbEntries())
        return false;
    CControl::setValue(static_cast<float>(absolute));
    return true;
}

int32_t COptionMenu::getCurrentIndex(bool countSeparator) const
{
    // The float value truncates to an int; -1 or an index past the end gives no entry.
    const int32_t current = static_cast<int32_t>(getValue());
    CMenuItem* item = getEntry(current);
    if (item == nullptr)
        return -1;
    if (countSeparator)
        return current;
    if (item->isSeparator())
        return -1;
    // Counts the non-separators before the current entry: for A, -, B with B current, this gives
    // 1.
    int32_t index = 0;
    for (int32_t i = 0; i < current; ++i)
        if (!items[static_cast<size_t>(i)]->isSeparator())
            ++index;
    return index;
}

CMenuItem* COptionMenu::getCurrent() const { return getEntry(getCurrentIndex(true)); }

void COptionMenu::setValue(float newValue)
{
    // Non-finite values become -1, and the rest are truncated toward zero, with negatives stored
    // as -1: 2.7 stores 2, and -3.2 stores -1.
    const float whole = std::isfinite(newValue) ? std::trunc(newValue) : -1.0f;
    CControl::setValue(whole < 0.0f ? -1.0f : whole);
}

COptionMenu* COptionMenu::getLastItemMenu(int32_t& indexInMenu) const
{
    indexInMenu = lastIndex;
    return lastMenu;
}

void COptionMenu::setPopupHookForTest(PopupHook hook) { popupHook() = std::move(hook); }

const COptionMenu::PopupHook& COptionMenu::getPopupHookForTest() { return popupHook(); }

juce::PopupMenu COptionMenu::buildPopup(std::vector<Pick>& picks) const
{
    juce::PopupMenu popup;
    const int32_t current = getCurrentIndex(true);
    for (int32_t i = 0; i < getNbEntries(); ++i)
    {
        const CMenuItem& item = *items[static_cast<size_t>(i)];
        if (item.isSeparator())
        {
            popup.addSeparator();
        }
        else if (COptionMenu* submenu = item.getSubmenu())
        {
            popup.addSubMenu(TextEncoding::decode(item.getTitle()), submenu->buildPopup(picks), item.isEnabled());
        }
        else
        {
            // Ids are positions in picks plus one, so 0 stays free for a dismissed popup. Submenus
            // append to the same list, which gives one flat id space across the whole tree.
            picks.push_back({const_cast<COptionMenu*>(this), i});
            // Under kCheckStyle the current entry is ticked even when its own mark is clear.
            const bool ticked = item.isChecked() || ((style & kCheckStyle) != 0 && i == current);
            popup.addItem(
                static_cast<int>(picks.size()), TextEncoding::decode(item.getTitle()), item.isEnabled(), ticked);
        }
        // A column break follows every itemsPerColumn entries but never the last one: with 3 per
        // column and 7 entries, breaks follow entries 3 and 6. Zero or a negative count means a
        // single column.
        if (itemsPerColumn > 0 && (i + 1) % itemsPerColumn == 0 && i + 1 < getNbEntries())
            popup.addColumnBreak();
    }
    return popup;
}

int COptionMenu::runPopup(juce::PopupMenu& popup)
{
    // A hook that is set answers instead of any window.
    if (popupHook())
        return popupHook()(popup);
    CFrame* frame = getFrame();
    CCoord x = 0;
    CCoord y = 0;
    // Without a frame or its screen position, the popup counts as dismissed (0).
    if (frame == nullptr || !frame->updatePosition() || !frame->getPosition(x, y))
        return 0;
    // The menu's rectangle on screen is its top-left in frame coordinates added to the frame's
    // position, at least 1 x 1 in size.
    CPoint corner = size.getTopLeft();
    localToFrame(corner);
    const juce::Rectangle<int> area(x + corner.h, y + corner.v, std::max(1, size.width()), std::max(1, size.height()));
    // The keyboard is taken for the modal loop and given back afterwards, then the window is
    // refreshed once the popup has closed.
    frame->takeKeyboard();
    RepaintPump::wake(); // the popup's window paints during the modal loop below
    const int chosen = popup.showMenu(juce::PopupMenu::Options().withTargetScreenArea(area));
    frame->giveKeyboardBack();
    frame->refreshWindow();
    return chosen;
}

bool COptionMenu::takeFocus()
{
    std::vector<Pick> picks;
    juce::PopupMenu popup = buildPopup(picks);
    remember(); // the popup's listener may drop the last other reference
    // popupOpen makes draw use the clicked picture, and the count backs isAnyPopupOpen while the
    // popup runs.
    popupOpen = true;
    ++openPopups;
    setDirty(true);
    if (CFrame* frame = getFrame())
        frame->idle(); // shows the menu's open picture under the popup
    const int chosen = runPopup(popup);
    --openPopups;
    popupOpen = false;
    setDirty(true);
    bool picked = false;
    // Ids outside 1..picks.size() count as dismissed. canPick checks the entry again, because the
    // hook may answer any id.
    if (chosen > 0 && static_cast<size_t>(chosen) <= picks.size())
    {
        const Pick& p = picks[static_cast<size_t>(chosen - 1)];
        if (p.menu->canPick(p.index))
        {
            // The pick is recorded on this menu, the one popped up, even when it lands in a
            // submenu; pick records it on that submenu as well.
            lastMenu = p.menu;
            lastIndex = p.index;
            p.menu->pick(p.index);
            picked = true;
        }
    }
    // Balances the remember above, which may have been the last reference.
    forget();
    return picked;
}

bool COptionMenu::canPick(int32_t index) const
{
    const CMenuItem* item = getEntry(index);
    // Separators, disabled entries and entries that open a submenu cannot be picked.
    return item != nullptr && !item->isSeparator() && item->isEnabled() && item->getSubmenu() == nullptr;
}

void COptionMenu::pick(int32_t index)
{
    CMenuItem* item = getEntry(index);
    // The value is set through the base before valueChanged tells the listener.
    CControl::setValue(static_cast<float>(index));
    if ((style & kMultipleCheckStyle) != 0)
        item->setChecked(!item->isChecked());
    lastMenu = this;
    lastIndex = index;
    valueChanged();
}

bool COptionMenu::isAnyPopupOpen() { return openPopups > 0; }

void COptionMenu::draw(CDrawContext* context)
{
    // The clicked picture is used only while the popup is open and one was given.
    if (popupOpen && backgroundWhenClicked != nullptr)
        backgroundWhenClicked->draw(context, size);
    else
        drawBackground(context);
    if ((style & kNoTextStyle) != 0)
        return;
    const CMenuItem* item = getCurrent();
    if (item != nullptr && !item->isSeparator())
        drawText(context, item->getTitle().c_str(), size);
}

CMouseEventResult COptionMenu::onMouseDown(const CPoint&, int32_t buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    // The popup runs modally inside this call, so the press is fully handled when it returns.
    takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

} // namespace VSTGUI
