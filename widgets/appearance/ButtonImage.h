// How a toolkit button looks: a strip of frames (per state, or two per state
// when the state has a pressed sub-state), an optional overlay and a picture
// shown whole while disabled. A plain record; it owns no bitmap.
// Threads: built and read on the UI thread.
#pragma once

namespace VSTGUI {
class CBitmap;
}

struct ButtonImage
{
    // Every bitmap given gets the magenta key. A width of -1 takes the
    // strip's width, a frame height of -1 half its height (0 without a strip).
    ButtonImage(VSTGUI::CBitmap* frames, int width, int frameHeight, VSTGUI::CBitmap* overlay,
                VSTGUI::CBitmap* disabled);

    // Source y of a frame: state * frame height when subState < 0, else
    // (2 * state + subState) * frame height.
    int frameOffset(int state, int subState) const;

    VSTGUI::CBitmap* frames;
    VSTGUI::CBitmap* overlay;
    VSTGUI::CBitmap* disabled;
    int width;
    int frameHeight;
};
