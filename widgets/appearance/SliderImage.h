// How a slider looks: its background, handle and ghost pictures, its size,
// the handle's rectangle and travel, and its steps. A plain record shared
// by every slider showing the same picture; it owns no bitmap.
//
// The handle position runs from 0 (value 1, top) to `travel` (value 0). The
// handle rectangle is [handleLeft, handleRight) across and
// [position + handleTop, position + handleBottom) down; a horizontal slider
// uses [travel - position, travel - position + handleRight) x [0, handleBottom).
// Threads: built and read on the UI thread.
#pragma once

namespace VSTGUI {
class CBitmap;
}

struct SliderImage
{
    // Every bitmap given gets the magenta key.
    SliderImage(VSTGUI::CBitmap* background, VSTGUI::CBitmap* handle, int width, int height, int handleRight,
                int handleBottom, int handleLeft, int handleTop, int travel, int steps, VSTGUI::CBitmap* ghost);

    // Drawn opaque over the whole slider; null: the panel shows through.
    VSTGUI::CBitmap* background;
    VSTGUI::CBitmap* handle; // drawn keyed
    VSTGUI::CBitmap* ghost;  // drawn dimmed under the handle, or null
    int steps;               // 0: continuous; n >= 2: n positions
    int width;
    int height;
    int handleRight;
    int handleBottom;
    int handleLeft;
    int handleTop;
    int travel; // pixels the handle moves over the whole range
    bool horizontal = false;
    int backgroundX = 0;     // source x of the background
    bool clickSteps = false; // a click without movement steps by 1 / steps
};
