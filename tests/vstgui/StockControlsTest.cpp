// The stock controls of the editor's top bar, in a headless frame: kick and
// on/off buttons, the text field's in-place edit (caret, selection, a text
// edited apart from the one shown), film-strip frames, an option menu drawn
// as a control, and tooltips after their rest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vstgui/controls/CKickButton.h"
#include "platform/vstgui/controls/CMovieBitmap.h"
#include "platform/vstgui/controls/COnOffButton.h"
#include "platform/vstgui/controls/COptionMenu.h"
#include "platform/vstgui/controls/CTextEdit.h"
#include "platform/vstgui/fonts/FontFaces.h"
#include "platform/vstgui/frame/CFrame.h"
#include "platform/vstgui/frame/CTooltipSupport.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/vstgui/HeadlessFrame.h"
#include "tests/support/ui/vstgui/SolidStrip.h"
#include "tests/support/ui/widgets/FrozenClock.h"

using namespace VSTGUI;
using tarn::test::FrozenClock;
using tarn::test::HeadlessFrame;
using tarn::test::ImageProbe;
using tarn::test::PixelBox;
using tarn::test::SolidStrip;

namespace stock_controls_test {

// The colours of film-strip frame 0 (off) and frame 1 (on), checked against pixel reads of the
// frame.
constexpr uint32_t kOff = 0x203040;
constexpr uint32_t kOn = 0xe0a020;

// Logs every callback with the control's value at that moment. changes() keeps only the
// valueChanged values, in order.
struct Listener : CControlListener
{
    struct Call
    {
        std::string what;
        float value;
    };
    std::vector<Call> calls;
    void valueChanged(CControl* control) override { calls.push_back({"changed", control->getValue()}); }
    void controlBeginEdit(CControl* control) override { calls.push_back({"begin", control->getValue()}); }
    void controlEndEdit(CControl* control) override { calls.push_back({"end", control->getValue()}); }
    std::vector<float> changes() const
    {
        std::vector<float> values;
        for (const Call& c : calls)
            if (c.what == "changed")
                values.push_back(c.value);
        return values;
    }
};

// A key with only a character and modifier set; virt stays 0, so it is not a virtual key.
VstKeyCode character(char c, unsigned char modifier = 0)
{
    VstKeyCode key{};
    key.character = c;
    key.modifier = modifier;
    return key;
}

VstKeyCode virtualKey(unsigned char virt, unsigned char modifier = 0)
{
    VstKeyCode key{};
    key.virt = virt;
    key.modifier = modifier;
    return key;
}

// Capital letters are sent as their lower-case character plus the shift bit, which is how the
// frame's keys arrive from X. For example, 'M' becomes 'm' with MODIFIER_SHIFT. Every other
// character, including ' ' and '_', is sent without modifiers.
void type(CFrame* frame, const std::string& text)
{
    for (char c : text)
    {
        VstKeyCode key =
            c >= 'A' && c <= 'Z' ? character(static_cast<char>(c - 'A' + 'a'), vst::MODIFIER_SHIFT) : character(c);
        frame->onKeyDown(key);
    }
}

TEST(KickButton, IsOneWhilePressedAndZeroAfterTheReleaseTellingTheListenerBothTimes)
{
    HeadlessFrame f{300, 100};
    Listener listener;
    SolidStrip strip(20, 10, {kOff, kOn});
    auto* kick = new CKickButton(CRect(10, 10, 30, 20), &listener, 5000, strip.get());
    f.frame->addView(kick);
    // Drawing happens only on idle, so the pixel reads below follow an idle each time.
    f.frame->idle();
    EXPECT_EQ(f.at(15, 15), kOff);

    // The value becomes 1 on the press itself, before any redraw.
    f.frame->onMouseDown(CPoint(15, 15), kLButton);
    EXPECT_EQ(kick->getValue(), 1.0f);
    f.frame->idle();
    EXPECT_EQ(f.at(15, 15), kOn) << "frame 1 while pressed";
    f.frame->onMouseMoved(CPoint(100, 80), kLButton);
    EXPECT_EQ(kick->getValue(), 1.0f) << "a drag away keeps the press";
    f.frame->onMouseUp(CPoint(100, 80), 0);
    EXPECT_EQ(kick->getValue(), 0.0f);
    f.frame->idle();
    EXPECT_EQ(f.at(15, 15), kOff);

    // Four calls in all: begin, changed 1, changed 0, end.
    EXPECT_EQ(listener.changes(), (std::vector<float>{1.0f, 0.0f}));
    ASSERT_EQ(listener.calls.size(), 4u);
    EXPECT_EQ(listener.calls.front().what, "begin");
    EXPECT_EQ(listener.calls.back().what, "end");

    listener.calls.clear();
    // A right-button press and release produce no callbacks at all.
    f.frame->onMouseDown(CPoint(15, 15), kRButton);
    f.frame->onMouseUp(CPoint(15, 15), 0);
    EXPECT_TRUE(listener.calls.empty()) << "only the left button kicks";
}

TEST(OnOffButton, EachClickFlipsTheValueAndTheFrame)
{
    HeadlessFrame f{300, 100};
    Listener listener;
    SolidStrip strip(20, 10, {kOff, kOn});
    auto* toggle = new COnOffButton(CRect(10, 10, 30, 20), &listener, 167, strip.get());
    f.frame->addView(toggle);
    // The button starts at 0, so three clicks give 1, 0, 1.
    for (float expected : {1.0f, 0.0f, 1.0f})
    {
        f.frame->onMouseDown(CPoint(12, 12), kLButton);
        f.frame->onMouseUp(CPoint(12, 12), 0);
        EXPECT_EQ(toggle->getValue(), expected);
        f.frame->idle();
        EXPECT_EQ(f.at(12, 12), expected > 0.5f ? kOn : kOff);
    }
    EXPECT_EQ(listener.changes(), (std::vector<float>{1.0f, 0.0f, 1.0f}));
}

// Five frames, each 8 pixels tall. The frame shown is value times 4, rounded and clamped. For
// example, 0.12 gives 0.48 and frame 0, 0.13 gives 0.52 and frame 1, 0.874 gives 3.496 and frame
// 3, 0.876 gives 3.504 and frame 4. Values of 1.7 and -0.3 clamp to frames 4 and 0.
TEST(MovieBitmap, ShowsTheFrameNearestValueTimesFramesMinusOne)
{
    HeadlessFrame f{300, 100};
    const std::vector<uint32_t> colours{0x100000, 0x200000, 0x300000, 0x400000, 0x500000};
    SolidStrip strip(10, 8, colours);
    auto* movie = new CMovieBitmap(CRect(0, 0, 10, 8), nullptr, 0, 5, 8, strip.get());
    f.frame->addView(movie);
    struct Case
    {
        float value;
        int frame;
    };
    for (const Case& c : {Case{0.0f, 0},
                          Case{0.12f, 0},
                          Case{0.13f, 1},
                          Case{0.5f, 2},
                          Case{0.874f, 3},
                          Case{0.876f, 4},
                          Case{1.0f, 4},
                          Case{1.7f, 4},
                          Case{-0.3f, 0}})
    {
        movie->setValue(c.value);
        EXPECT_EQ(movie->getShownFrame(), c.frame) << c.value;
        f.frame->idle();
        // Reads the centre of the view, which is filled entirely by the shown frame's colour.
        EXPECT_EQ(f.at(5, 4), colours[static_cast<size_t>(c.frame)]) << c.value;
    }
    CMouseEventResult pressed = f.frame->onMouseDown(CPoint(5, 4), kLButton);
    EXPECT_EQ(pressed, kMouseEventNotHandled) << "a film strip takes no clicks";
}

class TextEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The field spans x 10 to 150 with tag 5001 and starts with "Bank". Transparency leaves
        // only the text to be drawn.
        edit = new CTextEdit(CRect(10, 10, 150, 30), &listener, 5001, "Bank");
        edit->setFont(kNormalFontSmall);
        edit->setFontColor(MakeCColor(231, 224, 214));
        edit->setTransparency(true);
        f.frame->addView(edit);
    }
    // A click past the text's end: the caret goes there.
    void startEdit() { f.frame->onMouseDown(CPoint(145, 20), kLButton); }
    // Each key must be consumed, meaning onKeyDown returns 1, or the expectation fails and names
    // the key.
    void press(unsigned char virt, unsigned char modifier = 0, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            VstKeyCode key = virtualKey(virt, modifier);
            EXPECT_EQ(f.frame->onKeyDown(key), 1) << int(virt);
        }
    }
    void control(char c)
    {
        VstKeyCode key = character(c, vst::MODIFIER_CONTROL);
        EXPECT_EQ(f.frame->onKeyDown(key), 1) << c;
    }

    HeadlessFrame f{300, 100};
    Listener listener;
    CTextEdit* edit = nullptr;
};

