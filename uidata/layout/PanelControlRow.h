// One control of a panel's layout table: what it shows, where, and which
// entry of the GUI resource tables gives its picture. The panels build their
// widgets from these rows; the artwork generator draws the panel backgrounds
// (plates, labels, choice windows) around the same rows.
// Threads: constant data; any thread.
#pragma once

namespace tarn {

enum class ControlKind
{
    Knob,        // image: knob table entry
    DoubleKnob,  // image: knob table entry; second parameter
    Switch,      // image: switch table entry
    Lamp,        // image: switch table entry
    Slider,      // image: slider table entry
    Choice,      // image: choice list entry; width × height given
    TrackButton, // image: button image entry (the GUI interface's table)
    FoldButton,  // invisible button; width × height given
    FormantGrid, // image: switch table entry of the pad; the points follow it
    CurveView,   // the motion recorder's small curve view; width × height given
    Keyboard,    // width × height given
    HitZone,     // width × height given
};

inline constexpr int kNoParameter = -1;

struct PanelControlRow
{
    int parameter; // bound parameter, kNoParameter for none
    ControlKind kind;
    int x, y;            // top-left corner relative to the panel
    int image;           // table entry as the kind says; -1 for none
    int width, height;   // for kinds without a picture; 0: from the picture
    int secondParameter; // double knobs and knobs with a width parameter; kNoParameter
    int operation;       // operation id told to the panel; 0 for none
    const char* label;   // short name on the panel beside the control; nullptr for none
};

// Operation ids of the open control panel's sections.
inline constexpr int kVocalFilterOperation = 101;
inline constexpr int kMotionRecorderOperation = 102;
inline constexpr int kMatrixOperation = 103;
inline constexpr int kChorusOperation = 104;
inline constexpr int kDelayOperation = 105;

} // namespace tarn
