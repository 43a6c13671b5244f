// Resource ids of the pictures that follow the editor skin: the preference
// "skin" holds an offset added to each of them. Data only.
// Threads: constant data; any thread.
#pragma once

namespace tarn {

inline constexpr int kSkinOffsets[] = {0, 100, 200};
inline constexpr int kSkinCount = 3;

// Full-window backgrounds (the top bar's rows included), 1016 × 743.
inline constexpr int kClosedBackground = 1000;
inline constexpr int kOpenBackground = 1001;
inline constexpr int kBackgroundWidth = 1016;
inline constexpr int kBackgroundHeight = 743;

// The fold animation: frame 0 is the closed page, the last the open one,
// each drawn from four rows above the control panel's top edge.
inline constexpr int kFirstTransitionFrame = 4000;
inline constexpr int kTransitionFrameCount = 10;
inline constexpr int kTransitionWidth = 1016;
inline constexpr int kTransitionHeight = 413;
inline constexpr int kTransitionTop = -4;

// The motion-curve editor window, and its darkened copy (not skinned) drawn
// over the curve outside the loop.
inline constexpr int kCurveEditorWindow = 4517;
inline constexpr int kCurveEditorShade = 9001;
inline constexpr int kCurveEditorWidth = 448;
inline constexpr int kCurveEditorHeight = 238;

} // namespace tarn
