#include "widgets/keyboard/ATarnBromKeyboard.h"

#include "platform/vstgui/bitmaps/CBitmap.h"
#include "uidata/pictures/KeyboardPictures.h"
#include "widgets/binding/InstrumentInterface.h"
#include "widgets/components/APanel.h"
#include "widgets/services/BitmapCache.h"

using tarn::KeyboardPictures;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

constexpr int kOctaveWidth = 7 * KeyboardPictures::kWhiteWidth; // 231
// The C five semitones below the first F lies this far left of the widget.
constexpr int kKeyZeroLeft = -3 * KeyboardPictures::kWhiteWidth; // -99
// Where the upper (black-key) band ends, and how far into an octave the
// first black key's band reaches before the band repeats every white key.
constexpr int kBlackBandBottom = KeyboardPictures::kBlackHeight; // 115
constexpr int kBlackBandShift = 20;

enum Picture
{
    kFirstF,
    kCF,
    kTopC,
    kD,
    kEB,
    kG,
    kA,
    kBlack
};
constexpr int kPictureIds[] = {KeyboardPictures::kFirstF,
                               KeyboardPictures::kCF,
                               KeyboardPictures::kTopC,
                               KeyboardPictures::kD,
                               KeyboardPictures::kEB,
                               KeyboardPictures::kG,
                               KeyboardPictures::kA,
                               KeyboardPictures::kBlack};

// Per semitone of an octave (C to B): whether the key is black, its white
// index (C 0 .. B 6; for a black key, that of the white key to its right),
// its picture and, for a black key, how far its left edge lies left of that
// white key.
struct Semitone
{
    bool black;
    int whiteIndex;
    Picture picture;
    int blackOffset;
};
constexpr Semitone kSemitones[12] = {
    {false, 0, kCF, 0},
    {true, 1, kBlack, KeyboardPictures::kSharpOfCFOffset},
    {false, 1, kD, 0},
    {true, 2, kBlack, KeyboardPictures::kSharpOfDAOffset},
    {false, 2, kEB, 0},
    {false, 3, kCF, 0},
    {true, 4, kBlack, KeyboardPictures::kSharpOfCFOffset},
    {false, 4, kG, 0},
    {true, 5, kBlack, KeyboardPictures::kSharpOfGOffset},
    {false, 5, kA, 0},
    {true, 6, kBlack, KeyboardPictures::kSharpOfDAOffset},
    {false, 6, kEB, 0},
};
// The key under each band of an octave: white keys by white index, black
// keys by (r - 20) / 33 where the E-F and B-C gaps belong to none.
constexpr int kWhiteKeys[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kBlackKeys[7] = {1, 3, -1, 6, 8, 10, -1};

const Semitone& semitoneOf(int key) { return kSemitones[key % 12]; }

// Left edge of the white key (or, for a black key, of the white key to its
// right) in widget coordinates.
int whiteLeft(int key)
{
    return kKeyZeroLeft + (key / 12) * kOctaveWidth + semitoneOf(key).whiteIndex * KeyboardPictures::kWhiteWidth;
}

// The white key whose right neighbour is `key`: one semitone down below C
// and F, two elsewhere.
int leftWhiteNeighbour(int key)
{
    const int semitone = key % 12;
    return semitone == 0 || semitone == 5 ? key - 1 : key - 2;
}

} // namespace

ATarnBromKeyboard::ATarnBromKeyboard(InstrumentInterface* instrumentInterface) : instrument(instrumentInterface)
{
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        pictures[i] = getCachedBitmap(kPictureIds[i]);
        pictures[i]->setTransparentColor(VSTGUI::kMagentaCColor);
    }
}

ATarnBromKeyboard::~ATarnBromKeyboard() { releaseKey(); }

int ATarnBromKeyboard::keyAt(int x, int y)
{
    const int u = x - kKeyZeroLeft;
    if (u < 0)
        return -1;
    const int octave = u / kOctaveWidth;
    const int r = u % kOctaveWidth;
    if (octave <= 4)
    {
        const int base = 12 * octave;
        if (y > kBlackBandBottom)
            return base + kWhiteKeys[r / KeyboardPictures::kWhiteWidth];
        // Truncation toward zero: the first 53 pixels all belong to C sharp.
        const int band = (r - kBlackBandShift) / KeyboardPictures::kWhiteWidth;
        const int semitone = kBlackKeys[band];
        return semitone < 0 ? -1 : base + semitone;
    }
    // Beyond the top C, only the start of the next octave's C answers.
    if (octave == 5 && r < 22)
        return 60;
    return -1;
}

