// The top bar's controls: one row per VSTGUI control the bar creates, with
// its tag, rectangle (left, top, right, bottom in bar coordinates), pictures
// and tooltip. Kick and on/off buttons and the lamp show film strips of two
// frames as tall as their rectangle. The rows also give the words each
// picture carries, for the artwork generator. A picture's row names it in
// the tag column (the picture itself takes no tag); separators are named
// by their picture.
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
    int tag; // the control's tag; a picture's name (topbar::k...Picture); 0: a separator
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

// The row with this tag (control or picture name); the first row when none has it.
const TopBarRow& topBarRow(int tag);

namespace topbar {

// The tags of the bar's own controls; the toggles and the MIDI channel,
// polyphony and mode menus carry their parameter's id.
inline constexpr int kSaveTag = 5000;
inline constexpr int kBankFieldTag = 5001;
inline constexpr int kSubBankFieldTag = 5002;
inline constexpr int kPresetFieldTag = 5003;
inline constexpr int kClosedPageTag = 5004;
inline constexpr int kOpenPageTag = 5005;
inline constexpr int kPreviousTag = 5006;
inline constexpr int kNextTag = 5007;
inline constexpr int kPanelTag = 5008;
inline constexpr int kSaveAsTag = 5009;
inline constexpr int kSaveAsSubBankTag = 5010; // submenus of Save As, placed as the sub-bank and preset menus
inline constexpr int kSaveAsPresetTag = 5011;
inline constexpr int kMidiLampTag = 5012;
inline constexpr int kImportTag = 5013;
inline constexpr int kExportTag = 5014;
inline constexpr int kBankMenuTag = 120;
inline constexpr int kSubBankMenuTag = 121;
inline constexpr int kPresetMenuTag = 122;

// The pictures the bar places, by name: under the bank, sub-bank and preset
// names and the preceding/next buttons, and the MIDI, Poly and Mode labels.
inline constexpr int kBankFieldPicture = 99010;
inline constexpr int kSubBankFieldPicture = 99011;
inline constexpr int kPresetFieldPicture = 99012;
inline constexpr int kPresetStepPicture = 99013;
inline constexpr int kMidiLabelPicture = 99014;
inline constexpr int kPolyLabelPicture = 99015;
inline constexpr int kModeLabelPicture = 99016;

} // namespace topbar

} // namespace tarn
