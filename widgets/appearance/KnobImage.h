// How a knob looks and behaves: its film strip (one frame per position,
// stacked vertically), the frame geometry, the angles of the two ends, and
// the drag and click options. A plain record shared by every knob showing
// the same picture; it owns no bitmap (the bitmap cache does).
// Threads: built and read on the UI thread.
#pragma once

namespace VSTGUI {
class CBitmap;
}

struct KnobImage
{
    // 3.14 / 6 and 11 * 3.14 / 6: the angles of values 0 and 1 in radians,
    // clockwise from straight down.
    static constexpr float kStartAngle = 0.52333331f;
    static constexpr float kEndAngle = 5.7566667f;

    // The strip gets the magenta key when `transparent` is set, the overlay
    // always. A frame count below 1 counts as 1.
    KnobImage(VSTGUI::CBitmap* strip, int width, int frameHeight, int frameCount, bool transparent,
              VSTGUI::CBitmap* overlay);

    VSTGUI::CBitmap* strip;
    // A second strip of the same geometry drawn dimmed behind the knob, or null.
    VSTGUI::CBitmap* overlay;
    int width;            // frame width: the knob's width
    int frameHeight;      // the knob's height
    int frameCount;       // positions
    bool transparent;     // draw the strip keyed, else opaque
    bool stepped = false; // discrete positions
    float startAngle = kStartAngle;
    float endAngle = kEndAngle;
    int centreX; // pivot of circular dragging, relative to the knob
    int centreY;
    bool circular = true;      // false forces linear dragging
    bool reversed = false;     // frames counted from the end of the strip
    bool clickSteps = false;   // a click without movement advances one frame, wrapping
    float defaultValue = 0.5f; // set by a double click
    int doubleClickTime = 0;   // ms between two presses that reset; 0: no reset
    bool glideBack = false;    // after release the knob glides back to its target
};
