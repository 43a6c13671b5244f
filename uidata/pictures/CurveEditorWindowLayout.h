// Where the motion-curve editor window places its children, in window
// coordinates. Data only: the artwork generator draws the window around them.
// Threads: constant data; any thread.
#pragma once

namespace tarn {

struct CurveEditorWindowLayout
{
    static constexpr int kEditorX = 67; // the big curve editor
    static constexpr int kEditorY = 50;
    static constexpr int kEditorWidth = 364;
    static constexpr int kEditorHeight = 168;
    static constexpr int kCloseX = 424; // the close box
    static constexpr int kCloseY = 13;
    static constexpr int kCloseSize = 12;
    static constexpr int kToolY = 29; // the seven tool buttons
    static constexpr int kToolX[7] = {186, 221, 257, 293, 328, 363, 398};
    // The window's place on the open control panel when it is shown.
    static constexpr int kPanelX = 164;
    static constexpr int kPanelY = 146;
};

} // namespace tarn
