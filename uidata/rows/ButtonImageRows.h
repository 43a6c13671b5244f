// The toolkit buttons' pictures that the editor's GUI interface hands out:
// one row per entry of its button image table. Data only: the artwork
// generator compiles this file too.
// Threads: constant data; any thread.
#pragma once

namespace tarn {

struct ButtonImageRow
{
    int frames;      // resource id of the strip (normal, pressed)
    int width;       // frame width; -1: the strip's width
    int frameHeight; // -1: half the strip's height
    int disabled;    // resource id shown whole while disabled; 0: none
};

inline constexpr int kButtonImageCount = 18;
extern const ButtonImageRow kButtonImageRows[kButtonImageCount];

// Entries 5-11 are the curve editor's drawing tools, in the order of the
// curve pane's tool menu; 14-17 the motion recorder's track buttons.
inline constexpr int kFirstCurveToolButton = 5;
inline constexpr int kCurveToolCount = 7;
inline constexpr int kFirstTrackButton = 14;

} // namespace tarn