TEST_F(TextEditTest, ReturnKeepsTheTypedTextAndTellsTheListener)
{
    startEdit();
    EXPECT_TRUE(edit->isEditing());
    EXPECT_EQ(f.frame->getFocusView(), edit);
    VstKeyCode back = virtualKey(vst::VKEY_BACK);
    // The caret starts at the end of "Bank", so four backspaces empty the working text.
    for (int i = 0; i < 4; ++i)
        f.frame->onKeyDown(back);
    type(f.frame, "My Pads_2");
    EXPECT_EQ(edit->getEditText(), "My Pads_2");
    EXPECT_STREQ(edit->getText(), "Bank") << "the text changes only when the edit ends";
    VstKeyCode enter = virtualKey(vst::VKEY_RETURN);
    // Return ends the edit, copies the working text into the shown text, sends one valueChanged
    // and clears the frame's focus.
    EXPECT_EQ(f.frame->onKeyDown(enter), 1);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_STREQ(edit->getText(), "My Pads_2");
    EXPECT_EQ(listener.changes().size(), 1u);
    EXPECT_EQ(f.frame->getFocusView(), nullptr);
}

TEST_F(TextEditTest, LosingTheFocusKeepsTheTextAndEscapeRestoresIt)
{
    startEdit();
    type(f.frame, "X");
    // Losing focus to a click commits the edit just as Return does.
    f.frame->onMouseDown(CPoint(250, 80), kLButton); // a click elsewhere takes the focus away
    EXPECT_FALSE(edit->isEditing());
    EXPECT_STREQ(edit->getText(), "BankX");
    EXPECT_EQ(listener.changes().size(), 1u);

    startEdit();
    type(f.frame, "YZ");
    VstKeyCode escape = virtualKey(vst::VKEY_ESCAPE);
    // Escape throws away "YZ" and sends no valueChanged.
    f.frame->onKeyDown(escape);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_STREQ(edit->getText(), "BankX") << "Escape cancels";
    EXPECT_EQ(listener.changes().size(), 1u) << "and tells nobody";

    startEdit();
    type(f.frame, "!");
    // Clearing focus directly commits the edit as well, so the "!" is kept and a second change is
    // reported.
    f.frame->setFocusView(nullptr);
    EXPECT_STREQ(edit->getText(), "BankX!");
    EXPECT_EQ(listener.changes().size(), 2u);
}

