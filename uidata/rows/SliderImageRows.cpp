#include "uidata/rows/SliderImageRows.h"

namespace tarn {

const SliderImageRow kSliderImageRows[kSliderImageCount] = {
    // no background, handle 200 (16 × 8), slider 20 × 47, handle 16, 8, 4, 1, travel 37, 5 steps
    {0, 200, 16, 8, 20, 47, 16, 8, 4, 1, 37, 5},
};

} // namespace tarn
