// The popups' face, sizes and lines: value popups of one or two parameters,
// the matrix knobs' labels from two choices, the oscillator tuning popup and
// the tooltip. Lines are checked against the face drawing the expected text.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/ui/widgets/RecordingInstrument.h"
#include "widgets/appearance/ChoiceItemList.h"
#include "widgets/controls/AChoice.h"
#include "widgets/knobs/AControlPopup.h"
#include "widgets/popups/ANamePopup.h"
#include "widgets/popups/AOscFreqPopup.h"
#include "widgets/popups/PopupFace.h"

using tarn::test::ImageProbe;
using tarn::test::PixelBox;
using tarn::test::RecordingInstrument;

namespace {

// Background colour of every test canvas; a pixel still this colour after a draw was not touched.
constexpr uint32_t kGround = 0x102030;
// Colour the face fills the box with inside its frame; the tests count text ink as interior pixels
// that differ from it.
constexpr uint32_t kFill = 0xe0d0a0;
// Used for both x and y, so each popup's top-left corner sits at (kAt, kAt).
constexpr int kAt = 10; // where popups are drawn in the test image

// Each call makes a fresh 300 by 80 image, so no drawing carries over from one check to the next.
VSTGUI::CDrawContext canvas() { return VSTGUI::CDrawContext(ImageProbe::filled(300, 80, kGround)); }

// The face with `lines` drawn by the face itself, as the popup should look.
juce::Image expectedPopup(int width, int height, const std::vector<std::string>& lines)
{
    // The expected image is built from the face's own box and line calls, so a popup passes only
    // if it draws exactly these lines in these slots.
    VSTGUI::CDrawContext context = canvas();
    PopupFace::drawBox(&context, kAt, kAt, width, height);
    // The index is the line slot: slot 0 is the bold first line and later slots go down by
    // kLineHeight each.
    for (size_t i = 0; i < lines.size(); ++i)
        PopupFace::drawLine(&context, kAt, kAt, width, static_cast<int>(i), lines[i].c_str());
    return context.getImage();
}

// Draws the popup at the same kAt offset as expectedPopup so the two images can be compared pixel
// by pixel.
juce::Image painted(AComponent& popup)
{
    VSTGUI::CDrawContext context = canvas();
    popup.draw(&context, kAt, kAt);
    return context.getImage();
}

// The box of line k of a popup drawn at kAt.
PixelBox lineBox(int width, int line)
{
    const int top = kAt + PopupFace::kFirstLineTop + line * PopupFace::kLineHeight;
    // Leaves out the one-pixel frame column on each side, so only the text area of that line is
    // probed.
    return {kAt + 1, top, kAt + width - 1, top + PopupFace::kLineHeight};
}

// Two choices share one item list; the source selects value 1 and the destination value 2, which
// gives the matrix label "Env 2 -> Pitch" in the control popup cases.
struct ChoicePair
{
    ChoicePair()
        : list(VSTGUI::kNormalFont, 0, -1, VSTGUI::kBlackCColor, VSTGUI::kWhiteCColor, nullptr),
          source(&list, nullptr),
          destination(&list, nullptr)
    {
        list.addItem("LFO", 0);
        list.addItem("Env 2", 1);
        list.addItem("Pitch", 2);
        // Value 1 is "Env 2" and value 2 is "Pitch", the two halves of the expected label.
        source.selectValue(1);
        destination.selectValue(2);
    }
    ChoiceItemList list;
    AChoice source;
    AChoice destination;
};

} // namespace