TEST_F(TextEditTest, TheCaretMovesOverWholeCharactersAndTheFieldDrawsItsText)
{
    if (!FontFaces::available())
        GTEST_SKIP() << "no DejaVu font";
    // "été" is five bytes, because each é takes two.
    edit->setText("\xc3\xa9t\xc3\xa9"); // "été"
    startEdit();
    VstKeyCode left = virtualKey(vst::VKEY_LEFT);
    f.frame->onKeyDown(left);
    // The caret is a byte offset. From the end at 5, one step left skips a whole two-byte
    // character and lands at 3.
    EXPECT_EQ(edit->getCaret(), 3u) << "before the last two-byte character";
    VstKeyCode back = virtualKey(vst::VKEY_BACK);
    f.frame->onKeyDown(back);
    // Backspace removes the one-byte "t" at offset 2, leaving the two é characters.
    EXPECT_EQ(edit->getEditText(), "\xc3\xa9\xc3\xa9");
    VstKeyCode enter = virtualKey(vst::VKEY_RETURN);
    f.frame->onKeyDown(enter);
    f.frame->idle();
    const PixelBox field{10, 10, 150, 30};
    // 0xe7e0d6 is the font colour set in SetUp (231, 224, 214), and 60 is the allowed distance for
    // antialiased edges.
    EXPECT_GT(ImageProbe::countNear(f.frame->getImage(), field, 0xe7e0d6, 60), 5) << "text in the field's colour";
}

