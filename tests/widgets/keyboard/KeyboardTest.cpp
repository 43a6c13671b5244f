// The on-screen keyboard: which key lies under a point, the notes a press, a
// drag and a release play, the frames the keys show, and that no note stays
// on when the keyboard goes away.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/vstgui/drawing/CDrawContext.h"
#include "tests/support/soundmap/ImageProbe.h"
#include "tests/support/soundmap/TestOutput.h"
#include "tests/support/ui/vstgui/StripPicture.h"
#include "tests/support/ui/widgets/RecordingInstrument.h"
#include "uidata/pictures/KeyboardPictures.h"
#include "widgets/keyboard/ATarnBromKeyboard.h"
#include "widgets/services/BitmapCache.h"

using tarn::KeyboardPictures;
using tarn::test::ImageProbe;
using tarn::test::RecordingInstrument;

namespace keyboard_test {

namespace {

// The 26 white keys at 33 pixels each end at column 856, since the top C is one pixel narrower, so
// the last three columns of this width stay unpainted.
constexpr int kWidth = 860;
constexpr int kHeight = 190;

// Every frame of every key picture its own colour.
uint32_t frameColour(int id, int frame)
{
    // The red channel comes from the picture id offset by 7000 and the green channel from the
    // frame, giving frames 0, 1 and 2 the greens 20, 100 and 180. Blue is always 0x33, so no frame
    // colour can equal the 0x000000 of unpainted pixels.
    return static_cast<uint32_t>(((id - 7000) * 20 + 10) << 16 | (frame * 80 + 20) << 8 | 0x33);
}

// White key pictures get three frames and the black key only two. The tests below show white frame
// 2 when a key and its left neighbour are both down. The top C is registered separately because
// its width differs.
void registerKeyPictures()
{
    using K = KeyboardPictures;
    for (int id : {K::kFirstF, K::kCF, K::kD, K::kEB, K::kG, K::kA})
        tarn::test::registerStrip(
            id, K::kWhiteWidth, K::kWhiteHeight, {frameColour(id, 0), frameColour(id, 1), frameColour(id, 2)});
    tarn::test::registerStrip(K::kTopC,
                              K::kTopCWidth,
                              K::kWhiteHeight,
                              {frameColour(K::kTopC, 0), frameColour(K::kTopC, 1), frameColour(K::kTopC, 2)});
    tarn::test::registerStrip(
        K::kBlack, K::kBlackWidth, K::kBlackHeight, {frameColour(K::kBlack, 0), frameColour(K::kBlack, 1)});
}

class Keyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing first keeps pictures cached by an earlier test from replacing the strips
        // registered next.
        clearBitmapCache();
        registerKeyPictures();
        // The keyboard reports notes to the recording instrument, which notes() reads back.
        keyboard = std::make_unique<ATarnBromKeyboard>(&instrument);
        keyboard->setBounds(0, 0, kWidth, kHeight);
    }
    void TearDown() override
    {
        // The keyboard is destroyed first, while the instrument it may still send note-offs to and
        // the cached pictures still exist.
        keyboard.reset();
        clearBitmapCache();
    }
    // The notes played so far: +n for a note-on of n, -n for its note-off.
    std::vector<int> notes() const
    {
        // Each note-on must carry velocity 64 and each note must be on channel 0. A note-off's
        // velocity is not checked.
        std::vector<int> played;
        for (const auto& call : instrument.calls)
        {
            if (call.name == "noteOn")
            {
                EXPECT_EQ(call.x, 64) << "velocity";
                EXPECT_EQ(call.y, 0) << "channel";
                played.push_back(call.index);
            }
            else if (call.name == "noteOff")
            {
                EXPECT_EQ(call.y, 0) << "channel";
                played.push_back(-call.index);
            }
        }
        return played;
    }
    juce::Image paint()
    {
        // The image starts cleared, so any pixel the keyboard does not draw reads back as
        // 0x000000.
        VSTGUI::CDrawContext context(juce::Image(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType()));
        keyboard->draw(&context, 0, 0);
        return context.getImage();
    }