void ATarnBromKeyboard::pressKey(int key)
{
    if (!isPlayable(key))
    {
        heldKey = -1;
        return;
    }
    keyStates[static_cast<size_t>(key)] = 1;
    if (instrument != nullptr)
        instrument->noteOn(key + kNoteOffset, kVelocity, kChannel);
    heldKey = key;
    markDirty();
}

void ATarnBromKeyboard::releaseKey()
{
    if (isPlayable(heldKey))
    {
        keyStates[static_cast<size_t>(heldKey)] = 0;
        if (instrument != nullptr)
            instrument->noteOff(heldKey + kNoteOffset, kChannel);
        markDirty();
    }
    heldKey = -1;
}

void ATarnBromKeyboard::showKey(int note, bool isDown)
{
    const int key = note - kNoteOffset;
    if (!isPlayable(key))
        return;
    const int state = isDown ? 1 : 0;
    if (keyStates[static_cast<size_t>(key)] == state)
        return;
    keyStates[static_cast<size_t>(key)] = state;
    markDirty();
}

int ATarnBromKeyboard::getKeyState(int key) const
{
    return key >= 0 && key < kKeyCount ? keyStates[static_cast<size_t>(key)] : 0;
}

// Mouse ----------------------------------------------------------------------

bool ATarnBromKeyboard::mouseDown(int mx, int my, int)
{
    const int key = keyAt(mx, my);
    if (key < 0)
        return true;
    // A press whose release never arrived still ends its note first.
    releaseKey();
    pressKey(key);
    return true;
}

bool ATarnBromKeyboard::mouseDragged(int mx, int my, int)
{
    const int key = keyAt(mx, my);
    if (key == heldKey)
        return true;
    releaseKey();
    pressKey(key);
    return true;
}

bool ATarnBromKeyboard::mouseUp(int, int, int)
{
    releaseKey();
    return true;
}

bool ATarnBromKeyboard::mouseMoved(int, int) { return true; }
bool ATarnBromKeyboard::mouseExited() { return true; }

void ATarnBromKeyboard::setVisible(bool state)
{
    if (!state)
        releaseKey();
    AComponent::setVisible(state);
}

// Drawing --------------------------------------------------------------------

void ATarnBromKeyboard::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    if (APanel* panel = getParentPanel())
        panel->drawBackground(context, CRect(atX, atY, atX + width, atY + height), CPoint(x, y), 255);
    // Each black key right after the white key to its right, so it covers both
    // neighbours.
    for (int key = kFirstPlayableKey; key <= kLastPlayableKey; ++key)
    {
        if (semitoneOf(key).black)
            continue;
        drawWhiteKey(context, atX, atY, key);
        if (key - 1 >= kFirstPlayableKey && semitoneOf(key - 1).black)
            drawBlackKey(context, atX, atY, key - 1);
    }
}

void ATarnBromKeyboard::drawWhiteKey(VSTGUI::CDrawContext* context, int atX, int atY, int key)
{
    Picture picture = semitoneOf(key).picture;
    int keyWidth = KeyboardPictures::kWhiteWidth;
    int frame = down(key);
    if (key == kFirstPlayableKey)
    {
        picture = kFirstF;
    }
    else
    {
        if (key == kLastPlayableKey)
        {
            picture = kTopC;
            keyWidth = KeyboardPictures::kTopCWidth;
        }
        // Frame 2: down beside a pressed left neighbour.
        frame *= frame + down(leftWhiteNeighbour(key));
    }
    const int left = atX + whiteLeft(key);
    pictures[picture]->drawTransparent(context,
                                       CRect(left, atY, left + keyWidth, atY + KeyboardPictures::kWhiteHeight),
                                       CPoint(0, frame * KeyboardPictures::kWhiteHeight));
}

void ATarnBromKeyboard::drawBlackKey(VSTGUI::CDrawContext* context, int atX, int atY, int key)
{
    const int left = atX + whiteLeft(key) - semitoneOf(key).blackOffset;
    pictures[kBlack]->drawTransparent(
        context,
        CRect(left, atY, left + KeyboardPictures::kBlackWidth, atY + KeyboardPictures::kBlackHeight),
        CPoint(0, down(key) * KeyboardPictures::kBlackHeight));
}