TEST_F(TextEditTest, ShiftSelectsAndTypingHomeEndBackspaceAndDeleteActOnTheSelection)
{
    constexpr unsigned char kShift = vst::MODIFIER_SHIFT;
    startEdit();
    // From the caret at 4, two shifted steps left select "nk".
    press(vst::VKEY_LEFT, kShift, 2);
    EXPECT_EQ(edit->getSelectedText(), "nk");
    type(f.frame, "ss");
    EXPECT_EQ(edit->getEditText(), "Bass") << "typing replaces the selection";
    EXPECT_EQ(edit->getCaret(), 4u);
    // Home puts the caret at 0, and the shifted End that follows selects all of "Bass".
    press(vst::VKEY_HOME);
    press(vst::VKEY_END, kShift);
    EXPECT_EQ(edit->getSelectedText(), "Bass");
    press(vst::VKEY_DELETE);
    EXPECT_EQ(edit->getEditText(), "");
    type(f.frame, "Pads");
    // Control with 'a' selects the whole text.
    control('a');
    EXPECT_EQ(edit->getSelectedText(), "Pads");
    press(vst::VKEY_BACK);
    EXPECT_EQ(edit->getEditText(), "");
    type(f.frame, "Lead");
    // From the caret at 4, Left moves to 3, and the shifted Home selects offsets 0 to 3, "Lea".
    press(vst::VKEY_LEFT);
    press(vst::VKEY_HOME, kShift);
    EXPECT_EQ(edit->getSelectedText(), "Lea");
    press(vst::VKEY_RIGHT);
    EXPECT_EQ(edit->getCaret(), 3u) << "an arrow without shift ends the selection at its side";
    EXPECT_EQ(edit->getSelectedText(), "");
    // Backspace at caret 3 removes "a", leaving "Led" with the caret at 2. Delete then removes
    // "d".
    press(vst::VKEY_BACK);
    press(vst::VKEY_DELETE);
    EXPECT_EQ(edit->getEditText(), "Le");
    press(vst::VKEY_ESCAPE);
    EXPECT_STREQ(edit->getText(), "Bank") << "Escape keeps the text it had";
    EXPECT_TRUE(listener.changes().empty());
}

TEST_F(TextEditTest, AClickPutsTheCaretAtTheNearestCharacterBoundary)
{
    if (!FontFaces::available())
        GTEST_SKIP() << "no DejaVu font";
    // "Bank" centred between the field's insets (12 to 148), as drawn.
    const juce::Font font = FontFaces::font(kNormalFontSmall->getSize(), kNormalFontSmall->getStyle());
    auto width = [&](const char* text) { return juce::roundToInt(font.getStringWidthFloat(text)); };
    // "Bank" is centred in the 136-pixel span between the insets, 12 to 148. start is the x where
    // its first glyph begins.
    const int start = 12 + (136 - width("Bank")) / 2;
    struct Case
    {
        int x;
        size_t caret;
    };
    // Each click goes to the nearest boundary. x 11 is left of all text and gives 0. One pixel
    // before B's end still rounds to 1. One pixel past "Ban" gives 3. x 149 is past the text and
    // gives 4.
    for (const Case& c :
         {Case{11, 0}, Case{start + width("B") - 1, 1}, Case{start + width("Ban") + 1, 3}, Case{149, 4}})
    {
        // A click inside the field while editing moves the caret without ending the edit.
        f.frame->onMouseDown(CPoint(c.x, 20), kLButton);
        EXPECT_TRUE(edit->isEditing());
        EXPECT_EQ(edit->getCaret(), c.caret) << c.x;
    }
}

TEST_F(TextEditTest, AnEditStartsFromTheEditableTextNotTheMarkShownBeforeIt)
{
    // The first argument is what is shown, and the second is what an edit starts from.
    edit->setText("* Warm", "Warm");
    EXPECT_STREQ(edit->getText(), "* Warm");
    startEdit();
    EXPECT_EQ(edit->getEditText(), "Warm");
    type(f.frame, "er");
    press(vst::VKEY_RETURN);
    // Committing replaces the shown text with the edited result, so the "* " mark disappears.
    EXPECT_STREQ(edit->getText(), "Warmer");
    edit->setText("Cold"); // no mark: the edit starts from what is shown
    startEdit();
    EXPECT_EQ(edit->getEditText(), "Cold");
    press(vst::VKEY_ESCAPE);
}

