#include "uidata/rows/ButtonImageRows.h"

namespace tarn {

const ButtonImageRow kButtonImageRows[kButtonImageCount] = {
    // entry: frames, width × frame height, disabled
    {4500, -1, -1, 0},    // 0: no such picture; the cache's empty bitmap draws nothing
    {4501, 20, 20, 0},    // 1
    {4502, 20, 20, 0},    // 2
    {4503, 20, 20, 0},    // 3
    {4504, 20, 20, 0},    // 4
    {4505, 19, 19, 0},    // 5  free drawing
    {4506, 19, 19, 0},    // 6  eraser
    {4507, 19, 19, 0},    // 7  line
    {4508, 19, 19, 0},    // 8  parable
    {4509, 19, 19, 0},    // 9  noise
    {4510, 19, 19, 0},    // 10 sine
    {4511, 19, 19, 0},    // 11 square
    {4513, 20, 20, 4514}, // 12
    {4515, 20, 20, 4516}, // 13
    {3085, 19, 19, 0},    // 14 track 0
    {3085, 19, 19, 0},    // 15 track 1
    {3085, 19, 19, 0},    // 16 track 2
    {3085, 19, 19, 0},    // 17 track 3
};

} // namespace tarn
