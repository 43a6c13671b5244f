// The editor's slider picture: the one entry of the slider image table. Data
// only: the artwork generator compiles this file too.
// Threads: constant data; any thread.
#pragma once

namespace tarn {

struct SliderImageRow
{
    int background;  // resource id drawn behind the handle; 0: the panel shows through
    int handle;      // resource id of the handle picture (magenta key)
    int handleWidth; // size of the handle picture
    int handleHeight;
    int width; // the slider's size
    int height;
    int handleRight; // handle rectangle, x from the slider's left, y from the handle position
    int handleBottom;
    int handleLeft;
    int handleTop;
    int travel; // pixels the handle moves over the whole range
    int steps;  // 0: continuous; n: n positions
};

inline constexpr int kSliderImageCount = 1;
extern const SliderImageRow kSliderImageRows[kSliderImageCount];

} // namespace tarn