    tarn::test::ScopedResources resources;
    RecordingInstrument instrument;
    std::unique_ptr<ATarnBromKeyboard> keyboard;
};

// The white keys left to right, each 33 wide from x 0, and the black keys
// with their left edges.
const std::vector<int> kWhiteKeys = {5,  7,  9,  11, 12, 14, 16, 17, 19, 21, 23, 24, 26,
                                     28, 29, 31, 33, 35, 36, 38, 40, 41, 43, 45, 47, 48};
struct BlackKey
{
    int key;
    int left;
};
std::vector<BlackKey> blackKeys()
{
    // F sharp, G sharp and A sharp of the partial first octave sit 14, 10 and 7 pixels left of the
    // next white key's edge. The full octaves below use the same offsets.
    std::vector<BlackKey> keys = {{6, 19}, {8, 56}, {10, 92}};
    for (int octave = 0; octave < 3; ++octave)
    {
        // Each full octave starts at the C of white index 4, at 4 × 33 = 132, and spans seven
        // white keys, 231 pixels. Octave 1 therefore starts at 363, key 24, note 60.
        const int c = 132 + 231 * octave;
        // The keys run from 12 to 46, since the top C, key 48, has no sharps above it.
        const int base = 12 + 12 * octave;
        for (const BlackKey& k : {BlackKey{1, c + 33 - 14},
                                  BlackKey{3, c + 66 - 7},
                                  BlackKey{6, c + 132 - 14},
                                  BlackKey{8, c + 165 - 10},
                                  BlackKey{10, c + 198 - 7}})
            keys.push_back({base + k.key, k.left});
    }
    return keys;
}

} // namespace

TEST(KeyboardKeyAt, NamedPoints)
{
    struct Case
    {
        int x, y, key;
    };
    const Case cases[] = {
        {0, 150, 5},     // the first F, note 41
        {132, 150, 12},  // C, note 48
        {825, 150, 48},  // the top C, note 84
        {20, 50, 6},     // F sharp
        {90, 50, 10},    // A sharp
        {0, 50, -1},     // the first F's upper part lies in the E-F gap's band
        {825, 50, 49},   // the top C's upper part: a key that is not played
        {856, 150, 48},  // the top C's last column
        {-150, 150, -1}, // left of the keys
    };
    // keyAt is static, so no keyboard or pictures are needed here.
    for (const Case& c : cases)
        EXPECT_EQ(ATarnBromKeyboard::keyAt(c.x, c.y), c.key) << "at (" << c.x << ", " << c.y << ")";
}

TEST(KeyboardKeyAt, EveryKeysCentre)
{
    for (size_t i = 0; i < kWhiteKeys.size(); ++i)
    {
        // For i = 25 the centre is 841, inside the top C, which spans 825 to 856.
        const int centre = 33 * static_cast<int>(i) + 16;
        EXPECT_EQ(ATarnBromKeyboard::keyAt(centre, 150), kWhiteKeys[i]) << "white key at " << centre;
    }
    for (const BlackKey& black : blackKeys())
        EXPECT_EQ(ATarnBromKeyboard::keyAt(black.left + 16, 60), black.key) << "black key from " << black.left;
}

TEST_F(Keyboard, APressADragAndAReleasePlayALegatoLineOfSingleNotes)
{
    keyboard->mouseDown(5, 150, 2);
    EXPECT_EQ(keyboard->getHeldKey(), 5);
    EXPECT_EQ(keyboard->getKeyState(5), 1);
    keyboard->mouseDragged(10, 160, 2); // still on F: nothing new
    keyboard->mouseDragged(40, 150, 2); // onto G
    keyboard->mouseUp(40, 150, 2);
    keyboard->mouseUp(40, 150, 2); // a second release plays nothing
    // Moving to G ends note 41 before note 43 starts, so at most one note sounds at a time.
    EXPECT_EQ(notes(), (std::vector<int>{41, -41, 43, -43}));
    EXPECT_EQ(keyboard->getKeyState(5), 0);
    EXPECT_EQ(keyboard->getKeyState(7), 0);
    EXPECT_EQ(keyboard->getHeldKey(), -1);
    // Playing a note never opens a parameter edit or sets a parameter.
    EXPECT_EQ(instrument.count("beginEdit") + instrument.count("endEdit") + instrument.count("setParameter"), 0)
        << "notes go straight to the plug-in";
}