// Checks that a 192 by 43 box covers exactly those pixels from (kAt, kAt): its corners are black
// frame, the pixels just inside are fill, and the first column and row past it keep the ground
// colour.
TEST(PopupFace, ABoxOfSandFramedInBlackWithABoldFirstLine)
{
    VSTGUI::CDrawContext context = canvas();
    PopupFace::drawBox(&context, kAt, kAt, 192, 43);
    const juce::Image& image = context.getImage();
    EXPECT_EQ(ImageProbe::rgbAt(image, kAt, kAt), 0x000000u);
    EXPECT_EQ(ImageProbe::rgbAt(image, kAt + 191, kAt + 42), 0x000000u);
    EXPECT_EQ(ImageProbe::rgbAt(image, kAt + 1, kAt + 1), kFill);
    EXPECT_EQ(ImageProbe::rgbAt(image, kAt + 190, kAt + 41), kFill);
    // kAt + 192 is the first column after a 192-wide box, so it must stay ground.
    EXPECT_EQ(ImageProbe::rgbAt(image, kAt + 192, kAt + 20), kGround) << "nothing beyond the box";
    EXPECT_EQ(ImageProbe::rgbAt(image, kAt + 20, kAt + 43), kGround);

    // The amount of ink the same word leaves in each of the three line slots.
    int ink[3] = {};
    for (int line = 0; line < 3; ++line)
    {
        // A fresh canvas for each slot, so each count holds that slot's text alone.
        VSTGUI::CDrawContext one = canvas();
        PopupFace::drawBox(&one, kAt, kAt, 192, 43);
        PopupFace::drawLine(&one, kAt, kAt, 192, line, "Resonance");
        // The interior without the frame: columns kAt+1 to kAt+191 and rows kAt+1 to kAt+42, which
        // is 190 by 41 pixels.
        const PixelBox inside{kAt + 1, kAt + 1, kAt + 191, kAt + 42};
        const PixelBox bounds = ImageProbe::inkBounds(one.getImage(), inside, kFill);
        ASSERT_FALSE(bounds.empty());
        const PixelBox box = lineBox(192, line);
        EXPECT_GE(bounds.x0, kAt + PopupFace::kTextLeft) << line;
        EXPECT_GE(bounds.y0, box.y0) << line;
        EXPECT_LE(bounds.y1, box.y1) << line;
        // Interior pixels minus those still fill-coloured gives the number of pixels the text
        // changed.
        ink[line] = 190 * 41 - ImageProbe::count(one.getImage(), inside, kFill);
    }
    // The same word leaves more ink in slot 0 than in slot 1, and slots 1 and 2 match, so only the
    // first line is drawn differently.
    EXPECT_GT(ink[0], ink[1]) << "the first line is bold";
    EXPECT_EQ(ink[1], ink[2]);
}

// Table-driven: every case builds a popup on parameter 5 and expects width 192, the given height
// and a pixel-exact match with the expected lines.
TEST(ControlPopup, SizeAndLinesFromTheParameterTexts)
{
    // alternate is the second parameter's index, or -1 in the one-parameter cases; labels passes
    // the choice pair; ids and displays are the texts the instrument serves by parameter index.
    struct Case
    {
        const char* what;
        int alternate;
        bool labels;
        std::map<int, std::string> ids;
        std::map<int, std::string> displays;
        int height;
        std::vector<std::string> lines;
    };
    // Two-line popups are 30 high and three-line ones, with an alternate, are 43. Missing texts
    // draw as empty lines, but the separators of the third line stay: with no texts for parameter
    // 9 it reads " :  (right click)". Labels are dropped once an alternate is given.
    const Case cases[] = {
        {"name and value", -1, false, {{5, "Cutoff"}}, {{5, "1.2 kHz"}}, 30, {"Cutoff", "1.2 kHz"}},
        {"matrix labels", -1, true, {{5, "Cutoff"}}, {{5, "35 %"}}, 30, {"Env 2 -> Pitch", "35 %"}},
        {"no value text", -1, false, {{5, "Cutoff"}}, {}, 30, {"Cutoff", ""}},
        {"no texts at all", -1, false, {}, {}, 30, {"", ""}},
        {"alternate",
         9,
         false,
         {{5, "Osc 1 coarse"}, {9, "Osc 1 fine"}},
         {{5, "+7"}, {9, "-3 ct"}},
         43,
         {"Osc 1 coarse", "+7", "Osc 1 fine : -3 ct (right click)"}},
        {"alternate without texts",
         9,
         false,
         {{5, "Osc 1 coarse"}},
         {{5, "+7"}},
         43,
         {"Osc 1 coarse", "+7", " :  (right click)"}},
        {"alternate ignores labels",
         9,
         true,
         {{5, "A"}, {9, "B"}},
         {{5, "1"}, {9, "2"}},
         43,
         {"A", "1", "B : 2 (right click)"}},
    };
    for (const Case& c : cases)
    {
        // A fresh instrument for each case, so no texts leak from the case before.
        RecordingInstrument instrument;
        instrument.ids = c.ids;
        instrument.displays = c.displays;
        ChoicePair pair;
        // The label choices are passed only for cases that ask for them; otherwise both are null
        // and the first line is the parameter's name.
        AControlPopup popup(
            &instrument, 5, c.alternate, c.labels ? &pair.source : nullptr, c.labels ? &pair.destination : nullptr);
        EXPECT_EQ(popup.getWidth(), 192) << c.what;
        EXPECT_EQ(popup.getHeight(), c.height) << c.what;
        // Zero differing pixels means the popup drew exactly the face with the expected lines.
        EXPECT_EQ(0, ImageProbe::countDiffering(painted(popup), expectedPopup(192, c.height, c.lines))) << c.what;
    }
}

