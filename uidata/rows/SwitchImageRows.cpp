/*
 * Fills the switch image table, one row per entry, with each strip's id, frame size and frame
 * count. Helpers set the three option columns: toggle leaves them at false, 0, false, and each
 * other form changes one of them. The last twelve entries are built per motion recorder track from
 * a base id and a stride.
 */
#include "uidata/rows/SwitchImageRows.h"

namespace tarn {

namespace {
constexpr SwitchImageRow toggle(int bitmap, int w, int h, int frames)
{
    return {bitmap, w, h, frames, false, 0, false};
}
// Differs from toggle only in the first option column; entries 16 and 33 use it.
constexpr SwitchImageRow reversed(int bitmap, int w, int h, int frames)
{
    return {bitmap, w, h, frames, true, 0, false};
}
// Sets the second option column to 1; only entry 39, a three-frame strip, uses it.
constexpr SwitchImageRow byHeight(int bitmap, int w, int h, int frames)
{
    return {bitmap, w, h, frames, false, 1, false};
}
// Always two frames with the last option column set; entries 52-57 use it.
constexpr SwitchImageRow point(int bitmap, int w, int h) { return {bitmap, w, h, 2, false, 0, true}; }
// Track k's loop switch, record-state strip and dot (entries 59-70).
constexpr SwitchImageRow loopStrip(int k) { return toggle(kTrackStripBase + kTrackStripStride * k - 2, 18, 15, 2); }
// Track k's ids sit kTrackStripStride apart: the state strip at the base plus k strides, the dot
// one id below it and the loop switch two below, so track 0 uses base-2, base-1 and base.
constexpr SwitchImageRow stateStrip(int k) { return toggle(kTrackStripBase + kTrackStripStride * k, 15, 11, 2); }
constexpr SwitchImageRow dotStrip(int k) { return toggle(kTrackStripBase + kTrackStripStride * k - 1, 13, 13, 2); }
} // namespace

// Entries 59-70 get their indices from the order of the helper calls, four per kind in track
// order. Some strips serve two entries, as 3060 for 35 and 36 and 2009 for 2 and 50.
const SwitchImageRow kSwitchImageRows[kSwitchImageCount] = {
    // entry: bitmap, frame w × h, frames
    toggle(2003, 38, 18, 2),   // 0
    toggle(2005, 21, 33, 2),   // 1
    toggle(2009, 44, 34, 2),   // 2
    toggle(2018, 39, 21, 2),   // 3
    toggle(2019, 39, 21, 3),   // 4
    toggle(2020, 39, 21, 2),   // 5
    toggle(2021, 39, 21, 2),   // 6
    toggle(2022, 39, 21, 2),   // 7
    toggle(2025, 21, 34, 2),   // 8
    toggle(2026, 38, 20, 2),   // 9
    toggle(2027, 38, 20, 2),   // 10
    toggle(2028, 39, 20, 2),   // 11
    toggle(2039, 38, 21, 2),   // 12
    toggle(2041, 38, 22, 2),   // 13
    toggle(2042, 27, 39, 2),   // 14
    toggle(2043, 27, 56, 2),   // 15
    reversed(2044, 25, 72, 2), // 16
    toggle(2122, 26, 24, 2),   // 17
    toggle(3004, 37, 20, 2),   // 18
    toggle(3005, 20, 39, 2),   // 19
    toggle(3009, 40, 34, 2),   // 20
    toggle(3018, 38, 20, 2),   // 21
    toggle(3019, 38, 20, 3),   // 22
    toggle(3020, 38, 20, 2),   // 23
    toggle(3021, 38, 20, 2),   // 24
    toggle(3022, 38, 20, 2),   // 25
    toggle(3026, 20, 39, 2),   // 26
    toggle(3027, 38, 20, 2),   // 27
    toggle(3028, 38, 20, 2),   // 28
    toggle(3029, 38, 20, 2),   // 29
    toggle(3040, 38, 21, 2),   // 30
    toggle(3042, 38, 21, 2),   // 31
    toggle(3043, 25, 49, 2),   // 32
    reversed(3044, 25, 81, 2), // 33
    toggle(3025, 28, 29, 2),   // 34
    toggle(3060, 23, 56, 2),   // 35
    toggle(3060, 23, 56, 2),   // 36
    toggle(3063, 23, 29, 2),   // 37
    toggle(3064, 28, 39, 3),   // 38
    byHeight(3068, 14, 41, 3), // 39
    toggle(3077, 23, 56, 2),   // 40
    toggle(3045, 27, 35, 2),   // 41
    toggle(3047, 37, 19, 2),   // 42
    toggle(3048, 37, 19, 2),   // 43
    toggle(3049, 37, 19, 3),   // 44
    toggle(3078, 66, 26, 2),   // 45
    toggle(3079, 66, 29, 2),   // 46
    toggle(3123, 20, 39, 2),   // 47
    toggle(3009, 40, 34, 2),   // 48
    toggle(2123, 21, 33, 2),   // 49
    toggle(2009, 44, 34, 2),   // 50
    toggle(9000, 106, 93, 2),  // 51
    point(8000, 16, 16),       // 52
    point(8001, 16, 16),       // 53
    point(8002, 16, 16),       // 54
    point(8003, 16, 16),       // 55
    point(8004, 16, 16),       // 56
    point(8005, 20, 20),       // 57
    toggle(3088, 12, 12, 2),   // 58
    loopStrip(0),
    loopStrip(1),
    loopStrip(2),
    loopStrip(3), // 59-62
    stateStrip(0),
    stateStrip(1),
    stateStrip(2),
    stateStrip(3), // 63-66
    dotStrip(0),
    dotStrip(1),
    dotStrip(2),
    dotStrip(3), // 67-70
};

} // namespace tarn