TEST_F(Keyboard, APressOutsideTheKeysFollowedByADragOntoAKeyPlaysIt)
{
    keyboard->mouseDown(0, 50, 2); // the E-F gap
    EXPECT_TRUE(notes().empty());
    keyboard->mouseDragged(20, 50, 2); // F sharp
    keyboard->mouseDragged(0, 50, 2);  // back into the gap: the note ends
    keyboard->mouseUp(0, 50, 2);
    // Only F sharp, key 6 and note 42, sounded, and leaving it for a point with no key ended it.
    EXPECT_EQ(notes(), (std::vector<int>{42, -42}));
}

TEST_F(Keyboard, KeysThatAreNotPlayedPlayNothing)
{
    keyboard->mouseDown(825, 50, 2); // the top C's upper part gives key 49
    EXPECT_EQ(keyboard->getHeldKey(), -1);
    // Keys 4 and 60 lie outside 5 to 48, the span that kWhiteKeys and blackKeys cover.
    keyboard->pressKey(4);
    keyboard->pressKey(60);
    keyboard->mouseUp(825, 50, 2);
    EXPECT_TRUE(notes().empty());
}

TEST_F(Keyboard, AHeldKeyIsReleasedWhenTheKeyboardIsHiddenOrDestroyed)
{
    keyboard->mouseDown(132, 150, 2);
    // Hiding the keyboard ends the held note 48 at once.
    keyboard->setVisible(false);
    EXPECT_EQ(notes(), (std::vector<int>{48, -48}));
    keyboard->setVisible(true);
    keyboard->mouseDown(825, 150, 2);
    keyboard.reset();
    // notes() can still be read after the reset because the instrument outlives the keyboard.
    EXPECT_EQ(notes(), (std::vector<int>{48, -48, 84, -84}));
}

TEST_F(Keyboard, APressWhoseReleaseNeverCameEndsItsNoteFirst)
{
    keyboard->mouseDown(0, 150, 2);
    // The second press first ends note 41 and then starts note 48.
    keyboard->mouseDown(132, 150, 2);
    keyboard->mouseUp(132, 150, 2);
    EXPECT_EQ(notes(), (std::vector<int>{41, -41, 48, -48}));
}

TEST_F(Keyboard, ShownNotesAreNotes41To84Only)
{
    // Marking the keyboard up to date lets the next lines see whether showKey asks for a redraw.
    keyboard->setUpToDate(true);
    keyboard->showKey(40, true);
    keyboard->showKey(85, true);
    EXPECT_TRUE(keyboard->isUpToDate());
    for (int key = 0; key < ATarnBromKeyboard::kKeyCount; ++key)
        EXPECT_EQ(keyboard->getKeyState(key), 0);
    // A shown note n lights key n − 36, so notes 41 and 84 light keys 5 and 48.
    keyboard->showKey(41, true);
    keyboard->showKey(84, true);
    EXPECT_FALSE(keyboard->isUpToDate());
    EXPECT_EQ(keyboard->getKeyState(5), 1);
    EXPECT_EQ(keyboard->getKeyState(48), 1);
    keyboard->showKey(84, false);
    EXPECT_EQ(keyboard->getKeyState(48), 0);
    EXPECT_TRUE(notes().empty()) << "showing a note plays nothing";
}

