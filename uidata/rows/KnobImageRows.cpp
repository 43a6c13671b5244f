/*
 * Fills the knob image table, one row per entry, each naming a film strip with its frame size and
 * count and the drag and reset options its descriptor gets. Four helpers set the option columns,
 * so a row differs from the others only where its knob does: plain knobs, wrapping selectors,
 * knobs a double click resets, and the two wheels. Row 74 spells out all its columns because it is
 * the only keyed strip.
 */
#include "uidata/rows/KnobImageRows.h"

namespace tarn {

namespace {
// Shorthands for the option columns.
constexpr bool kOpaque = false;
// Only row 74 uses the magenta key; every helper below draws opaque.
constexpr bool kKeyed = true;
constexpr KnobImageRow plain(int bitmap, int w, int h, int frames)
{
    return {bitmap, w, h, frames, kOpaque, false, true, 0.5f, 0};
}
// Same as plain but lets an angular drag jump between the range's ends; the table uses it only for
// strips of 6 or 7 frames, while other such strips go through plain and stop at their ends.
constexpr KnobImageRow wraps(int bitmap, int w, int h, int frames)
{
    return {bitmap, w, h, frames, kOpaque, true, true, 0.5f, 0};
}
// Gives a 500 ms double-click window; two presses inside it set value. Rows pass 0.5 or 0.6, so
// row 11, for example, resets to 0.6.
constexpr KnobImageRow resets(int bitmap, int w, int h, int frames, float value)
{
    return {bitmap, w, h, frames, kOpaque, false, true, value, 500};
}
// Turns off circular drag so the knob always drags linearly; rows 72 and 73 use it with tall 28 ×
// 88 frames.
constexpr KnobImageRow wheel(int bitmap, int w, int h, int frames)
{
    return {bitmap, w, h, frames, kOpaque, false, false, 0.5f, 0};
}
} // namespace

// Entries are found by position, so inserting or removing a row shifts every later index. The
// array is sized kKnobImageCount, so fewer rows would leave zero-filled entries at the end and
// more would not compile. Some entries share a strip, as 64 and 65, 67-70, and 75-77 with 54's
// 3052; they stay separate rows because each index is an entry of its own.
const KnobImageRow kKnobImageRows[kKnobImageCount] = {
    // entry: bitmap, frame w × h, frames
    resets(2001, 44, 39, 64, 0.5f),                  // 0
    plain(2002, 44, 39, 64),                         // 1
    plain(2004, 44, 39, 64),                         // 2
    wraps(2006, 44, 42, 6),                          // 3
    wraps(2007, 45, 40, 6),                          // 4
    wraps(2008, 45, 40, 7),                          // 5
    resets(2010, 51, 45, 64, 0.5f),                  // 6
    resets(2011, 51, 45, 64, 0.5f),                  // 7
    wraps(2012, 46, 42, 6),                          // 8
    wraps(2013, 45, 40, 6),                          // 9
    wraps(2014, 45, 42, 6),                          // 10
    resets(2015, 46, 42, 64, 0.6f),                  // 11
    resets(2016, 46, 42, 64, 0.6f),                  // 12
    resets(2017, 46, 42, 64, 0.6f),                  // 13
    resets(2023, 46, 42, 64, 0.6f),                  // 14
    resets(2024, 46, 42, 64, 0.6f),                  // 15
    plain(2029, 46, 42, 64),                         // 16
    plain(2030, 45, 41, 64),                         // 17
    plain(2031, 45, 41, 64),                         // 18
    plain(2032, 46, 42, 64),                         // 19
    plain(2033, 45, 41, 64),                         // 20
    plain(2034, 45, 41, 64),                         // 21
    plain(2035, 46, 42, 64),                         // 22
    plain(2036, 45, 41, 64),                         // 23
    plain(2037, 45, 41, 64),                         // 24
    resets(2038, 46, 42, 64, 0.6f),                  // 25
    plain(2040, 45, 42, 64),                         // 26
    plain(3001, 42, 41, 64),                         // 27
    resets(3002, 42, 41, 64, 0.5f),                  // 28
    plain(3003, 42, 41, 64),                         // 29
    plain(3006, 48, 48, 6),                          // 30
    plain(3007, 48, 48, 6),                          // 31
    plain(3008, 48, 48, 7),                          // 32
    resets(3010, 48, 46, 64, 0.5f),                  // 33
    resets(3011, 48, 46, 64, 0.5f),                  // 34
    plain(3012, 48, 48, 6),                          // 35
    plain(3013, 48, 48, 6),                          // 36
    plain(3014, 48, 48, 6),                          // 37
    resets(3015, 39, 41, 64, 0.6f),                  // 38
    resets(3016, 42, 41, 64, 0.6f),                  // 39
    resets(3017, 42, 41, 64, 0.6f),                  // 40
    resets(3023, 42, 41, 64, 0.6f),                  // 41
    resets(3024, 42, 41, 64, 0.6f),                  // 42
    plain(3030, 42, 41, 64),                         // 43
    plain(3031, 42, 41, 64),                         // 44
    plain(3032, 42, 41, 64),                         // 45
    plain(3033, 42, 41, 64),                         // 46
    plain(3034, 42, 41, 64),                         // 47
    plain(3035, 42, 41, 64),                         // 48
    plain(3036, 42, 41, 64),                         // 49
    plain(3037, 42, 41, 64),                         // 50
    plain(3038, 42, 41, 64),                         // 51
    resets(3039, 42, 41, 64, 0.6f),                  // 52
    plain(3041, 42, 41, 64),                         // 53
    plain(3052, 24, 23, 64),                         // 54
    plain(3053, 24, 23, 64),                         // 55
    plain(3054, 27, 25, 64),                         // 56
    plain(3055, 28, 24, 64),                         // 57
    plain(3056, 27, 25, 64),                         // 58
    plain(3057, 24, 23, 64),                         // 59
    plain(3058, 24, 24, 64),                         // 60
    plain(3059, 49, 43, 7),                          // 61
    plain(3062, 24, 22, 64),                         // 62
    plain(3069, 24, 22, 64),                         // 63
    plain(3070, 24, 22, 64),                         // 64
    plain(3070, 24, 22, 64),                         // 65
    plain(3072, 24, 22, 64),                         // 66
    plain(3073, 24, 22, 64),                         // 67
    plain(3073, 24, 22, 64),                         // 68
    plain(3073, 24, 22, 64),                         // 69
    plain(3073, 24, 22, 64),                         // 70
    plain(3046, 34, 32, 64),                         // 71
    wheel(3050, 28, 88, 64),                         // 72
    wheel(3051, 28, 88, 64),                         // 73
    {300, 26, 26, 64, kKeyed, false, true, 0.5f, 0}, // 74
    plain(3052, 24, 23, 64),                         // 75
    plain(3052, 24, 23, 64),                         // 76
    plain(3052, 24, 23, 64),                         // 77
    plain(5001, 17, 15, 64),                         // 78
    plain(5101, 17, 15, 64),                         // 79
    plain(5201, 17, 15, 64),                         // 80
    plain(5301, 17, 15, 64),                         // 81
};

} // namespace tarn
