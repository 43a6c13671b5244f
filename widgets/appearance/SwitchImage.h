// How a switch, kick button, lamp or the formant grid looks: a film strip of
// one frame per position (plus, when the strip is taller than that, a frame
// shown while disabled), an optional overlay, and the click mode. A plain
// record shared by every widget showing the same picture; it owns no bitmap.
// Threads: built and read on the UI thread.
#pragma once

namespace VSTGUI {
class CBitmap;
}

struct SwitchImage
{
    enum Mode
    {
        kModeStep = 0,   // a click advances to the next position, wrapping
        kModeHeight = 1, // the click's height picks the position
    };

    // Both bitmaps get the magenta key. A frame count below 1 counts as 1.
    SwitchImage(VSTGUI::CBitmap* strip, int width, int frameHeight, int frameCount, bool transparent,
                VSTGUI::CBitmap* overlay);

    VSTGUI::CBitmap* strip;
    VSTGUI::CBitmap* overlay; // drawn dimmed behind the switch, or null
    int width;
    int frameHeight;
    int frameCount;
    bool transparent;      // draw keyed, else opaque
    bool reversed = false; // frames counted from the end
    int mode = kModeStep;
    // The strip holds a frame after the last position, shown while disabled.
    bool hasDisabledFrame;
};