TEST_F(Keyboard, KeysShowTheFrameOfTheirStateAndTheirLeftNeighbours)
{
    using K = KeyboardPictures;
    const int c = 363; // key 24, note 60
    // Row 170 lies below the 115-row black keys, so it shows only white pictures.
    auto whiteAt = [&](const juce::Image& image, int left) { return ImageProbe::rgbAt(image, left + 16, 170); };

    juce::Image image = paint();
    EXPECT_EQ(whiteAt(image, c), frameColour(K::kCF, 0));
    EXPECT_EQ(whiteAt(image, 0), frameColour(K::kFirstF, 0));
    EXPECT_EQ(whiteAt(image, 825), frameColour(K::kTopC, 0));
    // The top C starts at 825 and is 32 wide, so 856 is its last column.
    EXPECT_EQ(ImageProbe::rgbAt(image, 856, 170), frameColour(K::kTopC, 0)) << "the top C is 32 wide";
    EXPECT_EQ(ImageProbe::rgbAt(image, 857, 170), 0x000000u);

    keyboard->showKey(60, true);
    image = paint();
    EXPECT_EQ(whiteAt(image, c), frameColour(K::kCF, 1));

    keyboard->showKey(59, true); // B, its left neighbour
    image = paint();
    // With both C and B down, C shows frame 2.
    EXPECT_EQ(whiteAt(image, c), frameColour(K::kCF, 2));
    // B shows only frame 1 because its own left neighbour, A, is up.
    EXPECT_EQ(whiteAt(image, c - 33), frameColour(K::kEB, 1));

    keyboard->showKey(61, true); // C sharp
    image = paint();
    // C sharp's left edge is 363 + 33 − 14 = 382, so column 398 is its middle. That column also
    // lies within D, which spans 396 to 428, and D shows through from row 115.
    EXPECT_EQ(ImageProbe::rgbAt(image, c + 33 - 14 + 16, 60), frameColour(K::kBlack, 1));
    EXPECT_EQ(ImageProbe::rgbAt(image, c + 33 - 14 + 16, 114), frameColour(K::kBlack, 1));
    EXPECT_EQ(ImageProbe::rgbAt(image, c + 33 - 14 + 16, 115), frameColour(K::kD, 0)) << "black keys are 115 tall";
}

TEST_F(Keyboard, BlackKeysCoverBothNeighbours)
{
    using K = KeyboardPictures;
    const juce::Image image = paint();
    // F sharp spans 19-50 over F (0-32) and G (33-65).
    EXPECT_EQ(ImageProbe::rgbAt(image, 18, 60), frameColour(K::kFirstF, 0));
    EXPECT_EQ(ImageProbe::rgbAt(image, 19, 60), frameColour(K::kBlack, 0));
    EXPECT_EQ(ImageProbe::rgbAt(image, 50, 60), frameColour(K::kBlack, 0));
    EXPECT_EQ(ImageProbe::rgbAt(image, 51, 60), frameColour(K::kG, 0));
    // The keys' pictures: each white key its own.
    const std::vector<std::pair<int, int>> pictures = {
        {0, K::kFirstF}, {1, K::kG}, {2, K::kA}, {3, K::kEB}, {4, K::kCF}, {5, K::kD}, {6, K::kEB}, {7, K::kCF}};
    // E and B share one picture and C and F share another, while the lowest F has its own.
    for (const auto& [index, id] : pictures)
        EXPECT_EQ(ImageProbe::rgbAt(image, 33 * index + 16, 170), frameColour(id, 0)) << "white key " << index;
}

TEST(KeyboardArtwork, TheDrawnKeyboardWithHeldKeys)
{
    // Unlike the fixture, this test registers no test strips, so the keyboard draws whatever
    // pictures the cache supplies.
    clearBitmapCache();
    RecordingInstrument instrument;
    {
        ATarnBromKeyboard keyboard(&instrument);
        keyboard.setBounds(0, 0, kWidth, kHeight);
        // These notes light keys 12, 16, 19, 23, 24, 30 and 34.
        for (int note : {48, 52, 55, 59, 60, 66, 70})
            keyboard.showKey(note, true);
        VSTGUI::CDrawContext context(juce::Image(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType()));
        keyboard.draw(&context, 0, 0);
        const juce::Image& image = context.getImage();
        EXPECT_TRUE(tarn::test::TestOutput::savePng(image, "keyboard"));
        // Held white keys differ from their neighbours that are up.
        EXPECT_NE(ImageProbe::rgbAt(image, 132 + 16, 170), ImageProbe::rgbAt(image, 165 + 16, 170));
    }
    // Clearing the cache after the keyboard's scope ends keeps its pictures out of later tests.
    clearBitmapCache();
}

} // namespace keyboard_test
