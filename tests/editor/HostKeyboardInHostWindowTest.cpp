// The keyboard stays with the host, as a user of a host meets it: the host
// has the keyboard, the user clicks the editor's knobs and panel ground and
// it stays there, so keys the editor does not use (Space) still reach the
// host. A name field takes the keyboard only while it is edited and gives it
// back when the edit ends by Return, Escape or a click elsewhere; a menu gives
// it back when it closes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/ui/window/HostWindowTest.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/keysym.h>

namespace {

// Window coordinates: the closed panel's cutoff knob, panel ground, the
// preset name field, the bank menu.
constexpr int kKnobX = 668;
constexpr int kKnobY = 256;
constexpr int kFieldX = 318;
constexpr int kFieldY = 12;
constexpr int kBankMenuX = 77;
constexpr int kBankMenuY = 11;

class HostKeyboardInHostWindow : public tarn::test::HostWindowTest
{
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        open(10);
        window->takeKeyboard();
        idles(2);
        ASSERT_TRUE(hostHasKeyboard());
    }
    bool hostHasKeyboard() const { return window->keyboardFocus() == window->window(); }
    // Idles until the keyboard is inside the host's window but not the
    // host's own (the editor's window has it); false if that never comes.
    bool editorTakesKeyboard()
    {
        for (int i = 0; i < 100; ++i)
        {
            if (!hostHasKeyboard() && window->keyboardFocusInside())
                return true;
            idles(1);
        }
        return false;
    }
    // Idles until the host has the keyboard again; false if it never does.
    bool hostGetsKeyboardBack()
    {
        for (int i = 0; i < 100; ++i)
        {
            if (hostHasKeyboard())
                return true;
            idles(1);
        }
        return false;
    }
    void typeSpaceAndExpectTheHostToKeepIt(const std::string& after)
    {
        const size_t kept = window->hostKeys().size();
        window->typeKey(XK_space);
        idles(3);
        const std::vector<unsigned long> keys = window->hostKeys();
        ASSERT_EQ(keys.size(), kept + 1) << "Space reached the host after " << after;
        EXPECT_EQ(keys.back(), static_cast<unsigned long>(XK_space));
    }
};

TEST_P(HostKeyboardInHostWindow, ClicksOnKnobsAndPanelGroundLeaveTheKeyboardWithTheHost)
{
    struct Place
    {
        const char* name;
        int x, y;
    };
    for (const Place& place :
         {Place{"the cutoff knob", kKnobX, kKnobY}, Place{"panel ground", 10, 40}, Place{"panel ground", 500, 400}})
    {
        window->click(place.x, place.y);
        idles(5);
        EXPECT_TRUE(hostHasKeyboard()) << "after a click on " << place.name;
        typeSpaceAndExpectTheHostToKeepIt(place.name);
    }
    // A drag too.
    drag(kKnobX, kKnobY, kKnobX, kKnobY - 40);
    EXPECT_TRUE(hostHasKeyboard()) << "after a drag on the knob";
    typeSpaceAndExpectTheHostToKeepIt("a drag");
}

TEST_P(HostKeyboardInHostWindow, ANameFieldTakesTheKeyboardOnlyWhileItIsEditedAndGivesItBack)
{
    struct Ending
    {
        const char* name;
        std::function<void()> end;
    };
    const std::vector<Ending> endings = {
        {"Return", [this] { window->typeKey(XK_Return); }},
        {"Escape", [this] { window->typeKey(XK_Escape); }},
        {"a click elsewhere", [this] { window->click(kKnobX, kKnobY); }},
    };
    for (const Ending& ending : endings)
    {
        window->click(kFieldX, kFieldY);
        ASSERT_TRUE(editorTakesKeyboard()) << "the field took the keyboard to be edited, before " << ending.name;
        // Keys typed now are the field's, not the host's.
        const size_t kept = window->hostKeys().size();
        window->typeKey(XK_Left);
        idles(2);
        EXPECT_EQ(window->hostKeys().size(), kept) << "the field took the key";
        ending.end();
        idles(3);
        EXPECT_TRUE(hostGetsKeyboardBack()) << "after " << ending.name;
        typeSpaceAndExpectTheHostToKeepIt(ending.name);
    }
}

TEST_P(HostKeyboardInHostWindow, AMenuGivesTheKeyboardBackWhenItCloses)
{
    ASSERT_TRUE(choose(kBankMenuX, kBankMenuY, {XK_Escape})) << "the bank menu opened and closed";
    EXPECT_TRUE(hostGetsKeyboardBack());
    typeSpaceAndExpectTheHostToKeepIt("the menu");
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostKeyboardInHostWindow, ::testing::ValuesIn(tarn::test::hostSetups()),
                         tarn::test::hostSetupName);

} // namespace
