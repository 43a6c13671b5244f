// The MIDI-learn window's pictures and where its panel puts its children.
// Ids above 65535 are stored cut to 16 bits. Data only.
// Threads: constant data; any thread.
#pragma once

namespace tarn {

struct MidiLearnPictures
{
    static constexpr int kBackground = 99005;   // 281 × 114
    static constexpr int kCloseButton = 99004;  // 13 × 13, 2 frames
    static constexpr int kClearButton = 99002;  // 64 × 20, 2 frames
    static constexpr int kCheckBox = 99003;     // 13 × 13, 2 frames
    static constexpr int kSliderBack = 99001;   // 22 × 61
    static constexpr int kSliderHandle = 99000; // 16 × 8
    static constexpr int kChoiceBack = 99006;   // asked for, never present

    static constexpr int kBackgroundWidth = 281;
    static constexpr int kBackgroundHeight = 114;
    static constexpr int kCloseSize = 13;  // square frames, 2 frames
    static constexpr int kClearWidth = 64; // 2 frames
    static constexpr int kClearHeight = 20;
    static constexpr int kCheckSize = 13;   // square frames, 2 frames
    static constexpr int kSliderWidth = 22; // the sliders' background
    static constexpr int kSliderHeight = 61;
    static constexpr int kHandleWidth = 16;
    static constexpr int kHandleHeight = 8;
    static constexpr int kPanelX = 4; // the panel's place in the window
    static constexpr int kPanelY = 16;
    // Children of the panel (x, y, width, height) in panel coordinates.
    static constexpr int kChoice[4] = {8, 68, 91, 21};
    static constexpr int kLsbChoice[4] = {108, 68, 91, 21};
    static constexpr int kStatus[4] = {8, 28, 100, 20};
    static constexpr int kClear[4] = {133, 28, 64, 20};
    static constexpr int kLowSlider[4] = {208, 28, 22, 61};
    static constexpr int kHighSlider[4] = {238, 28, 22, 61};
    static constexpr int kNrpnBox[4] = {8, 50, 13, 13};
};

} // namespace tarn
