// The small value types of our VSTGUI stand-in: pixel coordinates, mouse and
// modifier bits, mouse-event answers, drawing styles and text alignment. The
// numeric values are the ones the toolkit and the editor test and store.
//
// Threads: plain values; any thread.
#pragma once

#include <cstdint>

namespace VSTGUI {

// Whole pixels; rectangles are four of them (left, top, right, bottom).
using CCoord = int32_t;

// Mouse buttons and modifiers held during a mouse event, as one bit set.
enum CButton : int32_t
{
    kLButton = 1 << 1, // 2
    kMButton = 1 << 2, // 4
    kRButton = 1 << 3, // 8
    kShift = 1 << 4,   // 16
    kControl = 1 << 5, // 32
    kAlt = 1 << 6,     // 64
};

// What a view answers to a mouse event.
enum CMouseEventResult : int32_t
{
    kMouseEventNotImplemented = 0,
    kMouseEventHandled = 1, // and the view wants the moves and the up of this press
    kMouseEventNotHandled = 2,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3,
};

// Which parts of a shape are drawn: the outline in the frame colour, the
// inside in the fill colour, or both.
enum CDrawStyle : int32_t
{
    kDrawStroked = 0,
    kDrawFilled = 1,
    kDrawFilledAndStroked = 2
};

enum CLineStyle : int32_t
{
    kLineSolid = 0,
    kLineOnOffDash = 1
};

// Copy writes the colour; XOR flips the bits the colour has set, so drawing
// the same shape twice restores what was there.
enum CDrawMode : int32_t
{
    kCopyMode = 0,
    kXorMode = 1
};

enum CHoriTxtAlign : int32_t
{
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2
};

// Font face bits.
enum CTxtFace : int32_t
{
    kNormalFace = 0,
    kBoldFace = 1,
    kItalicFace = 2,
    kUnderlineFace = 4
};

} // namespace VSTGUI
