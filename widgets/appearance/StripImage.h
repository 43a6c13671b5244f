// A film strip keyed with green, with its frame size and two spare fields.
// Kept for the GUI interface's strip table; no widget reads it.
// Threads: built and read on the UI thread.
#pragma once

#include <cstdint>

namespace VSTGUI {
class CBitmap;
}

struct StripImage
{
    // The strip gets the green key.
    StripImage(VSTGUI::CBitmap* strip, int width, int height, bool flag);
    StripImage(VSTGUI::CBitmap* strip, int width, int height, bool flag, int extra);

    VSTGUI::CBitmap* strip;
    int width;
    int height;
    bool flag;
    int extra = 0;
    uint8_t spare = 0;
};