// With only the source choice given, the first line stays the parameter's name "Amount", and the
// missing display text leaves the second line empty.
TEST(ControlPopup, OneLabelSourceIsNotEnoughForTheLabels)
{
    RecordingInstrument instrument;
    instrument.ids[5] = "Amount";
    ChoicePair pair;
    AControlPopup popup(&instrument, 5, AControlPopup::kNoAlternate, &pair.source, nullptr);
    EXPECT_EQ(0, ImageProbe::countDiffering(painted(popup), expectedPopup(192, 30, {"Amount", ""})));
}

// The popup reads the instrument on every draw, so a display text that is set after the first draw
// shows up on the next one.
TEST(ControlPopup, EachDrawReadsTheCurrentTextsAndAnEmptyLineHasNoInk)
{
    RecordingInstrument instrument;
    instrument.ids[5] = "Cutoff";
    AControlPopup popup(&instrument, 5, AControlPopup::kNoAlternate, nullptr, nullptr);
    const juce::Image before = painted(popup);
    // Parameter 5 has no display text yet, so the second line's box holds no ink.
    EXPECT_TRUE(ImageProbe::inkBounds(before, lineBox(192, 1), kFill).empty());
    instrument.displays[5] = "880 Hz";
    // The flag is set first so that the check below shows refresh clearing it.
    popup.setUpToDate(true);
    popup.refresh();
    EXPECT_FALSE(popup.isUpToDate());
    EXPECT_EQ(0, ImageProbe::countDiffering(painted(popup), expectedPopup(192, 30, {"Cutoff", "880 Hz"})));
}

// The oscillator popup is 256 by 43; its lines are the title, "Coarse tune: " with parameter 20's
// text, and "Fine tune: " with parameter 21's text followed by " (right click)".
TEST(OscFreqPopup, TitleCoarseAndFineLinesWithTheTitleCopied)
{
    RecordingInstrument instrument;
    instrument.displays = {{20, "+12"}, {21, "-5"}};
    std::string title = "Osc 2";
    AOscFreqPopup popup(title.c_str(), &instrument, 20, 21);
    // Overwriting the caller's string after construction; the expected image still shows "Osc 2",
    // so the test requires the popup to keep its own copy of the title.
    title = "changed by the owner";
    EXPECT_EQ(popup.getWidth(), 256);
    EXPECT_EQ(popup.getHeight(), 43);
    EXPECT_EQ(
        0,
        ImageProbe::countDiffering(
            painted(popup), expectedPopup(256, 43, {"Osc 2", "Coarse tune: +12", "Fine tune: -5 (right click)"})));
}

// The name popup is a 100 by 20 box with one line drawn through drawText, not a bold drawLine
// slot.
TEST(NamePopup, OnePlainLineInItsTextBox)
{
    ANamePopup popup("Record motion");
    EXPECT_EQ(popup.getWidth(), 100);
    EXPECT_EQ(popup.getHeight(), 20);
    VSTGUI::CDrawContext expected = canvas();
    PopupFace::drawBox(&expected, kAt, kAt, 100, 20);
    // The text rectangle is inset 4 pixels on the left and 3 on top, and ends at kAt+92 and
    // kAt+17: 88 by 14 pixels.
    PopupFace::drawText(&expected, VSTGUI::CRect(kAt + 4, kAt + 3, kAt + 92, kAt + 17), "Record motion");
    EXPECT_EQ(0, ImageProbe::countDiffering(painted(popup), expected.getImage()));
    // A null text reads back as an empty string.
    EXPECT_EQ(ANamePopup(nullptr).getText(), "");
}
