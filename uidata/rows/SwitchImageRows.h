// The editor's switch, lamp and formant-grid pictures: one row per entry of
// the switch image table. Every strip is keyed with magenta. Data only: the
// artwork generator compiles this file too.
// Threads: constant data; any thread.
#pragma once

namespace tarn {

struct SwitchImageRow
{
    int bitmap;             // resource id of the strip, frames stacked vertically
    int width;              // frame width, the widget's width
    int frameHeight;        // the widget's height
    int frameCount;         // positions
    bool reversed;          // frame k is taken from the end of the strip
    int mode;               // 0: a click steps to the next position; 1: the click's height picks it
    bool transparentGetter; // fetched with the cache's transparent-bitmap getter
};

inline constexpr int kSwitchImageCount = 71;
extern const SwitchImageRow kSwitchImageRows[kSwitchImageCount];

// The motion recorder's per-track strips follow one pattern: track k uses the
// ids around kTrackStripBase + kTrackStripStride × k.
inline constexpr int kTrackStripBase = 5004;
inline constexpr int kTrackStripStride = 100;
inline constexpr int kTrackCount = 4;

} // namespace tarn
