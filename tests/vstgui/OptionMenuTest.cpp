// Option menus through the test hook: entries and separators, the current
// entry, picks in submenus, check marks, columns and dismissal.
#include <gtest/gtest.h>

#include "platform/vstgui/controls/COptionMenu.h"
#include "platform/vstgui/frame/CFrame.h"
#include "tests/support/ui/vstgui/PopupRecorder.h"

using namespace VSTGUI;
using tarn::test::PopupRecorder;

namespace {

// Records each control passed to valueChanged, in order, so a test can count the calls and check
// which menu reported.
struct Listener : CControlListener
{
    std::vector<CControl*> changed;
    void valueChanged(CControl* control) override { changed.push_back(control); }
};

// Owns one COptionMenu with tag 7, no bitmaps and the given style. The destructor's forget
// releases the reference taken by new.
struct Menu
{
    COptionMenu* menu;
    explicit Menu(CControlListener* listener, int32_t style = 0)
        : menu(new COptionMenu(CRect(0, 0, 30, 20), listener, 7, nullptr, nullptr, style))
    {}
    ~Menu() { menu->forget(); }
    COptionMenu* operator->() const { return menu; }
};

// The entries are A, -, B, C, -, D. Counting separators, the indices run 0 to 5. Without
// separators, A, B, C and D are 0 to 3.
TEST(OptionMenu, TheCurrentIndexCountsSeparatorsOrNot)
{
    Listener listener;
    Menu m(&listener);
    for (const char* title : {"A", "-", "B", "C", "-", "D"})
        m->addEntry(title);
    EXPECT_EQ(m->getNbEntries(), 6);
    EXPECT_TRUE(m->getEntry(1)->isSeparator());
    EXPECT_EQ(m->getCurrentIndex(), -1) << "no entry is current at first";

    struct Case
    {
        int32_t index;
        bool counted;
        int32_t withSeparators;
        int32_t withoutSeparators;
    };
    // Each case sets the index in one counting and reads it back in both. {2, true} is B, which is
    // 1 without separators. {1, false} is also B, at 2 with separators. {3, false} is D, at 5 and
    // 3. {-1} clears the current entry.
    for (const Case& c : {Case{2, true, 2, 1},
                          Case{1, false, 2, 1},
                          Case{3, false, 5, 3},
                          Case{0, true, 0, 0},
                          Case{-1, false, -1, -1}})
    {
        EXPECT_TRUE(m->setCurrent(c.index, c.counted));
        EXPECT_EQ(m->getCurrentIndex(true), c.withSeparators) << c.index;
        EXPECT_EQ(m->getCurrentIndex(false), c.withoutSeparators) << c.index;
        // The control's value follows the index with separators counted.
        EXPECT_EQ(m->getValue(), static_cast<float>(c.withSeparators));
    }
    // Index 6 is past the six entries. Without separators, index 4 is past the four real entries
    // (0 to 3), so both calls fail.
    EXPECT_FALSE(m->setCurrent(6, true)) << "past the entries";
    EXPECT_FALSE(m->setCurrent(4, false));
    // A value of 3.7 lands on entry 3, "C". The fraction is dropped rather than rounded up to the
    // separator at 4.
    m->setValue(3.7f);
    EXPECT_EQ(m->getCurrentIndex(true), 3);
    EXPECT_STREQ(m->getCurrent()->getTitle().c_str(), "C");

    PopupRecorder popup;
    // The recorder answers the next popup by choosing "D". takeFocus opens the popup, returns true
    // for a pick, and tells the listener exactly once.
    popup.pick({"D"});
    EXPECT_TRUE(m->takeFocus());
    EXPECT_EQ(m->getCurrentIndex(true), 5);
    EXPECT_EQ(m->getCurrentIndex(false), 3);
    ASSERT_EQ(listener.changed.size(), 1u);
    EXPECT_EQ(listener.changed[0], m.menu);
}

TEST(OptionMenu, APickInASubmenuReachesTheSubmenusListener)
{
    Listener rootListener;
    Listener subListener;
    Menu root(&rootListener);
    // This submenu has its own listener and tag 8. Its entries are x, a separator, then y.
    auto* sub = new COptionMenu(CRect(), &subListener, 8);
    sub->addEntry("x");
    sub->addEntry("-");
    sub->addEntry("y");
    root->addEntry("first");
    root->addEntry(sub, "Bank");
    sub->forget(); // the root keeps it
    root->setCurrent(0);

    PopupRecorder popup;
    // The pick path goes through the "Bank" entry into the submenu and chooses "y".
    popup.pick({"Bank", "y"});
    EXPECT_TRUE(root->takeFocus());
    EXPECT_TRUE(rootListener.changed.empty());
    ASSERT_EQ(subListener.changed.size(), 1u);
    EXPECT_EQ(subListener.changed[0], sub);
    // "y" is the submenu's entry 2 because its separator is counted.
    EXPECT_EQ(sub->getValue(), 2.0f) << "the submenu's value, separators counted";
    EXPECT_EQ(root->getCurrentIndex(true), 0) << "the root's value stays";
    int32_t index = -1;
    // getLastItemMenu returns the menu that took the last pick and writes that entry's index into
    // its out argument.
    EXPECT_EQ(root->getLastItemMenu(index), sub);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(root->getSubMenu(1), sub);
    // The recorded popup is flattened in order: first, Bank, x, -, y. Bank at 1 is marked as a
    // submenu, and y at 4 sits one level deep.
    ASSERT_EQ(popup.lastPopup().size(), 5u);
    EXPECT_TRUE(popup.lastPopup()[1].submenu);
    EXPECT_EQ(popup.lastPopup()[4].depth, 1);
}

TEST(OptionMenu, CheckMarksForTheCurrentEntryOrToggledByPicks)
{
    Listener listener;
    // kCheckStyle ticks only the current entry, while kMultipleCheckStyle toggles each entry's own
    // check on every pick.
    Menu current(&listener, COptionMenu::kCheckStyle);
    Menu toggling(&listener, COptionMenu::kMultipleCheckStyle);
    for (Menu* m : {&current, &toggling})
        for (const char* title : {"one", "two", "three"})
            (*m)->addEntry(title);
    current->setCurrent(1);
    toggling->setCurrent(1);

    PopupRecorder popup;
    // No pick is queued, so the popup is dismissed, but its items are still recorded.
    current->takeFocus(); // dismissed: only shows the marks
    EXPECT_FALSE(popup.lastPopup()[0].ticked);
    EXPECT_TRUE(popup.lastPopup()[1].ticked);
    toggling->takeFocus();
    EXPECT_FALSE(popup.lastPopup()[1].ticked) << "without the check style the current entry has no mark";

    // The queued pick answers every later popup until it is replaced. That is why both toggling
    // popups pick "three" and the second one clears the check again.
    popup.pick({"three"});
    toggling->takeFocus();
    EXPECT_TRUE(toggling->isCheckEntry(2));
    toggling->takeFocus();
    EXPECT_FALSE(toggling->isCheckEntry(2)) << "a second pick clears it";
    current->takeFocus();
    EXPECT_FALSE(current->isCheckEntry(2)) << "the check style alone toggles nothing";
    current->takeFocus();
    // The current menu also took the "three" pick, so its current entry moved from 1 to 2 and the
    // tick moved with it.
    EXPECT_TRUE(popup.lastPopup()[2].ticked);
    EXPECT_FALSE(popup.lastPopup()[1].ticked);

    toggling->checkEntry(0, true);
    // checkEntryAlone checks the given entry and clears all the others, so entry 0's earlier check
    // is gone.
    toggling->checkEntryAlone(1);
    EXPECT_FALSE(toggling->isCheckEntry(0));
    EXPECT_TRUE(toggling->isCheckEntry(1));
}

TEST(OptionMenu, EntriesBreakIntoColumns)
{
    Menu m(nullptr);
    for (int i = 0; i < 30; ++i)
        m->addEntry(std::to_string(i).c_str());
    // With 30 entries and 24 per column, only the 24th entry (index 23) ends a column. The
    // remaining six fit in a second column.
    m->setNbItemsPerColumn(24);
    PopupRecorder popup;
    m->takeFocus();
    ASSERT_EQ(popup.lastPopup().size(), 30u);
    for (size_t i = 0; i < 30; ++i)
        EXPECT_EQ(popup.lastPopup()[i].breakAfter, i == 23) << i;
}

TEST(OptionMenu, DismissingOrPickingADisabledEntryChangesNothing)
{
    Listener listener;
    Menu m(&listener, COptionMenu::kMultipleCheckStyle);
    m->addEntry("on");
    m->addEntry("greyed", -1, CMenuItem::kDisabled);
    // Inserting at index 0 makes the order "first", "on", "greyed", so setCurrent(1) and
    // checkEntry(1) both refer to "on".
    m->addEntry("first", 0); // inserted before "on"
    m->setCurrent(1);
    m->checkEntry(1, true);

    PopupRecorder popup;
    // With no pick queued, takeFocus reports no choice.
    EXPECT_FALSE(m->takeFocus());
    popup.pick({"greyed"});
    // Picking the disabled entry also returns false and leaves the current entry, the checks and
    // the listener untouched.
    EXPECT_FALSE(m->takeFocus());
    EXPECT_FALSE(popup.lastPopup()[2].enabled);
    EXPECT_EQ(popup.lastPopup()[0].title, "first");
    EXPECT_EQ(m->getCurrentIndex(true), 1);
    EXPECT_TRUE(m->isCheckEntry(1));
    EXPECT_TRUE(listener.changed.empty());
    // Both openings are counted even though neither one made a change.
    EXPECT_EQ(popup.popups(), 2);
}

TEST(OptionMenu, WithoutAWindowOrHookThePopupIsDismissed)
{
    Listener listener;
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    auto* menu = new COptionMenu(CRect(10, 10, 40, 30), &listener, 1);
    menu->addEntry("only");
    frame->addView(menu);
    // No PopupRecorder is alive and the frame has no window, so the popup is dismissed at once.
    EXPECT_FALSE(menu->takeFocus());
    EXPECT_TRUE(listener.changed.empty());
    EXPECT_EQ(menu->getCurrentIndex(), -1);
    // Forgetting the frame is the only release here, because the menu was handed to the frame by
    // addView.
    frame->forget();
}

TEST(OptionMenu, RemovingEntriesReleasesSubmenus)
{
    Menu root(nullptr);
    auto* sub = new COptionMenu(CRect(), nullptr, 0);
    sub->remember();
    root->addEntry(sub, "Sub");
    // Reference count 3 comes from new, the explicit remember, and the root's entry.
    EXPECT_EQ(sub->getNbReference(), 3);
    EXPECT_TRUE(root->removeEntry(0));
    // Removing the entry drops the root's reference.
    EXPECT_EQ(sub->getNbReference(), 2);
    root->addEntry(sub, "Again");
    root->removeAllEntry();
    EXPECT_EQ(root->getNbEntries(), 0);
    // removeAllEntry releases the "Again" entry's reference in the same way, back to 2.
    EXPECT_EQ(sub->getNbReference(), 2);
    EXPECT_EQ(root->getIndex("Again"), -1);
    sub->forget();
    // The two forgets balance new and remember.
    sub->forget();
}

} // namespace
