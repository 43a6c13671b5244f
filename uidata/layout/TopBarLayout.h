// The top bar's controls: one row per VSTGUI control the bar creates, with
// its tag, rectangle (left, top, right, bottom in bar coordinates), pictures
// and tooltip. Kick and on/off buttons and the lamp show film strips of two
// frames as tall as their rectangle. The rows also give the words each
// picture carries, for the artwork generator.
// Threads: constant data; any thread.
#pragma once

namespace tarn {

enum class TopBarControl
{
    Kick,  // CKickButton
    OnOff, // COnOffButton
    Menu,  // COptionMenu: background and background while open
    Image, // CMovieBitmap without listener
    Edit,  // CTextEdit over a field image, no picture of its own
    Lamp,  // CMovieBitmap of two frames
};

struct TopBarRow
{
    TopBarControl control;
    int tag;
    int left, top, right, bottom;
    int bitmap;          // 0: none
    int secondBitmap;    // menus: the picture while open; the panel button: its page-1 picture
    int style;           // menu style bits
    const char* tooltip; // nullptr: none
    const char* words;   // what the picture says ("a|b": the second picture says b); nullptr: none
};

inline constexpr int kTopBarRowCount = 42;
extern const TopBarRow kTopBarRows[kTopBarRowCount];

inline constexpr int kTopBarWidth = 1016;
inline constexpr int kTopBarHeight = 31;
inline constexpr int kTopBarBackground = 164;
inline constexpr int kTopBarSeparator = 161;

// The MIDI-learn button and menu, which the learn menu support builds.
inline constexpr int kLearnButtonTag = 99000;
inline constexpr int kLearnMenuTag = 99001;

} // namespace tarn