TEST(OptionMenuControl, DrawsItsPictureAndTheCurrentEntryUnlessTextless)
{
    if (!FontFaces::available())
        GTEST_SKIP() << "no DejaVu font";
    HeadlessFrame f{300, 100};
    SolidStrip back(40, 24, {kOff});
    auto* withText = new COptionMenu(CRect(0, 0, 40, 24), nullptr, 148, back.get(), back.get(), 0);
    // Both menus get the same background picture. kNoTextStyle stops the current entry from being
    // drawn over it.
    auto* textless =
        new COptionMenu(CRect(50, 0, 90, 24), nullptr, 5014, back.get(), back.get(), COptionMenu::kNoTextStyle);
    for (COptionMenu* menu : {withText, textless})
    {
        menu->setFont(kNormalFontSmall);
        menu->setFontColor(MakeCColor(203, 188, 169));
        for (const char* entry : {"All", " 1", "16"})
            menu->addEntry(entry);
        // Index 2 makes "16" the current entry.
        menu->setCurrent(2);
        f.frame->addView(menu);
    }
    f.frame->idle();
    // 0xcbbca9 is the font colour (203, 188, 169), so these pixels show "16" drawn over the
    // picture.
    EXPECT_GT(ImageProbe::countNear(f.frame->getImage(), {0, 0, 40, 24}, 0xcbbca9, 60), 5) << "\"16\" drawn";
    // All 960 pixels of the textless menu keep the picture's colour.
    EXPECT_EQ(ImageProbe::count(f.frame->getImage(), {50, 0, 90, 24}, kOff), 40 * 24) << "only the picture";
}

class TooltipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* button = new COnOffButton(CRect(10, 10, 40, 30), nullptr, 113, nullptr);
        const char text[] = "Chorus";
        // sizeof includes the terminating zero, so the stored attribute is 7 bytes.
        button->setAttribute(kCViewTooltipAttribute, sizeof text, text);
        f.frame->addView(button);
    }

    // Members are built in declaration order. The clock and the frame must exist before tooltips,
    // which takes the frame, a 500 ms rest and millisecondClock as its time source.
    FrozenClock clock{10000};
    HeadlessFrame f{300, 100};
    CTooltipSupport tooltips{f.frame, 500, &millisecondClock};
};

TEST_F(TooltipTest, ShowsAfterFiveHundredMillisecondsOfRest)
{
    // A move over the button starts the rest. The tooltip is shown or hidden only when idle runs.
    f.frame->onMouseMoved(CPoint(20, 20), 0);
    clock.advance(499);
    f.frame->idle();
    EXPECT_FALSE(tooltips.isShown()) << "499 ms";
    clock.advance(2);
    f.frame->idle();
    EXPECT_TRUE(tooltips.isShown()) << "501 ms";
    EXPECT_EQ(tooltips.getShownText(), "Chorus");
    // The tooltip box is drawn below the pointer at (20, 20), with fill colour 0xffffe1.
    EXPECT_EQ(ImageProbe::rgbAt(f.frame->getImage(), 22, 42), 0xffffe1) << "the box below the pointer";

    f.frame->onMouseMoved(CPoint(21, 20), 0);
    EXPECT_FALSE(tooltips.isShown()) << "a move hides it";
    clock.advance(600);
    // The 600 ms rest passes before the press, yet the press keeps the tooltip from showing until
    // the pointer moves again.
    f.frame->onMouseDown(CPoint(21, 20), kLButton);
    f.frame->idle();
    EXPECT_FALSE(tooltips.isShown()) << "a press keeps it hidden until the next move";
}

TEST_F(TooltipTest, NothingShowsOverAViewWithoutTooltip)
{
    // The point (200, 80) lies outside the button, which is the only view with a tooltip.
    f.frame->onMouseMoved(CPoint(200, 80), 0);
    clock.advance(2000);
    f.frame->idle();
    EXPECT_FALSE(tooltips.isShown());
    f.frame->onMouseMoved(CPoint(20, 20), 0);
    // Leaving the window cancels the rest that the move over the button started.
    f.frame->onMouseLeft();
    clock.advance(2000);
    f.frame->idle();
    EXPECT_FALSE(tooltips.isShown()) << "the pointer left the window";
}

} // namespace stock_controls_test
